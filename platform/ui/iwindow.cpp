/*
 * Ties each window object to one widget, whichever of the two goes first, and carries events,
 * geometry, fonts and colours between them. Events sent or posted end up in dispatch(), which runs
 * the handlers and then the default procedure; a changed font or colour comes back the same way as
 * WM_PRESPARAMCHANGED. The shared alive_ flag outlives the window, so a posted event, a widget's
 * last signal or a running dispatch can tell that the window is gone. Without a widget, the
 * setters mostly do nothing, while changing a font or colour throws.
 */
#include "platform/ui/iwindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/ui/iapp.h"
#include "platform/ui/ihandler.h"
#include "platform/ui/private/qtconv.h"

// Watches a window's widget: its destruction, and colours and fonts dropped
// on it or on the child widgets that the window names.
class IWindowWatcher : public QObject {
public:
  explicit IWindowWatcher(IWindow* window) : window_(window) {}

  // One watcher may serve several widgets, and a drop on each of them changes the same window. Qt
  // sends no drag events to a widget that does not accept drops, so the filter alone would see
  // nothing.
  void watchDrops(QWidget* widget) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
  }

  // Reads a dropped presentation parameter: a colour, or a font given as
  // "SIZE.FACE" (as "8.Helv").
  static bool readDrop(const QMimeData* data, QColor* color, IFont* font) {
    if (!data) return false;
    // A colour wins over text; an invalid colour falls through to the text.
    if (data->hasColor()) {
      QColor c = qvariant_cast<QColor>(data->colorData());
      if (c.isValid()) {
        if (color) *color = c;
        return true;
      }
    }
    if (data->hasText()) {
      QString text = data->text().trimmed();
      int dot = text.indexOf(QLatin1Char('.'));
      // The first dot splits the text and needs something on both sides: "8.Helv" has it at 1,
      // giving size 8 and face "Helv", while ".Helv" and "8." are refused.
      if (dot > 0 && dot + 1 < text.size()) {
        bool ok = false;
        int size = text.left(dot).toInt(&ok);
        if (ok && size > 0) {
          if (font) *font = IFont(iui::fromQString(text.mid(dot + 1)), ULONG(size));
          return true;
        }
      }
    }
    return false;
  }

protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Null outputs make this a mere test, so the drag is accepted only if the drop could be
        // read too.
        if (readDrop(drag->mimeData(), nullptr, nullptr)) {
          drag->acceptProposedAction();
          return true;
        }
        return false;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QColor color;
        IFont font;
        const QMimeData* data = drop->mimeData();
        if (!readDrop(data, &color, &font)) return false;
        drop->acceptProposedAction();
        IWindow* window = window_;
        // Follows the order in readDrop: data with both a valid colour and a font text changes
        // only the background.
        bool isColor = data->hasColor() && color.isValid();
        IWindow::guarded([&] {
          if (isColor)
            window->setBackgroundColor(iui::fromQColor(color));
          else
            window->setFont(font);
        });
        return true;
      }
      default:
        return false;
    }
  }

private:
  IWindow* window_;
};

namespace {

// The height that flips y between Qt's top-down and the layer's bottom-up coordinates: the
// parent's, or the primary screen's for a top-level widget.
LONG parentHeight(const QWidget* widget) {
  if (QWidget* parent = widget->parentWidget()) return parent->height();
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

// The desktop: a window without a widget whose rectangle is the screen's.
class IDesktopWindow : public IWindow {
public:
  IDesktopWindow() : IWindow(NoWidget{}) {}
  IRectangle rect() const override {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return IRectangle();
    QRect g = screen->geometry();
    return IRectangle(0, 0, g.width(), g.height());
  }
  bool isVisible() const override { return true; }
};

}  // namespace

IWindow::IWindow(ULONG id, IWindow* parent, IWindow* owner)
    : id_(id), parent_(parent), owner_(owner), alive_(std::make_shared<bool>(true)) {
  // Qt ends the process when a widget is made before the application object, so this is turned
  // into an exception first.
  if (!QCoreApplication::instance()) throw IInvalidRequest("A window needs the application to be initialized first.");
  adopt(new QWidget(parentWidgetOf(parent)));
}

IWindow::IWindow(ULONG id, IWindow* parent, IWindow* owner, QWidget* widget)
    : id_(id), parent_(parent), owner_(owner), alive_(std::make_shared<bool>(true)) {
  if (!widget) throw IInvalidParameter("A window needs a widget.");
  adopt(widget);
}

IWindow::IWindow(NoWidget) : alive_(std::make_shared<bool>(true)) {}

void IWindow::adopt(QWidget* widget) {
  widget_ = widget;
  watcher_ = new IWindowWatcher(this);
  watcher_->setParent(widget);
  // The destruction is seen through a connection without a context object,
  // which outlives the watcher (a child of the widget).
  QObject::connect(widget, &QObject::destroyed, [this, alive = alive_] {
    // The flag is already false when the window's own destructor deletes the widget, so
    // widgetDestroyed() never runs on a window being destroyed.
    if (*alive) widgetDestroyed();
  });
  watcher_->watchDrops(widget);
}

// The pointers are cleared first so that the destructor does not delete the widget a second time.
// An auto-deleting window must come from new, and nothing may touch a member after the delete.
void IWindow::widgetDestroyed() {
  widget_ = nullptr;
  watcher_ = nullptr;
  if (autoDelete_) delete this;
}

IWindow::~IWindow() {
  *alive_ = false;
  // Handlers and windows list each other, so the window takes itself out of each handler's list;
  // otherwise a handler would keep a dangling pointer.
  for (IHandler* handler : handlers_) {
    auto& list = handler->windows_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  handlers_.clear();
  if (widget_) {
    QWidget* widget = widget_;
    widget_ = nullptr;
    delete widget;
  }
}

bool IWindow::isValid() const { return widget_ != nullptr; }

QWidget* IWindow::parentWidgetOf(IWindow* window) {
  return window ? window->widget_ : nullptr;
}

// Works on a copy of the handler list because a handler may attach or detach others while it runs;
// one attached meanwhile does not see this event. The local copy of the flag stays readable even
// if a handler deletes the window.
bool IWindow::dispatch(IEvent& event) {
  std::shared_ptr<bool> alive = alive_;
  std::vector<IHandler*> list = handlers_;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // With the window gone the event counts as handled, so the default procedure and the owner are
    // not reached.
    if (!*alive) return true;
    IHandler* handler = *it;
    // A handler detached or deleted by an earlier one is passed over.
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) continue;
    if (!handler->isEnabled()) continue;
    if (handler->dispatchHandlerEvent(event)) return true;
  }
  if (!*alive) return true;
  return defaultProcedure(event);
}

bool IWindow::defaultProcedure(IEvent& event) {
  if ((event.eventId() == WM_COMMAND || event.eventId() == WM_SYSCOMMAND) && owner_) {
    // The owner gets a copy naming it as the window, so the caller's event keeps its own; only the
    // result is copied back. Owners must not form a loop, or an unhandled command would go round
    // without end.
    IEvent forwarded(event);
    forwarded.setWindow(owner_);
    bool handled = owner_->dispatch(forwarded);
    event.setResult(forwarded.result());
    return handled;
  }
  return false;
}

IEventParameter IWindow::sendEvent(ULONG eventId, IEventParameter parameter1, IEventParameter parameter2) {
  IEvent event(this, eventId, parameter1, parameter2);
  dispatch(event);
  return event.result();
}

void IWindow::postEvent(ULONG eventId, IEventParameter parameter1, IEventParameter parameter2) {
  if (!QCoreApplication::instance()) throw IInvalidRequest("Events can be posted only while the application runs.");
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, alive = alive_, eventId, parameter1, parameter2] {
        // The queued call belongs to the application, not to the window, so Qt does not cancel it
        // when the window dies; the flag does that.
        if (*alive) guarded([&] { sendEvent(eventId, parameter1, parameter2); });
      },
      Qt::QueuedConnection);
}

// Exceptions must not unwind through Qt's code, which is why slots and event filters call the
// window through here. Only IException is caught; other types pass on.
void IWindow::guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const IException& exception) {
    IApplication::current().reportException(exception);
  }
}

void IWindow::acceptPresentationDrops(QWidget* widget) {
  if (watcher_ && widget) watcher_->watchDrops(widget);
}

IWindow& IWindow::show(bool visible) {
  if (widget_) widget_->setVisible(visible);
  return *this;
}

// Goes through the virtual show(), so a class that overrides show() changes hide() as well.
IWindow& IWindow::hide() { return show(false); }

bool IWindow::isVisible() const { return widget_ && widget_->isVisible(); }

IWindow& IWindow::setFocus() {
  if (widget_) widget_->setFocus();
  return *this;
}

bool IWindow::hasFocus() const {
  if (!widget_) return false;
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == widget_ || widget_->isAncestorOf(focus));
}

IWindow& IWindow::disableUpdate() {
  if (widget_) widget_->setUpdatesEnabled(false);
  return *this;
}

IWindow& IWindow::enableUpdate(bool enable) {
  if (widget_) widget_->setUpdatesEnabled(enable);
  return *this;
}

bool IWindow::isUpdateEnabled() const { return widget_ && widget_->updatesEnabled(); }

IWindow& IWindow::refresh(RefreshType type) {
  if (!widget_) return *this;
  if (type == immediate) {
    widget_->repaint();
  } else {
    widget_->update();
    if (type == paintAllDescendents)
      for (QWidget* child : widget_->findChildren<QWidget*>()) child->update();
  }
  return *this;
}

IRectangle IWindow::rect() const {
  if (!widget_) return IRectangle();
  QRect g = widget_->geometry();
  LONG h = parentHeight(widget_);
  // In a parent 400 high, a widget at y 30 with height 100 spans 270 to 370 from below.
  // moveSizeTo() reverses this: 400 - 370 = 30.
  return IRectangle(g.x(), h - g.y() - g.height(), g.x() + g.width(), h - g.y());
}

IWindow& IWindow::moveSizeTo(const IRectangle& r) {
  if (!widget_) return *this;
  LONG h = parentHeight(widget_);
  widget_->setGeometry(r.minX(), h - r.maxY(), r.width(), r.height());
  return *this;
}

IWindow& IWindow::moveTo(const IPoint& p) {
  IRectangle r = rect();
  return moveSizeTo(IRectangle(p, r.size()));
}

IWindow& IWindow::sizeTo(const ISize& s) {
  IRectangle r = rect();
  // The lower-left corner stays where it is.
  return moveSizeTo(IRectangle(r.bottomLeft(), s));
}

IWindow& IWindow::setFont(const IFont& font) {
  if (!widget_) throw IInvalidRequest("The window no longer exists.");
  // Compares what the window reports before and after, not the font asked for, so a request that
  // leaves the font as it was sends no event.
  IFont before(this);
  applyFont(font);
  IFont after(this);
  if (!(before == after)) sendEvent(WM_PRESPARAMCHANGED, PP_FONTNAMESIZE, 0);
  return *this;
}

void IWindow::applyFont(const IFont& font) { iui::setFontOn(widget_, font); }

IColor IWindow::queryColor(ColorArea area) const {
  if (!widget_) return IColor(IColor::white);
  const QPalette& palette = widget_->palette();
  return iui::fromQColor(palette.color(area == background ? widget_->backgroundRole() : widget_->foregroundRole()));
}

void IWindow::applyColor(ColorArea area, const IColor& color) {
  QPalette palette = widget_->palette();
  palette.setColor(area == background ? widget_->backgroundRole() : widget_->foregroundRole(), iui::toQColor(color));
  widget_->setPalette(palette);
  // Without this a child widget may go on showing its parent's background in place of the new
  // colour.
  if (area == background) widget_->setAutoFillBackground(true);
}

IWindow& IWindow::changeColor(ColorArea area, const IColor& color) {
  if (!widget_) throw IInvalidRequest("The window no longer exists.");
  if (queryColor(area) == color) return *this;
  applyColor(area, color);
  // Sent after the colour is applied, so a handler that asks for it reads the new one.
  sendEvent(WM_PRESPARAMCHANGED, area == background ? PP_BACKGROUNDCOLOR : PP_FOREGROUNDCOLOR, 0);
  return *this;
}

IWindow* IWindow::desktopWindow() {
  // Made on the first call and shared by all callers, who must not delete it; having no widget, it
  // can be made before the application.
  static IDesktopWindow desktop;
  return &desktop;
}
