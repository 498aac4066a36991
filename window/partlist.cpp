#include "window/partlist.h"

#include <cstddef>

#include "platform/base/iresource.h"
#include "platform/ui/icnrcol.h"
#include "platform/ui/icnrctl.h"
#include "platform/ui/imccanvas.h"
#include "platform/ui/imsgbox.h"
#include "platform/ui/isplitcv.h"
#include "window/partlist_settings.h"
#include "window/partobj.h"
#include "window/procdetobj.h"
#include "window/treedetc.h"
#include "window/treedeth.h"

namespace {

IString programString(ULONG id) { return IResourceLibrary::program().loadString(id); }

// A column showing the text at that data offset of each object, with the
// heading of that string, a line under the heading, and cells that may be
// edited in place (no edit is ever stored).
IContainerColumn* newColumn(ULONG dataOffset, ULONG headingId) {
  auto* column = new IContainerColumn(dataOffset);
  column->setHeadingText(programString(headingId));
  column->showSeparators(IContainerColumn::horizontalSeparator);
  column->enableDataUpdate();
  return column;
}

}  // namespace

PartsList::PartsList()
    : IFrameWindow(1000),
      ICommandHandler(),
      appName(programString(3001)),
      profile(appName + ".ini"),
      toolBar(101, this, IToolBar::aboveClient),
      flyText(103, &toolBar),
      infoText(104, this, this, IRectangle()),
      flyOverHelp(&flyText, &infoText, 0, 0),
      fontsButton(129, &toolBar, &toolBar, 131, IRectangle()),
      killButton(133, &toolBar, &toolBar, 132, IRectangle()),
      refreshButton(135, &toolBar, &toolBar, 134, IRectangle()),
      expandButton(143, &toolBar, &toolBar, 141, IRectangle()),
      collapseButton(142, &toolBar, &toolBar, 140, IRectangle()),
      showAppButton(138, &toolBar, &toolBar, 139, IRectangle()),
      aboutButton(145, &toolBar, &toolBar, 144, IRectangle()),
      menuBar(1000, this),
      cnrFont(static_cast<const IWindow*>(nullptr)),
      colorSyncBusy(false) {
  // The panes made on the heap are deleted together with their windows (also
  // if the construction fails before it ends).
  mainSplit = new ISplitCanvas(1001, this, this, IRectangle());
  mainSplit->setAutoDeleteObject();
  setClient(mainSplit);
  leftSplit = new ISplitCanvas(1030, mainSplit, mainSplit, IRectangle());
  leftSplit->setAutoDeleteObject();
  rightSplit = new ISplitCanvas(1030, mainSplit, mainSplit, IRectangle());
  rightSplit->setAutoDeleteObject();

  setIcon(1000);

  try {
    profile.setDefaultApplicationName(appName);
  } catch (const IException& exception) {
    IMessageBox(this).show(exception);
  }

  FontGroup fontGroup = readFontGroup(profile, cnrFont);
  cnrFont = fontGroup.font;
  LONG toolbarCmd = fontGroup.toolbarCmd;

  treeCanvas = new IMultiCellCanvas(1010, leftSplit, this, IRectangle());
  treeCanvas->setAutoDeleteObject();
  detailsCanvas = new IMultiCellCanvas(1014, leftSplit, this, IRectangle());
  detailsCanvas->setAutoDeleteObject();
  listCanvas = new IMultiCellCanvas(1011, rightSplit, this, IRectangle());
  listCanvas->setAutoDeleteObject();

  if (std::optional<WindowGroup> placed = readWindowGroup(profile, size())) {
    // A stored size of 0 by 0 moves the frame only: it keeps its own outer
    // size, which the window system's frame adds to once it is shown.
    if (placed->ownSize)
      moveTo(placed->rect.bottomLeft());
    else
      moveSizeTo(placed->rect);
  }

  SplitGroup split = readSplitGroup(profile);
  if (split.left != 0) mainSplit->setSplitWindowPercentage(leftSplit, split.left);
  if (split.right != 0) mainSplit->setSplitWindowPercentage(rightSplit, split.right);

  processTree = new DetailsTreeContainer(1002, treeCanvas, this);
  processTree->setAutoDeleteObject();
  treeCanvas->addToCell(processTree, 1, 1, 1, 1);
  treeCanvas->setRowHeight(1, 30, true);
  treeCanvas->setColumnWidth(1, 100, true);

  processList = new ICnrCtl(1003, listCanvas, this, IRectangle(), ICnrCtl::defaultStyle(), ICnrCtl::defaultAttribute());
  processList->setAutoDeleteObject();
  listCanvas->addToCell(processList, 1, 1, 1, 1);
  listCanvas->setRowHeight(1, 30, true);
  listCanvas->setColumnWidth(1, 20, true);

  detailsList = new ICnrCtl(1008, detailsCanvas, this, IRectangle(), ICnrCtl::defaultStyle(), ICnrCtl::defaultAttribute());
  detailsList->setAutoDeleteObject();
  detailsCanvas->addToCell(detailsList, 1, 2, 1, 1);
  detailsCanvas->setRowHeight(1, 6, false);
  detailsCanvas->setRowHeight(2, 30, true);
  detailsCanvas->setColumnWidth(1, 100, true);

  processTree->detailsList = detailsList;
  processTree->processList = processList;

  processTree->showTreeTextView();
  processList->showDetailsView();
  detailsList->showDetailsView();
  processTree->showTitle(true);
  processList->setLineSpacing(10);
  detailsList->setLineSpacing(10);

  treeHandler = new DetailsTreeHandler(processTree);
  colorHandler = new ColorChangeHandler(this);

  // A column finds its text at the member's offset in the object; the objects
  // are not standard-layout (they have virtual functions), which GCC and
  // Clang support for offsetof.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  processList->addColumn(newColumn(ULONG(offsetof(PartObj, pidText)), 1004));
  processList->addColumn(newColumn(ULONG(offsetof(PartObj, ppidText)), 1005));
  processTree->addColumn(newColumn(ULONG(offsetof(PartObj, pidText)), 1004));
  processTree->addColumn(newColumn(ULONG(offsetof(PartObj, ppidText)), 1005));
  detailsList->addColumn(newColumn(ULONG(offsetof(ProcDetObj, lineText)), 1009));
#pragma GCC diagnostic pop

  processList->setFont(cnrFont);
  processTree->setFont(cnrFont);
  detailsList->setFont(cnrFont);

  processList->refresh(false);
  detailsList->refresh(false);
  processTree->refresh(false);
  mainSplit->refresh();

  fontsButton.setText(IResourceId(129));
  killButton.setText(IResourceId(133));
  refreshButton.setText(IResourceId(135));
  showAppButton.setText(IResourceId(138));
  collapseButton.setText(IResourceId(142));
  expandButton.setText(IResourceId(143));
  aboutButton.setText(IResourceId(145));

  expandButton.graphicWindow()->sizeTo(fontsButton.size());

  toolBar.addAsLast(&fontsButton, true);
  toolBar.addAsLast(&killButton, true);
  toolBar.addAsLast(&refreshButton, false);
  toolBar.addAsLast(&showAppButton, false);
  toolBar.addAsLast(&collapseButton, true);
  toolBar.addAsLast(&expandButton, false);
  toolBar.addAsLast(&aboutButton, true);

  toolBar.setFloatingTitle(IResourceId(1015));

  addExtension(&infoText, IFrameWindow::belowClient, IFrameWindow::thinLine);

  flyOverHelp.setLongStringTableOffset(1000);
  flyOverHelp.setDefaultText(IString(""));
  flyOverHelp.handleEventsFor(&toolBar);

  ICommandHandler::handleEventsFor(this);
  ICommandHandler::handleEventsFor(&toolBar);

  // Only a toolbar command is replayed, so that no other command (a kill, a
  // refresh) runs while the window is built.
  toolbarCmd = toolbarCommandToReplay(toolbarCmd);
  try {
    sendEvent(WM_COMMAND, IEventParameter(ULONG(toolbarCmd)), IEventParameter(USHORT(0), USHORT(1)));
  } catch (const IException& exception) {
    // A profile that cannot be written (a read-only directory, a full disk)
    // must not keep the viewer from starting: the failed store is shown as
    // at any other time, the tool bar stays where it is, and the window goes
    // on without saving its settings.
    IMessageBox(this).show(exception);
  }

  processTree->storeColumnOffsets();
  processTree->fillTree();

  processTree->setDeleteObjectsOnClose();
  processTree->setDeleteColumnsOnClose();
  processList->setDeleteObjectsOnClose();
  processList->setDeleteColumnsOnClose();
  detailsList->setDeleteObjectsOnClose();
  detailsList->setDeleteColumnsOnClose();

  mainSplit->refresh();
  leftSplit->refresh();
  rightSplit->refresh();
  processList->refresh();
  detailsList->refresh();
}

PartsList::~PartsList() {
  delete treeHandler;
  delete colorHandler;
}

PartsList& PartsList::restoreAndShow() {
  if (isMinimized()) restore();
  setFocus();
  show();
  return *this;
}

bool PartsList::command(ICommandEvent& event) {
  USHORT id = event.commandId();
  if (id >= 121 && id <= 128) {
    // The command is stored first, so that a failing write leaves the tool
    // bar as it is.
    writeToolbarCommand(profile, LONG(id));
    switch (id) {
      case 121: toolBar.setButtonView(IToolBar::bitmapView); break;
      case 122: toolBar.setButtonView(IToolBar::textView); break;
      case 123: toolBar.setButtonView(IToolBar::bitmapAndTextView); break;
      case 124: toolBar.setLocation(IToolBar::aboveClient); break;
      case 125: toolBar.setLocation(IToolBar::belowClient); break;
      case 126: toolBar.setLocation(IToolBar::leftOfClient); break;
      case 127: toolBar.setLocation(IToolBar::rightOfClient); break;
      case 128: toolBar.setLocation(IToolBar::floating); break;
    }
    return true;
  }
  switch (id) {
    case 129: changeFonts(); break;
    case 133: killSelectedProcess(); break;
    case 135: refreshProcesses(); break;
    case 138: switchToApplication(); break;
    case 142: processTree->collapseTree(); break;
    case 143: processTree->expandTree(); break;
    case 145: showAbout(); break;
    default: break;
  }
  return true;
}

bool PartsList::systemCommand(ICommandEvent& event) {
  if (event.commandId() == SC_CLOSE) {
    try {
      writeLayoutKeys(profile, mainSplit->splitWindowPercentage(leftSplit),
                      mainSplit->splitWindowPercentage(rightSplit), rect());
    } catch (const IException& exception) {
      // A profile that cannot be written must not keep the user from
      // closing the window: the failure is shown and the window closes.
      IMessageBox(this).show(exception);
    }
  }
  return false;
}
