#include "platform/ui/private/x11window.h"

#include "platform/ui/private/uiutil.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/os/usertime.h"
#include "platform/os/xclient.h"
#include "platform/os/xproperty.h"

namespace iui {

namespace {

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The window system's window of a widget that has one.
std::optional<Window> nativeWindow(QWidget* widget) {
  if (!widget || !widget->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  return static_cast<Window>(widget->winId());
}

bool wmSupports(Display* display, Atom feature) {
  std::vector<unsigned long> supported =
      xproperty::readCardinals(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTED"), XA_ATOM);
  return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

// Records the time of the key and button events that reach the drawing
// system from the X server: core events, and the XInput 2 events in which
// the drawing system takes the pointer's buttons.
class InputTimeFilter : public QAbstractNativeEventFilter {
public:
  explicit InputTimeFilter(int inputOpcode) : inputOpcode_(inputOpcode) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE:
        usertime::noteInputEvent(reinterpret_cast<const xcb_key_press_event_t*>(event)->time);
        break;
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
        usertime::noteInputEvent(reinterpret_cast<const xcb_button_press_event_t*>(event)->time);
        break;
      case XCB_GE_GENERIC: noteInputEvent(reinterpret_cast<const xcb_ge_generic_event_t*>(event)); break;
      default: break;
    }
    return false;
  }

private:
  // XInput 2's device events: key press 2 and release 3, button press 4 and
  // release 5, touch begin 18 and end 20. Each holds the device id and the
  // time after the generic event's type.
  struct DeviceEventHead {
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
    std::uint16_t deviceId;
    std::uint32_t time;
  };

  void noteInputEvent(const xcb_ge_generic_event_t* event) const {
    if (inputOpcode_ < 0 || event->extension != inputOpcode_) return;
    switch (event->event_type) {
      case 2: case 3: case 4: case 5: case 18: case 20: {
        DeviceEventHead head{};
        std::memcpy(&head, event, sizeof head);
        usertime::noteInputEvent(head.time);
        break;
      }
      default: break;
    }
  }

  int inputOpcode_;
};

// Tells a top-level widget when the window manager reparents its window or
// changes the window's WM_STATE or _NET_FRAME_EXTENTS: the drawing system
// takes these in without an event of its own.
class FramingFilter : public QAbstractNativeEventFilter {
public:
  FramingFilter(xcb_atom_t wmState, xcb_atom_t frameExtents) : wmState_(wmState), frameExtents_(frameExtents) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_REPARENT_NOTIFY: tell(reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window); break;
      case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->atom == wmState_ || change->atom == frameExtents_) tell(change->window);
        break;
      }
      default: break;
    }
    return false;
  }

private:
  static void tell(xcb_window_t window) {
    QWidget* widget = QWidget::find(static_cast<WId>(window));
    if (widget && widget->isWindow()) QCoreApplication::postEvent(widget, new QEvent(framingEventType()));
  }

  xcb_atom_t wmState_;
  xcb_atom_t frameExtents_;
};

}  // namespace

QEvent::Type framingEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void watchFraming() {
  static bool watching = false;
  Display* display = x11Display();
  if (watching || !QCoreApplication::instance() || !display) return;
  watching = true;
  // Lives as long as the program: the application keeps the pointer.
  static FramingFilter filter(static_cast<xcb_atom_t>(atom(display, "WM_STATE")),
                              static_cast<xcb_atom_t>(atom(display, "_NET_FRAME_EXTENTS")));
  QCoreApplication::instance()->installNativeEventFilter(&filter);
}

std::optional<QMargins> x11FrameMargins(QWidget* window) {
  Display* display = x11Display();
  std::optional<Window> id = nativeWindow(window);
  if (!display || !id) return std::nullopt;
  std::vector<unsigned long> extents =
      xproperty::readCardinals(display, *id, atom(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL);
  if (extents.size() == 4)  // left, right, top, bottom
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));

  // A manager without the extents: the frame is the child of the root that
  // holds the window.
  const Window root = DefaultRootWindow(display);
  Window frame = *id;
  for (int depth = 0; depth < 8; ++depth) {
    const Window parent = xproperty::parentOf(display, frame);
    if (parent == None) return std::nullopt;
    if (parent == root) break;
    frame = parent;
  }
  if (frame == *id) return std::nullopt;  // Not framed (yet).
  XWindowAttributes outer{}, inner{};
  if (XGetWindowAttributes(display, frame, &outer) == 0 || XGetWindowAttributes(display, *id, &inner) == 0)
    return std::nullopt;
  int x = 0, y = 0;
  Window child = None;
  if (!XTranslateCoordinates(display, *id, root, 0, 0, &x, &y, &child)) return std::nullopt;
  const int outerWidth = outer.width + 2 * outer.border_width, outerHeight = outer.height + 2 * outer.border_width;
  const int left = x - outer.x, top = y - outer.y;
  return QMargins(left, top, outerWidth - left - inner.width, outerHeight - top - inner.height);
}

bool isFramed(QWidget* window) {
  Display* display = x11Display();
  if (!display) return window->frameGeometry() != window->geometry();
  std::optional<Window> id = nativeWindow(window);
  return id && xclient::wmState(display, *id).has_value();
}

void requestFrameExtents(QWidget* window) {
  Display* display = x11Display();
  if (!display || xproperty::windowManagerCheckWindow(display) == None) return;
  const Atom request = atom(display, "_NET_REQUEST_FRAME_EXTENTS");
  if (!wmSupports(display, request)) return;
  const Window id = static_cast<Window>(window->winId());
  xproperty::sendToRoot(display, id, request, {0, 0, 0, 0, 0});
  XFlush(display);
  const Atom extents = atom(display, "_NET_FRAME_EXTENTS");
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 500) {
    if (xproperty::readCardinals(display, id, extents, XA_CARDINAL).size() == 4) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void fixedToolWindowHints(QWidget* window) {
  Display* display = x11Display();
  if (!display) return;
  const Window id = static_cast<Window>(window->winId());
  // The Motif hints that managers without EWMH types read: functions move
  // and close, decorations border, title and menu; no resize handles, no
  // maximize.
  constexpr unsigned long kFunctionsAndDecorations = 0x1 | 0x2;
  constexpr unsigned long kMove = 0x04, kClose = 0x20;
  constexpr unsigned long kBorder = 0x02, kTitle = 0x08, kMenu = 0x10;
  const unsigned long motif[5] = {kFunctionsAndDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
  const Atom motifAtom = atom(display, "_MOTIF_WM_HINTS");
  XChangeProperty(display, id, motifAtom, motifAtom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  // A utility window, without a task-bar entry of its own.
  const Atom utility = atom(display, "_NET_WM_WINDOW_TYPE_UTILITY");
  XChangeProperty(display, id, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&utility), 1);
  const Atom netState = atom(display, "_NET_WM_STATE");
  const Atom skipTaskbar = atom(display, "_NET_WM_STATE_SKIP_TASKBAR");
  // Before the window manager manages the window it reads the state that
  // the window carries (the drawing system keeps states that are not its own
  // when it maps the window); once it does, it takes the state from a
  // request. The window may be on its way between the two, so it gets both.
  std::vector<unsigned long> states = xproperty::readCardinals(display, id, netState, XA_ATOM);
  if (std::find(states.begin(), states.end(), skipTaskbar) == states.end()) states.push_back(skipTaskbar);
  XChangeProperty(display, id, netState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
  constexpr long kAdd = 1, kFromApplication = 1;
  xproperty::sendToRoot(display, id, netState, {kAdd, static_cast<long>(skipTaskbar), 0, kFromApplication, 0});
  XFlush(display);
}

void watchUserInputTime() {
  static bool watching = false;
  if (watching || !QCoreApplication::instance() || !x11Display()) return;
  watching = true;
  int opcode = -1, event = 0, error = 0;
  if (!XQueryExtension(x11Display(), "XInputExtension", &opcode, &event, &error)) opcode = -1;
  // Lives as long as the program: the application keeps the pointer.
  static InputTimeFilter filter(opcode);
  QCoreApplication::instance()->installNativeEventFilter(&filter);
}

}  // namespace iui
