#pragma once
// DetailsTreeHandler: keeps the PID/PPID list in step with the process tree.
// Attached to the tree, the list and the details list, it repeats expansion
// and collapse of tree rows in the list, moves the cursor of one of the two
// to the same object in the other and shows the report of the cursored
// process, scrolls one when the other scrolls vertically, and gives a font
// set on one to the other.

#include "platform/ui/icnrhdr.h"

class DetailsTreeContainer;
class ICnrCtl;
class IWindow;

class DetailsTreeHandler : public ICnrHandler {
public:
  // Attaches itself to the tree, then to its processList and detailsList,
  // which must be set already (a missing one raises IInvalidParameter).
  explicit DetailsTreeHandler(DetailsTreeContainer* tree);
  ~DetailsTreeHandler() override;

  bool dispatchHandlerEvent(IEvent& event) override;

protected:
  bool treeCollapsed(ICnrObj* object, ICnrCtl* container) override;
  bool treeExpanded(ICnrObj* object, ICnrCtl* container) override;
  bool inuseChanged(ICnrEmphasisEvent& event) override;
  bool cursoredChanged(ICnrEmphasisEvent& event) override;
  bool windowScrolled(ICnrScrollEvent& event) override;
  virtual bool fontChanged(IEvent& event);

private:
  // The partner of a container that reports a change: the list for the
  // tree, the tree for the list; none for any other window.
  ICnrCtl* partnerOf(const IWindow* source) const;

  DetailsTreeContainer* processTree;
};
