/*
 * Keeps the link between handlers and windows, which is recorded on both sides: a handler lists
 * its windows and a window lists its handlers. Attaching, detaching and destroying change both
 * lists together, so a destroyed handler stays in no window's list.
 */
#include "platform/ui/ihandler.h"

#include <algorithm>

#include "platform/base/iexcept.h"
#include "platform/ui/iwindow.h"

IHandler::~IHandler() {
  for (IWindow* window : windows_) {
    auto& list = window->handlers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  windows_.clear();
}

IHandler& IHandler::handleEventsFor(IWindow* window) {
  if (!window) throw IInvalidParameter("A handler cannot serve a window that does not exist.");
  // Attaching again changes nothing, not even the handler's place in the window's order.
  if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return *this;
  windows_.push_back(window);
  window->handlers_.push_back(this);
  return *this;
}

IHandler& IHandler::stopHandlingEventsFor(IWindow* window) {
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end()) return *this;
  windows_.erase(it);
  auto& list = window->handlers_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  return *this;
}

IEventParameter IHandler::defaultProcedure(IEvent& event) { return 0; }
