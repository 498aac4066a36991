#pragma once
// IHandler: the base of every event handler. A handler serves any number of
// windows; each window offers its events to its handlers, the handler
// attached last first, until one answers true.

#include <vector>

#include "platform/base/istring.h"
#include "platform/ui/ievent.h"

class IWindow;

class IHandler {
public:
  IHandler() = default;
  IHandler(const IHandler&) = delete;
  IHandler& operator=(const IHandler&) = delete;
  // Detaches the handler from every window it still serves.
  virtual ~IHandler();

  virtual IString asString() const { return IString("IHandler"); }
  virtual IString asDebugInfo() const { return asString(); }
  virtual IHandler& enable(bool enable = true) { enabled_ = enable; return *this; }
  virtual IHandler& disable() { enabled_ = false; return *this; }
  bool isEnabled() const { return enabled_; }

  // Attaches the handler to the window as its newest handler. Attaching to no
  // window raises IInvalidParameter.
  virtual IHandler& handleEventsFor(IWindow* window);
  // Detaches the handler from the window; one that it does not serve: nothing.
  virtual IHandler& stopHandlingEventsFor(IWindow* window);

  // Answers true when the handler has consumed the event.
  virtual bool dispatchHandlerEvent(IEvent& event) = 0;
  // What the window would do with the event without this handler.
  virtual IEventParameter defaultProcedure(IEvent& event);

  // The windows the handler serves, oldest attachment first.
  const std::vector<IWindow*>& windows() const { return windows_; }

private:
  friend class IWindow;
  std::vector<IWindow*> windows_;
  bool enabled_ = true;
};
