#include "window/treedeth.h"

#include "platform/base/iexcept.h"
#include "platform/ui/icnrctl.h"
#include "window/treedetc.h"

DetailsTreeHandler::DetailsTreeHandler(DetailsTreeContainer* tree) : processTree(tree) {
  if (!tree) throw IInvalidParameter("DetailsTreeHandler: no process tree given.");
  handleEventsFor(static_cast<ICnrCtl*>(tree));
  handleEventsFor(tree->processList);
  handleEventsFor(tree->detailsList);
}

DetailsTreeHandler::~DetailsTreeHandler() = default;

bool DetailsTreeHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() == WM_PRESPARAMCHANGED &&
      (event.parameter1() == PP_FONTNAMESIZE || event.parameter1() == PP_FONTHANDLE))
    return fontChanged(event);
  return ICnrHandler::dispatchHandlerEvent(event);
}

ICnrCtl* DetailsTreeHandler::partnerOf(const IWindow* source) const {
  if (source == processTree) return processTree->processList;
  if (source && source == processTree->processList) return processTree;
  return nullptr;
}

bool DetailsTreeHandler::treeExpanded(ICnrObj* object, ICnrCtl*) {
  // The walk is over the tree, whichever container reported the expansion.
  DetailsTreeContainer& tree = *processTree;
  ICnrCtl& list = *tree.processList;
  // A row that the list does not show has no rows shown below it either.
  if (!list.containsObject(object)) return true;
  std::vector<ICnrObj*> descendants = tree.descendentsOf(object);
  if (descendants.empty()) return true;
  list.disableUpdate();
  try {
    ICnrObj* previous = object;
    for (ICnrObj* d : descendants) {
      // A row is shown when its parent is expanded and shown itself; the
      // walk meets every parent before its children.
      ICnrObj* parent = tree.parentObject(d);
      if (!tree.isExpanded(parent) || !list.containsObject(parent)) continue;
      if (list.containsObject(d))
        list.showObject(d, true);
      else
        list.addObjectAfter(d, previous);
      previous = d;
    }
  } catch (...) {
    list.enableUpdate(true);
    throw;
  }
  list.enableUpdate(true);
  object->refresh(&list);
  return true;
}

bool DetailsTreeHandler::treeCollapsed(ICnrObj* object, ICnrCtl* container) {
  ICnrCtl& list = *processTree->processList;
  std::vector<ICnrObj*> descendants = container->descendentsOf(object);
  if (descendants.empty()) return true;
  list.disableUpdate();
  for (ICnrObj* d : descendants)
    if (list.containsObject(d)) list.removeObject(d, false);
  list.enableUpdate(true);
  object->refresh(&list);
  return true;
}

bool DetailsTreeHandler::inuseChanged(ICnrEmphasisEvent&) { return true; }

bool DetailsTreeHandler::cursoredChanged(ICnrEmphasisEvent& event) {
  DetailsTreeContainer& tree = *processTree;
  ICnrCtl* partner = partnerOf(event.controlWindow());
  if (!partner) return false;
  ICnrCtl* from = partner == &tree ? tree.processList : &tree;
  // A cursor move that the partner cannot follow, or a report that cannot
  // be made, is dropped: the cursor stays where the user put it and the
  // next move tries again. Passed on, the failure would reach the user as a
  // message box on every move of the cursor, for nothing the user can mend.
  try {
    ICnrObj* object = event.object();
    // The object lost the cursor: nothing to pass on.
    if (!from->isCursored(object)) return true;
    // The echo of a cursor that this handler moved.
    if (tree.cursorSyncBusy) {
      tree.cursorSyncBusy = false;
      return true;
    }
    tree.cursorSyncBusy = true;
    partner->setCursor(object);
    partner->scrollToObject(object);
    ULONG pid = from == &tree ? tree.treeRowPid(object) : tree.listRowPid(object);
    if (pid != 0) tree.showDetails(pid);
  } catch (const IException&) {
  }
  return true;
}

bool DetailsTreeHandler::windowScrolled(ICnrScrollEvent& event) {
  DetailsTreeContainer& tree = *processTree;
  ICnrCtl* partner = partnerOf(event.controlWindow());
  if (!partner) return false;
  if (!event.isVertical()) return true;
  if (tree.scrollSyncBusy) {
    tree.scrollSyncBusy = false;
    return true;
  }
  tree.scrollSyncBusy = true;
  try {
    partner->scrollVertically(event.amount());
  } catch (...) {
    // No echo comes from a scroll that failed.
    tree.scrollSyncBusy = false;
    throw;
  }
  return true;
}

bool DetailsTreeHandler::fontChanged(IEvent& event) {
  DetailsTreeContainer& tree = *processTree;
  IWindow* source = event.window();
  ICnrCtl* partner = partnerOf(source);
  if (!partner) return false;
  if (tree.fontSyncBusy) return false;
  tree.fontSyncBusy = true;
  try {
    partner->setFont(IFont(source));
  } catch (...) {
    tree.fontSyncBusy = false;
    throw;
  }
  tree.fontSyncBusy = false;
  return false;
}
