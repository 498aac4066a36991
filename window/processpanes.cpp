#include "window/processpanes.h"

#include "platform/base/iresource.h"
#include "platform/ui/icnrcol.h"
#include "platform/ui/icnrctl.h"
#include "resources/ids.h"
#include "window/partobj.h"
#include "window/procdetobj.h"
#include "window/treedetc.h"

namespace {

// A column showing the text at that data offset of each object, with the
// heading of that string, a line under the heading, and cells that may be
// edited in place (no edit is ever stored).
IContainerColumn* newColumn(ULONG dataOffset, ULONG headingId) {
  auto* column = new IContainerColumn(dataOffset);
  column->setHeadingText(IResourceLibrary::program().loadString(headingId));
  column->showSeparators(IContainerColumn::horizontalSeparator);
  column->enableDataUpdate();
  return column;
}

ICnrCtl* newList(ULONG id, IWindow* parent, IWindow* owner) {
  auto* list = new ICnrCtl(id, parent, owner, IRectangle(), ICnrCtl::defaultStyle(), ICnrCtl::defaultAttribute());
  list->setAutoDeleteObject();
  return list;
}

}  // namespace

ProcessPanes makeProcessPanes(IWindow* treeParent, IWindow* listParent, IWindow* detailsParent, IWindow* owner) {
  ProcessPanes panes;
  // Each pane is deleted together with its window from the moment it is
  // made, also when a later step fails.
  panes.tree = new DetailsTreeContainer(window_id::processTree, treeParent, owner);
  panes.tree->setAutoDeleteObject();
  panes.list = newList(window_id::processList, listParent, owner);
  panes.details = newList(window_id::detailsList, detailsParent, owner);

  panes.tree->detailsList = panes.details;
  panes.tree->processList = panes.list;

  panes.tree->showTreeTextView();
  panes.list->showDetailsView();
  panes.details->showDetailsView();
  panes.tree->showTitle(true);
  panes.list->setLineSpacing(10);
  panes.details->setLineSpacing(10);
  return panes;
}

void addProcessColumns(const ProcessPanes& panes) {
  // The PID column comes first in the tree and in the PID/PPID list: a
  // row's process id is read back from the text of the first column
  // (DetailsTreeContainer::storeColumnOffsets records its offset, and
  // refuses containers whose first column shows anything else), and Kill,
  // Refresh and Show application act on that id. The tree shows no columns
  // in its tree-text view; it has them only for that offset.
  panes.list->addColumn(newColumn(PartObj::pidTextOffset(), string_id::pidHeading));
  panes.list->addColumn(newColumn(PartObj::ppidTextOffset(), string_id::ppidHeading));
  panes.tree->addColumn(newColumn(PartObj::pidTextOffset(), string_id::pidHeading));
  panes.tree->addColumn(newColumn(PartObj::ppidTextOffset(), string_id::ppidHeading));
  panes.details->addColumn(newColumn(ProcDetObj::lineTextOffset(), string_id::detailsHeading));
}

void deleteContentsOnClose(const ProcessPanes& panes) {
  for (ICnrCtl* container : {static_cast<ICnrCtl*>(panes.tree), panes.list, panes.details}) {
    container->setDeleteObjectsOnClose();
    container->setDeleteColumnsOnClose();
  }
}
