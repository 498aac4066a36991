#pragma once
// ICnrHandler: turns the notifications of the containers it serves into
// calls of its operations. Each answers whether it consumed the
// notification; the base answers false for all.

#include "platform/ui/icnrevt.h"
#include "platform/ui/ihandler.h"

class ICnrCtl;

class ICnrHandler : public IHandler {
public:
  IString asString() const override { return IString("ICnrHandler"); }
  using IHandler::handleEventsFor;
  using IHandler::stopHandlingEventsFor;
  // Attaching to no container raises IInvalidParameter.
  virtual ICnrHandler& handleEventsFor(ICnrCtl* container);
  virtual ICnrHandler& stopHandlingEventsFor(ICnrCtl* container);

  bool dispatchHandlerEvent(IEvent& event) override;

protected:
  virtual bool deltaReached(ICnrQueryDeltaEvent& event) { return false; }
  virtual bool treeCollapsed(ICnrObj* object, ICnrCtl* container) { return false; }
  virtual bool treeExpanded(ICnrObj* object, ICnrCtl* container) { return false; }
  virtual bool enter(ICnrEnterEvent& event) { return false; }
  virtual bool selectedChanged(ICnrEmphasisEvent& event) { return false; }
  virtual bool inuseChanged(ICnrEmphasisEvent& event) { return false; }
  virtual bool cursoredChanged(ICnrEmphasisEvent& event) { return false; }
  virtual bool windowScrolled(ICnrScrollEvent& event) { return false; }
  virtual bool help(ICnrHelpEvent& event) { return false; }
};
