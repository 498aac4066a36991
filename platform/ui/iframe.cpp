#include "platform/ui/iframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <array>
#include <memory>

#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"
#include "platform/ui/private/x11window.h"

// The widget of a frame: a main window whose central widget stacks the
// extensions above the client, the client and the extensions below it.
class IFrameWidget : public QMainWindow {
public:
  IFrameWidget(IFrameWindow* frame, QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags), frame_(frame) {
    auto* central = new QWidget(this);
    layout_ = new QVBoxLayout(central);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setCentralWidget(central);
  }

  QVBoxLayout* layout_ = nullptr;
  int clientIndex_ = 0;  // the place of the client (or where it goes) in layout_
  bool hasClient_ = false;

protected:
  void closeEvent(QCloseEvent* event) override {
    if (frame_->closing_) {
      event->accept();
      return;
    }
    event->ignore();
    frame_->closeRequested();
  }

  void changeEvent(QEvent* event) override {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
      auto* change = static_cast<QWindowStateChangeEvent*>(event);
      Qt::WindowStates old = change->oldState(), now = windowState();
      frame_->windowStateChanged(now & Qt::WindowMinimized, now & Qt::WindowMaximized, old & Qt::WindowMinimized,
                                 old & Qt::WindowMaximized);
    }
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Escape in a modal frame is the cancel command, as in a dialog.
    if (event->key() == Qt::Key_Escape && frame_->isModal()) {
      frame_->escapePressed();
      return;
    }
    QMainWindow::keyPressEvent(event);
  }

  void moveEvent(QMoveEvent* event) override {
    QMainWindow::moveEvent(event);
    frame_->frameMarginsKnown();
  }

  void resizeEvent(QResizeEvent* event) override {
    QMainWindow::resizeEvent(event);
    frame_->frameMarginsKnown();
  }

  bool event(QEvent* event) override {
    if (event->type() == iui::framingEventType()) {
      frame_->frameMarginsKnown();
      return true;
    }
    return QMainWindow::event(event);
  }

private:
  IFrameWindow* frame_;
};

namespace {

Qt::WindowFlags flagsFor(const IFrameWindow::Style& style, bool owned) {
  Qt::WindowFlags flags = owned ? Qt::Dialog : Qt::Window;
  flags |= Qt::CustomizeWindowHint;
  if (style.has(IFrameWindow::titleBar)) flags |= Qt::WindowTitleHint;
  if (style.has(IFrameWindow::systemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style.has(IFrameWindow::minimizeButton)) flags |= Qt::WindowMinimizeButtonHint;
  if (style.has(IFrameWindow::maximizeButton)) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

LONG desktopHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

}  // namespace

QWidget* IFrameWindow::makeWidget(IFrameWindow* frame, IWindow* owner, const Style& style) {
  if (!QCoreApplication::instance()) throw IInvalidRequest("A window needs the application to be initialized first.");
  // An owned frame stays a window of its own, but the window system keeps it
  // above its owner and the drawing system destroys it with the owner.
  QWidget* ownerWidget = owner ? IWindowAccess::widget(owner) : nullptr;
  if (ownerWidget) ownerWidget = ownerWidget->window();
  // Switching to another program's window is stamped with the user's last
  // input, which the frames' events tell.
  iui::watchUserInputTime();
  // A frame placed before the window manager framed it is placed again once
  // the manager tells that it did.
  iui::watchFraming();
  auto* widget = new IFrameWidget(frame, ownerWidget, flagsFor(style, ownerWidget != nullptr));
  // A frame shows only the icon given to it (setIcon); the drawing system
  // would otherwise give an owned frame its owner's icon.
  widget->setWindowIcon(QIcon());
  return widget;
}

IFrameWindow::IFrameWindow(ULONG id, FrameSource)
    : IWindow(id, nullptr, nullptr, makeWidget(this, nullptr, defaultStyle())), style_(defaultStyle()) {
  const IResourceLibrary& library = IResourceLibrary::program();
  if (library.hasString(id)) setTitle(library.loadString(id));
  // The size that the desktop proposes for a new window; the window system
  // chooses the place.
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    QRect available = screen->availableGeometry();
    widget()->resize(available.width() * 3 / 5, available.height() * 3 / 5);
  }
}

IFrameWindow::IFrameWindow(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rectangle,
                           const Style& style, const char* title)
    : IWindow(id.id(), parent, owner, makeWidget(this, owner, style)), style_(style) {
  if (title)
    setTitle(IString(title));
  else if (style.has(titleBar) && id.resourceLibrary().hasString(id.id()))
    setTitle(id.resourceLibrary().loadString(id.id()));
  if (!rectangle.isEmpty()) moveSizeTo(rectangle);
  if (style.has(visible)) show();
}

IFrameWindow::~IFrameWindow() {
  if (modalLoop_) modalLoop_->exit(0);
}

IFrameWindow& IFrameWindow::setTitle(const IString& title) {
  if (QWidget* w = widget()) w->setWindowTitle(iui::toQString(title));
  return *this;
}

IString IFrameWindow::title() const {
  QWidget* w = widget();
  return w ? iui::fromQString(w->windowTitle()) : IString();
}

IFrameWindow& IFrameWindow::setIcon(const IResourceId& icon) {
  if (QWidget* w = widget()) w->setWindowIcon(iui::icon(icon));
  return *this;
}

IFrameWindow& IFrameWindow::setClient(IWindow* client) {
  auto* frame = static_cast<IFrameWidget*>(widget());
  if (!frame) throw IInvalidRequest("The frame window no longer exists.");
  if (client_ && IWindowAccess::widget(client_)) {
    frame->layout_->removeWidget(IWindowAccess::widget(client_));
    frame->hasClient_ = false;
  }
  client_ = client;
  if (QWidget* w = IWindowAccess::widget(client)) {
    frame->layout_->insertWidget(frame->clientIndex_, w, 1);
    frame->hasClient_ = true;
    w->show();
  }
  return *this;
}

IFrameWindow& IFrameWindow::addExtension(IWindow* extension, Location location, SeparatorType separator) {
  auto* frame = static_cast<IFrameWidget*>(widget());
  QWidget* w = IWindowAccess::widget(extension);
  if (!frame || !w) throw IInvalidParameter("A frame extension needs an existing window.");
  QFrame* line = nullptr;
  if (separator != none) {
    line = new QFrame(frame->centralWidget());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(separator == thickLine ? 2 : 1);
  }
  if (location == belowClient) {
    if (line) frame->layout_->addWidget(line);
    frame->layout_->addWidget(w);
  } else {
    frame->layout_->insertWidget(frame->clientIndex_, w);
    ++frame->clientIndex_;
    if (line) {
      frame->layout_->insertWidget(frame->clientIndex_, line);
      ++frame->clientIndex_;
    }
  }
  w->show();
  return *this;
}

bool IFrameWindow::isMinimized() const { return widget() && widget()->isMinimized(); }
bool IFrameWindow::isMaximized() const { return widget() && widget()->isMaximized(); }

IFrameWindow& IFrameWindow::minimize() {
  if (QWidget* w = widget()) w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
  return *this;
}

IFrameWindow& IFrameWindow::maximize() {
  if (QWidget* w = widget()) w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  return *this;
}

IFrameWindow& IFrameWindow::restore() {
  if (QWidget* w = widget()) w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  return *this;
}

IWindow& IFrameWindow::show(bool visible) {
  QWidget* w = widget();
  if (!w) return *this;
  if (visible && !w->isVisible() && !style_.has(minimizeButton) && !style_.has(maximizeButton))
    iui::withoutMinMaxButtons(w);
  if (visible && !w->isVisible() && pending_) {
    // A window manager that can tell the frame's extents before the window
    // maps is asked for them, so that the frame maps where it was placed.
    // The contents are laid out first, which may have raised the frame's
    // minimum size since it was placed (a tool bar moved to its side).
    w->ensurePolished();
    if (QLayout* layout = w->layout()) layout->activate();
    iui::requestFrameExtents(w);
    applyGeometry(*pending_);
  }
  w->setVisible(visible);
  if (visible) {
    w->raise();
    w->activateWindow();
    if (pending_) {
      // The drawing system enlarges a window below its minimum from the
      // top-left corner when it shows it; the placement keeps the lower-left.
      // The placement is done with only if the window manager had framed
      // the window before it was applied: one that frames it meanwhile does
      // so around the margins that were known before.
      const bool framed = iui::isFramed(w);
      applyGeometry(*pending_);
      if (framed) pending_.reset();
    }
  }
  return *this;
}

IWindow& IFrameWindow::setFocus() {
  if (QWidget* w = widget()) {
    w->activateWindow();
    w->setFocus();
  }
  return *this;
}

IFrameWindow& IFrameWindow::close() {
  QWidget* w = widget();
  if (!w) return *this;
  if (modalLoop_) dismiss(DID_CANCEL);
  closing_ = true;
  w->close();
  // Destroying the widget destroys the child windows' widgets with it.
  delete w;
  return *this;
}

void IFrameWindow::closeLater() {
  // The close runs from the message loop, outside the event or handler that
  // asked for it, so that no widget is destroyed while it is in use.
  QPointer<QWidget> w = widget();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, w] {
        if (w) guarded([this] { close(); });
      },
      Qt::QueuedConnection);
}

ULONG IFrameWindow::showModally() {
  QWidget* w = widget();
  if (!w) throw IInvalidRequest("The frame window no longer exists.");
  if (modalLoop_) throw IInvalidRequest("The frame window is already shown modally.");
  QEventLoop loop;
  QPointer<QWidget> guard = w;
  result_ = 0;
  modalLoop_ = &loop;
  w->setWindowModality(Qt::ApplicationModal);
  show();
  loop.exec(QEventLoop::DialogExec);
  modalLoop_ = nullptr;
  if (guard) {
    guard->setWindowModality(Qt::NonModal);
    guard->hide();
  }
  return result_;
}

IFrameWindow& IFrameWindow::dismiss(ULONG result) {
  result_ = result;
  if (QWidget* w = widget()) w->hide();
  if (modalLoop_) modalLoop_->exit(0);
  return *this;
}

bool IFrameWindow::defaultProcedure(IEvent& event) {
  if (event.eventId() == WM_SYSCOMMAND) {
    switch (ICommandEvent(event).commandId()) {
      case SC_CLOSE:
        if (isModal())
          // As in a dialog: closing is the cancel command.
          sendEvent(WM_COMMAND, DID_CANCEL, IEventParameter(CMDSRC_OTHER, 0));
        else
          closeLater();
        return true;
      case SC_MINIMIZE:
        if (!isMinimized()) minimize();
        return true;
      case SC_MAXIMIZE:
        if (!isMaximized()) maximize();
        return true;
      case SC_RESTORE:
        if (isMinimized() || isMaximized()) restore();
        return true;
      default:
        return true;
    }
  }
  if (event.eventId() == WM_COMMAND && isModal()) {
    USHORT id = ICommandEvent(event).commandId();
    if (id == DID_OK || id == DID_CANCEL) {
      dismiss(id);
      return true;
    }
  }
  return IWindow::defaultProcedure(event);
}

void IFrameWindow::closeRequested() {
  guarded([this] { sendEvent(WM_SYSCOMMAND, SC_CLOSE, IEventParameter(CMDSRC_MENU, 0)); });
}

void IFrameWindow::escapePressed() {
  guarded([this] { sendEvent(WM_COMMAND, DID_CANCEL, IEventParameter(CMDSRC_ACCELERATOR, 0)); });
}

void IFrameWindow::windowStateChanged(bool minimized, bool maximized, bool wasMinimized, bool wasMaximized) {
  USHORT command = 0;
  if (minimized && !wasMinimized)
    command = SC_MINIMIZE;
  else if (maximized && !wasMaximized && !minimized)
    command = SC_MAXIMIZE;
  else if (!minimized && !maximized && (wasMinimized || wasMaximized))
    command = SC_RESTORE;
  if (command) guarded([this, command] { sendEvent(WM_SYSCOMMAND, command, IEventParameter(CMDSRC_OTHER, 0)); });
}

namespace {

// What the window manager's frame adds around a frame's window, as left,
// top, right and bottom.
std::array<int, 4> frameMargins(QWidget* w) {
  // The window manager's own word where it gives it; the drawing system's,
  // which is not always up to date with the manager's frame, elsewhere.
  if (std::optional<QMargins> margins = iui::x11FrameMargins(w))
    return {margins->left(), margins->top(), margins->right(), margins->bottom()};
  QRect inner = w->geometry(), outer = w->frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace

IRectangle IFrameWindow::rect() const {
  QWidget* w = widget();
  if (!w) return IRectangle();
  const auto [left, top, right, bottom] = frameMargins(w);
  QRect g = w->geometry().marginsAdded(QMargins(left, top, right, bottom));
  LONG h = desktopHeight();
  return IRectangle(g.x(), h - g.y() - g.height(), g.x() + g.width(), h - g.y());
}

void IFrameWindow::applyGeometry(const Placement& placement) {
  QWidget* w = widget();
  const auto [left, top, right, bottom] = frameMargins(w);
  QSize size = w->geometry().size();
  if (placement.size)
    size = QSize(std::max(1, int(placement.size->width()) - left - right),
                 std::max(1, int(placement.size->height()) - top - bottom));
  if (!style_.has(sizingBorder)) {
    // Without a sizing border the frame has exactly the size it is given,
    // and the user cannot change it.
    if (placement.size) w->setFixedSize(size);
  } else {
    // The drawing system would enlarge a frame below its minimum from the
    // top-left corner; it is enlarged here, so that the lower-left corner
    // stays where it was asked for.
    size = size.expandedTo(w->minimumSize()).expandedTo(w->minimumSizeHint()).boundedTo(w->maximumSize());
  }
  LONG h = desktopHeight();
  int outerTop = int(h - placement.corner.y()) - (size.height() + top + bottom);
  w->setGeometry(int(placement.corner.x()) + left, outerTop + top, size.width(), size.height());
}

void IFrameWindow::place(const Placement& placement) {
  QWidget* w = widget();
  if (!w) return;
  // Until the window manager has framed the window its margins may be
  // unknown or only announced; the placement is applied again once the
  // frame stands. Whether it stands is asked before the margins are read,
  // since the manager may frame the window in between.
  const bool framed = !w->isWindow() || (w->isVisible() && iui::isFramed(w));
  applyGeometry(placement);
  if (framed)
    pending_.reset();
  else
    pending_ = placement;
}

IWindow& IFrameWindow::moveSizeTo(const IRectangle& r) {
  place(Placement{r.bottomLeft(), r.size()});
  return *this;
}

IWindow& IFrameWindow::moveTo(const IPoint& position) {
  place(Placement{position, std::nullopt});
  return *this;
}

void IFrameWindow::frameMarginsKnown() {
  QWidget* w = widget();
  if (!pending_ || !w || !w->isVisible() || !iui::isFramed(w)) return;
  // Applied again also with the margins it was placed with: the frame's
  // minimum may have grown meanwhile, as its contents took their sizes.
  // The window manager tells when it has framed the window (its WM_STATE,
  // after it reparented the window into its frame), however long that
  // takes, so no placement is given up on after a time.
  Placement placement = *pending_;
  pending_.reset();
  applyGeometry(placement);
}
