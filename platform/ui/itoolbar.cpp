#include "platform/ui/itoolbar.h"

#include <QEvent>
#include <QMainWindow>
#include <QToolBar>

#include "platform/ui/iframe.h"
#include "platform/ui/igraphicpb.h"
#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

namespace {

constexpr int kGroupGap = 10;

QMainWindow* mainWindowOf(IFrameWindow* frame) {
  auto* w = qobject_cast<QMainWindow*>(IWindowAccess::widget(frame));
  if (!w) throw IInvalidParameter("A tool bar needs an existing frame window.");
  return w;
}

// Shows and hides a floating bar together with its frame.
class FloatFollower : public QObject {
public:
  FloatFollower(QToolBar* bar, const IToolBar* toolBar) : QObject(bar), bar_(bar), toolBar_(toolBar) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (toolBar_->isFloating()) {
      if (event->type() == QEvent::Show) bar_->show();
      if (event->type() == QEvent::Hide) bar_->hide();
    }
    return false;
  }

private:
  QToolBar* bar_;
  const IToolBar* toolBar_;
};

}  // namespace

IToolBar::IToolBar(ULONG id, IFrameWindow* frame, Location location, bool, const Style&)
    : IWindow(id, frame, frame, iui::named(new QToolBar(mainWindowOf(frame)), id)), frame_(frame) {
  auto* bar = static_cast<QToolBar*>(widget());
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->toggleViewAction()->setVisible(false);
  mainWindowOf(frame)->installEventFilter(new FloatFollower(bar, this));
  location_ = hidden;
  setLocation(location);
}

IToolBar::~IToolBar() = default;

IToolBar& IToolBar::addAsLast(IWindow* window, bool startNewGroup) {
  auto* bar = static_cast<QToolBar*>(widget());
  QWidget* w = IWindowAccess::widget(window);
  if (!bar || !w) throw IInvalidParameter("Only an existing window can be added to a tool bar.");
  ULONG group = groups_.empty() ? 0 : groups_.back();
  if (startNewGroup && !windows_.empty()) {
    auto* gap = new QWidget(bar);
    gap->setObjectName(QStringLiteral("gap"));
    gap->setFixedSize(kGroupGap, kGroupGap);
    bar->addWidget(gap);
    ++group;
  }
  bar->addWidget(w);
  windows_.push_back(window);
  groups_.push_back(group);
  if (auto* button = dynamic_cast<IGraphicPushButton*>(window)) applyView(button);
  return *this;
}

void IToolBar::applyView(IGraphicPushButton* button) const {
  switch (view_) {
    case bitmapView: button->setView(IGraphicPushButton::bitmapOnly); break;
    case textView: button->setView(IGraphicPushButton::textOnly); break;
    case bitmapAndTextView: button->setView(IGraphicPushButton::bitmapAndText); break;
    case noView: break;
  }
}

IToolBar& IToolBar::setButtonView(ButtonView view) {
  view_ = view;
  for (IWindow* window : windows_)
    if (auto* button = dynamic_cast<IGraphicPushButton*>(window)) applyView(button);
  if (QWidget* bar = widget()) {
    bar->adjustSize();
    bar->updateGeometry();
  }
  return *this;
}

IToolBar& IToolBar::setFloatingTitle(const IResourceId& title) {
  return setFloatingTitle(title.resourceLibrary().loadString(title.id()));
}

IToolBar& IToolBar::setFloatingTitle(const IString& title) {
  floatingTitle_ = title;
  if (QWidget* bar = widget()) bar->setWindowTitle(iui::toQString(title));
  return *this;
}

IToolBar& IToolBar::setLocation(Location location) {
  auto* bar = static_cast<QToolBar*>(widget());
  if (!bar) throw IInvalidRequest("The tool bar no longer exists.");
  QMainWindow* main = mainWindowOf(frame_);
  bool wasFloating = location_ == floating;
  location_ = location;
  if (location == floating) {
    if (!wasFloating) {
      main->removeToolBar(bar);
      bar->setParent(main, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
      bar->setOrientation(Qt::Horizontal);
      bar->setWindowTitle(iui::toQString(floatingTitle_));
      bar->adjustSize();
      QPoint corner = main->geometry().topLeft();
      bar->move(corner.x() + 40, corner.y() + 40);
    }
    bar->setVisible(main->isVisible());
    return *this;
  }
  if (wasFloating) {
    bar->hide();
    bar->setParent(main, Qt::Widget);
  }
  if (location == hidden) {
    bar->hide();
    return *this;
  }
  Qt::ToolBarArea area = Qt::TopToolBarArea;
  switch (location) {
    case belowClient: area = Qt::BottomToolBarArea; break;
    case leftOfClient: area = Qt::LeftToolBarArea; break;
    case rightOfClient: area = Qt::RightToolBarArea; break;
    default: break;
  }
  main->addToolBar(area, bar);
  bar->show();
  return *this;
}
