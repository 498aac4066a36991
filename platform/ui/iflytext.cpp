/*
 * Shows help for the control under the pointer, short text in a bubble and longer text in a second
 * text window. An event filter on the served windows and their child widgets turns enter and leave
 * events into a control id, which reaches showHelpFor at once or through a timer. The filter first
 * stores the control's widget in anchor_, since showHelpFor places the bubble by it. Both text
 * windows are borrowed pointers, tested with isValid before they are touched.
 */
#include "platform/ui/iflytext.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

IFlyText::IFlyText(ULONG id, IWindow* owner)
    : ITextControl(id, nullptr, owner, iui::named(new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), id)) {
  auto* label = static_cast<QLabel*>(widget());
  // Keeps help text that looks like markup from being rendered as rich text, which a label would
  // otherwise detect by itself.
  label->setTextFormat(Qt::PlainText);
  label->setMargin(3);
  label->setAttribute(Qt::WA_ShowWithoutActivating);
  // Drawn as the system's bubbles are.
  label->setPalette(QToolTip::palette());
  label->setAutoFillBackground(true);
  label->setFrameShape(QFrame::Box);
}

IFlyText& IFlyText::setText(const IString& text) {
  if (auto* label = static_cast<QLabel*>(widget())) {
    label->setText(iui::toQString(text));
    // The bubble is a window of its own with no layout around it, so it is fitted to each new text
    // here.
    label->adjustSize();
  }
  return *this;
}

IString IFlyText::text() const {
  auto* label = static_cast<QLabel*>(widget());
  return label ? iui::fromQString(label->text()) : IString();
}

// Follows the pointer over the served windows and their child widgets.
class IFlyOverHelpHandler::Watcher : public QObject {
public:
  explicit Watcher(IFlyOverHelpHandler* handler) : handler_(handler) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (pending_) handler_->showHelpFor(pendingId_, nullptr);
    });
  }

  // Covers the widgets that exist now; a child added later gets the filter through ChildAdded. Qt
  // keeps one entry per filter object, so installing it again does not deliver events twice.
  void watch(QWidget* widget) {
    widget->installEventFilter(this);
    widget->setAttribute(Qt::WA_Hover);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
  }

  void unwatch(QWidget* widget) {
    widget->removeEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->removeEventFilter(this);
  }

  QPointer<QWidget> anchor_;

protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return false;
    switch (event->type()) {
      case QEvent::ChildAdded: {
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (child) child->installEventFilter(this);
        break;
      }
      case QEvent::Enter:
        pointerOver(widget);
        break;
      case QEvent::Leave:
        // Leaving a control goes back to the window itself; leaving the
        // served window hides the bubble.
        if (QWidget* parent = widget->parentWidget(); parent && isWatched(parent))
          pointerOver(parent);
        else
          handler_->hideHelp();
        break;
      default:
        break;
    }
    return false;
  }

private:
  bool isWatched(QWidget* widget) const {
    for (IWindow* window : handler_->windows())
      if (QWidget* w = IWindowAccess::widget(window); w && (w == widget || w->isAncestorOf(widget))) return true;
    return false;
  }

  // The id of the control under the pointer: the nearest widget named by a
  // window id, below the served window.
  void pointerOver(QWidget* widget) {
    ULONG id = 0;
    QWidget* control = nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
      bool served = false;
      for (IWindow* window : handler_->windows())
        if (IWindowAccess::widget(window) == w) served = true;
      // Tested before the name, so that a served window's own id is not taken for a control's. An
      // unnamed child of a control named 120 climbs to its parent and yields 120.
      if (served) break;
      bool ok = false;
      ULONG value = w->objectName().toULong(&ok);
      if (ok) {
        id = value;
        control = w;
        break;
      }
    }
    anchor_ = control;
    if (id != 0 && handler_->initialDelay_ > 0) {
      pending_ = true;
      pendingId_ = id;
      handler_->hideHelp();
      // Starting a running timer restarts it, so a control that the pointer merely crosses on its
      // way to another shows no help.
      timer_.start(int(handler_->initialDelay_));
      return;
    }
    pending_ = false;
    timer_.stop();
    handler_->showHelpFor(id, nullptr);
  }

  IFlyOverHelpHandler* handler_;
  QTimer timer_;
  bool pending_ = false;
  ULONG pendingId_ = 0;
};

IFlyOverHelpHandler::IFlyOverHelpHandler(IFlyText* flyText, ITextControl* longTextControl, ULONG initialDelay,
                                         ULONG)
    : flyText_(flyText),
      longText_(longTextControl),
      initialDelay_(initialDelay),
      library_(&IResourceLibrary::program()),
      watcher_(std::make_unique<Watcher>(this)) {}

// Defined here because the unique pointer needs the complete Watcher to delete it. As a QObject,
// the watcher drops out of the widgets' filter lists when it is destroyed.
IFlyOverHelpHandler::~IFlyOverHelpHandler() = default;

IFlyOverHelpHandler& IFlyOverHelpHandler::setDefaultText(const IString& text) {
  defaultText_ = text;
  return *this;
}

IFlyOverHelpHandler& IFlyOverHelpHandler::setDefaultText(const IResourceId& text) {
  return setDefaultText(text.resourceLibrary().loadString(text.id()));
}

IHandler& IFlyOverHelpHandler::handleEventsFor(IWindow* window) {
  IHandler::handleEventsFor(window);
  if (QWidget* w = IWindowAccess::widget(window)) watcher_->watch(w);
  return *this;
}

IHandler& IFlyOverHelpHandler::stopHandlingEventsFor(IWindow* window) {
  if (QWidget* w = IWindowAccess::widget(window)) watcher_->unwatch(w);
  return IHandler::stopHandlingEventsFor(window);
}

IFlyOverHelpHandler& IFlyOverHelpHandler::showHelpFor(ULONG controlId, IWindow*) {
  IString bubble, longText = defaultText_;
  bool hasBubble = controlId != 0 && library_->hasString(controlId);
  if (hasBubble) bubble = library_->loadString(controlId);
  // Added as signed numbers, so that the offset may be negative: control 120 with offset 1000
  // gives 1120, control 1500 with offset -1000 gives 500.
  ULONG longId = ULONG(LONG(controlId) + offset_);
  if (controlId != 0 && library_->hasString(longId)) longText = library_->loadString(longId);
  if (longText_ && longText_->isValid()) longText_->setText(longText);
  if (flyText_ && flyText_->isValid()) {
    QWidget* bubbleWidget = IWindowAccess::widget(flyText_);
    if (hasBubble) {
      flyText_->setText(bubble);
      // Null when no control was found or its widget has since been destroyed; the bubble is then
      // not moved. For an anchor 80 wide and 20 high the bubble goes to (40, 24) in the anchor's
      // coordinates, just below its middle.
      if (QWidget* anchor = watcher_->anchor_) {
        QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() + 4));
        bubbleWidget->move(below);
      }
      bubbleWidget->show();
      bubbleWidget->raise();
    } else {
      bubbleWidget->hide();
    }
  }
  return *this;
}

IFlyOverHelpHandler& IFlyOverHelpHandler::hideHelp() {
  if (flyText_ && flyText_->isValid()) IWindowAccess::widget(flyText_)->hide();
  if (longText_ && longText_->isValid()) longText_->setText(defaultText_);
  return *this;
}
