/*
 * Routes the two command messages to their virtual methods, copies back the result and passes over
 * other events.
 */
#include "platform/ui/icmdhdr.h"

bool ICommandHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != WM_COMMAND && event.eventId() != WM_SYSCOMMAND) return false;
  ICommandEvent commandEvent(event);
  bool handled = event.eventId() == WM_COMMAND ? command(commandEvent) : systemCommand(commandEvent);
  event.setResult(commandEvent.result());
  return handled;
}
