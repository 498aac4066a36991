// The main window's commands that act on the processes, the font dialog and
// the about box, and the background colour handler.
//
// These belong to the command layer and are completed there: until then the
// commands Fonts, Kill, Refresh, Show application and About do nothing, and
// the colour handler watches the six panes without passing colours on.
#include "platform/ui/icnrctl.h"
#include "platform/ui/imccanvas.h"
#include "window/partlist.h"
#include "window/treedetc.h"

void PartsList::changeFonts() {}

void PartsList::killSelectedProcess() {}

void PartsList::refreshProcesses() {}

void PartsList::switchToApplication() {}

void PartsList::showAbout() {}

ColorChangeHandler::ColorChangeHandler(PartsList* owner) : owner(owner) {
  handleEventsFor(owner->treeCanvas);
  handleEventsFor(owner->listCanvas);
  handleEventsFor(owner->detailsCanvas);
  handleEventsFor(owner->processTree);
  handleEventsFor(owner->processList);
  handleEventsFor(owner->detailsList);
}

ColorChangeHandler::~ColorChangeHandler() = default;

bool ColorChangeHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() == WM_PRESPARAMCHANGED && event.parameter1().asUnsignedLong() == PP_BACKGROUNDCOLOR)
    return backgroundColorChanged(event);
  return false;
}

bool ColorChangeHandler::backgroundColorChanged(IEvent&) { return false; }
