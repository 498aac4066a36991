#include "platform/ui/itoolbar.h"

#include <algorithm>
#include <memory>

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QMainWindow>
#include <QToolBar>

#include "platform/ui/iframe.h"
#include "platform/ui/igraphicpb.h"
#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"
#include "platform/ui/private/x11window.h"

namespace {

constexpr int kGroupGap = 10;

QMainWindow* mainWindowOf(IFrameWindow* frame) {
  auto* w = qobject_cast<QMainWindow*>(IWindowAccess::widget(frame));
  if (!w) throw IInvalidParameter("A tool bar needs an existing frame window.");
  return w;
}

// The offset of a floating bar from the top-left corner of the frame's
// client area: just below the frame's title and menu, over its corner.
constexpr int kFloatOffset = 40;

// A floating bar keeps the size of its buttons: the window manager then
// offers neither to resize nor to maximize it. A docked bar takes what its
// frame gives it.
void fitFloatingBar(QToolBar* bar, bool floating) {
  if (floating) {
    bar->ensurePolished();
    bar->setFixedSize(bar->sizeHint());
  } else {
    bar->setMinimumSize(0, 0);
    bar->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

// Shows a floating bar with the hints of a fixed-size tool window, which the
// drawing system's own hints do not give it (they still offer to resize it,
// and leave it a task-bar entry).
void showFloatingBar(QToolBar* bar) {
  bar->show();
  iui::fixedToolWindowHints(bar);
}

}  // namespace

// Shows and hides a floating bar together with its frame, and places the bar
// beside the frame. A bar that floats before its frame is shown (the tool-bar
// command replayed at start-up) is shown and placed once the window system
// has put the frame up: shown before it, the window manager would take the
// bar for a window of its own, place the frame over it and keep it there.
class IToolBarFollower : public QObject {
public:
  IToolBarFollower(QToolBar* bar, QMainWindow* main, const IToolBar* toolBar)
      : QObject(bar), bar_(bar), main_(main), toolBar_(toolBar) {}

  // Puts the bar at the frame's client corner, inside the frame's screen.
  void placeBesideFrame() {
    QRect client = main_->geometry();
    QPoint wanted = client.topLeft() + QPoint(kFloatOffset, kFloatOffset);
    QScreen* screen = main_->screen();
    if (screen) {
      QRect area = screen->availableGeometry();
      QSize size = bar_->frameGeometry().size().expandedTo(bar_->size());
      wanted.setX(std::max(area.left(), std::min(wanted.x(), area.left() + area.width() - size.width())));
      wanted.setY(std::max(area.top(), std::min(wanted.y(), area.top() + area.height() - size.height())));
    }
    if (bar_->pos() != wanted) bar_->move(wanted);
  }

  // The bar floats while the frame is hidden: it is placed when the frame
  // shows.
  void placeWhenFrameShows() { pending_ = true; }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (!toolBar_->isFloating()) return false;
    switch (event->type()) {
      case QEvent::Show:
        if (pending_)
          showWhenFramePlaced();
        else
          showFloatingBar(bar_);
        break;
      case QEvent::Hide: bar_->hide(); break;
      default: break;
    }
    return false;
  }

private:
  // Waits until the window system has framed the frame (half a second at
  // most, for a window system without a window manager, which frames
  // nothing), then shows the bar beside it; it follows the frame while the
  // frame still moves into its place (three seconds at most), after which
  // the bar is the user's.
  void showWhenFramePlaced() {
    auto* timer = new QTimer(this);
    auto ticks = std::make_shared<int>(0);
    auto framedTicks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, this, [this, timer, ticks, framedTicks] {
      bool floating = toolBar_->isFloating() && main_->isVisible();
      bool framed = main_->frameGeometry() != main_->geometry();
      ++*ticks;
      if (framed) ++*framedTicks;
      if (floating && (framed || *ticks >= 25)) {
        if (!bar_->isVisible()) {
          // The size that the bar shows with, to keep it inside the screen.
          fitFloatingBar(bar_, true);
          placeBesideFrame();
          showFloatingBar(bar_);
        }
        placeBesideFrame();
      }
      if (!floating || *framedTicks >= 15 || *ticks >= 150) {
        pending_ = false;
        timer->stop();
        timer->deleteLater();
      }
    });
    timer->start(20);
  }

  QToolBar* bar_;
  QMainWindow* main_;
  const IToolBar* toolBar_;
  bool pending_ = false;
};

IToolBar::IToolBar(ULONG id, IFrameWindow* frame, Location location, bool, const Style&)
    : IWindow(id, frame, frame, iui::named(new QToolBar(mainWindowOf(frame)), id)), frame_(frame) {
  auto* bar = static_cast<QToolBar*>(widget());
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->toggleViewAction()->setVisible(false);
  follower_ = new IToolBarFollower(bar, mainWindowOf(frame), this);
  mainWindowOf(frame)->installEventFilter(follower_);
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
  if (auto* bar = static_cast<QToolBar*>(widget())) {
    if (isFloating()) fitFloatingBar(bar, true);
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
      fitFloatingBar(bar, true);
      if (main->isVisible())
        follower_->placeBesideFrame();
      else
        follower_->placeWhenFrameShows();
    }
    if (main->isVisible())
      showFloatingBar(bar);
    else
      bar->hide();
    return *this;
  }
  if (wasFloating) {
    bar->hide();
    bar->setParent(main, Qt::Widget);
    fitFloatingBar(bar, false);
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
