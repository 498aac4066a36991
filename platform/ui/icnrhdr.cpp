/*
 * Carries a container notification from its event object to the handler operation for it. The
 * ICnrEvent constructor packs the container's id and the code into the first parameter;
 * dispatchHandlerEvent reads the code back, picks the operation and returns its answer. Events it
 * does not route get false.
 */
#include "platform/ui/icnrhdr.h"

#include "platform/base/iexcept.h"
#include "platform/ui/icnrctl.h"

// Without a container the id is 0, so a null pointer is not dereferenced here.
ICnrEvent::ICnrEvent(ICnrCtl* container, USHORT notification, ICnrObj* object)
    : IEvent(container, WM_CONTROL, IEventParameter(USHORT(container ? container->id() : 0), notification), 0),
      container_(container), object_(object) {}

ICnrHandler& ICnrHandler::handleEventsFor(ICnrCtl* container) {
  if (!container) throw IInvalidParameter("A container handler cannot serve a container that does not exist.");
  IHandler::handleEventsFor(static_cast<IWindow*>(container));
  return *this;
}

ICnrHandler& ICnrHandler::stopHandlingEventsFor(ICnrCtl* container) {
  IHandler::stopHandlingEventsFor(static_cast<IWindow*>(container));
  return *this;
}

bool ICnrHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != WM_CONTROL) return false;
  auto* cnrEvent = dynamic_cast<ICnrEvent*>(&event);
  if (!cnrEvent) return false;
  switch (cnrEvent->notificationId()) {
    case CN_EMPHASIS: {
      // The cast is unchecked: an event carrying CN_EMPHASIS must have been built as
      // ICnrEmphasisEvent. The other casts below rely on the same pairing.
      auto& emphasis = static_cast<ICnrEmphasisEvent&>(*cnrEvent);
      // The attribute is compared whole, not bit by bit: 0x05, selected and cursored together,
      // matches no case.
      switch (emphasis.emphasisAttribute()) {
        case CRA_SELECTED: return selectedChanged(emphasis);
        case CRA_CURSORED: return cursoredChanged(emphasis);
        case CRA_INUSE: return inuseChanged(emphasis);
        default: return false;
      }
    }
    case CN_SCROLL: return windowScrolled(static_cast<ICnrScrollEvent&>(*cnrEvent));
    case CN_EXPANDTREE: return treeExpanded(cnrEvent->object(), cnrEvent->container());
    case CN_COLLAPSETREE: return treeCollapsed(cnrEvent->object(), cnrEvent->container());
    case CN_ENTER: return enter(static_cast<ICnrEnterEvent&>(*cnrEvent));
    case CN_HELP: return help(static_cast<ICnrHelpEvent&>(*cnrEvent));
    case CN_QUERYDELTA: return deltaReached(static_cast<ICnrQueryDeltaEvent&>(*cnrEvent));
    // The edit codes, 20 to 22, end here as not consumed.
    default: return false;
  }
}
