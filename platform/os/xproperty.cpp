/*
 * Reads X window properties and the window tree through Xlib, and sends client messages to the
 * root window. readProperty fetches the raw data and takes ownership of it; the public readers
 * check the item format and copy the items into standard containers, so no Xlib buffer reaches a
 * caller. The two window manager lookups are built on those readers.
 */
#include "platform/os/xproperty.h"

#include <X11/Xatom.h>

namespace xproperty {

namespace {

using XData = std::unique_ptr<unsigned char, XFreer>;

// A property of the given type, with its format and number of items.
struct Property {
  XData data;
  unsigned long count = 0;
  int format = 0;
};

std::optional<Property> readProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0;
  unsigned long bytesAfter = 0;
  unsigned char* raw = nullptr;
  // Up to 256 KiB of property data, far more than a title or a client list.
  int status = XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &actualFormat,
                                  &count, &bytesAfter, &raw);
  // Taking ownership before the checks frees the buffer on the early return as well.
  XData data(raw);
  // A property that is missing or of another type still gives Success; the actual type, None or
  // the other one, is what tells it apart.
  if (status != Success || actualType != type || data == nullptr) return std::nullopt;
  return Property{std::move(data), count, actualFormat};
}

}  // namespace

std::vector<unsigned long> readCardinals(Display* display, Window window, Atom property, Atom type) {
  std::optional<Property> found = readProperty(display, window, property, type);
  // The format decides the item size and must be checked before the cast: Xlib delivers format 32
  // as an array of longs, even where a long has 64 bits.
  if (!found || found->format != 32) return {};
  const auto* values = reinterpret_cast<const unsigned long*>(found->data.get());
  return std::vector<unsigned long>(values, values + found->count);
}

std::optional<std::string> readText(Display* display, Window window, Atom property, Atom type) {
  std::optional<Property> found = readProperty(display, window, property, type);
  if (!found || found->format != 8) return std::nullopt;
  // The length comes from the item count, so zero bytes inside the text are kept.
  return std::string(reinterpret_cast<const char*>(found->data.get()), found->count);
}

std::vector<Window> childrenOf(Display* display, Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return {};
  std::unique_ptr<Window, XFreer> held(children);
  if (children == nullptr) return {};
  return std::vector<Window>(children, children + count);
}

Window parentOf(Display* display, Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return None;
  // The child list is not used, but Xlib allocates it along with the answer, so it still has to be
  // freed.
  std::unique_ptr<Window, XFreer> held(children);
  return parent;
}

void sendToRoot(Display* display, Window window, Atom message, const std::array<long, 5>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = message;
  event.xclient.format = 32;
  for (std::size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
  // The substructure masks address the client that selected them on the root, the window manager.
  // The event is only queued here; a later flush or round trip sends it.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

Window windowManagerCheckWindow(Display* display) {
  const Atom supportingWmCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  std::vector<unsigned long> check = readCardinals(display, DefaultRootWindow(display), supportingWmCheck, XA_WINDOW);
  if (check.size() != 1 || check[0] == None) return None;
  std::vector<unsigned long> self = readCardinals(display, check[0], supportingWmCheck, XA_WINDOW);
  // If the root names window 5, window 5 must carry the property with the value 5 too.
  return self.size() == 1 && self[0] == check[0] ? check[0] : None;
}

std::string windowManagerName(Display* display) {
  const Window check = windowManagerCheckWindow(display);
  if (check == None) return {};
  return readText(display, check, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False))
      .value_or(std::string());
}

}  // namespace xproperty
