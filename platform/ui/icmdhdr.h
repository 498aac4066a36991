#pragma once
// ICommandHandler: turns WM_COMMAND into command() and WM_SYSCOMMAND into
// systemCommand(). Both answer false (not handled) unless overridden.

#include "platform/ui/ihandler.h"

class ICommandHandler : public IHandler {
public:
  IString asString() const override { return IString("ICommandHandler"); }
  bool dispatchHandlerEvent(IEvent& event) override;

protected:
  virtual bool command(ICommandEvent& event) { return false; }
  virtual bool systemCommand(ICommandEvent& event) { return false; }
};
