#include "window/partlist.h"

#include "platform/base/iresource.h"
#include "platform/ui/icnrctl.h"
#include "platform/ui/imccanvas.h"
#include "platform/ui/imsgbox.h"
#include "platform/ui/isplitcv.h"
#include "resources/ids.h"
#include "window/partlist_settings.h"
#include "window/processpanes.h"
#include "window/treedetc.h"
#include "window/treedeth.h"

namespace {

IString programString(ULONG id) { return IResourceLibrary::program().loadString(id); }

}  // namespace

PartsList::PartsList()
    : IFrameWindow(window_id::mainFrame),
      ICommandHandler(),
      appName(programString(string_id::appName)),
      profile(appName + ".ini"),
      toolBar(window_id::toolBar, this, IToolBar::aboveClient),
      flyText(window_id::flyText, &toolBar),
      infoText(window_id::infoText, this, this, IRectangle()),
      flyOverHelp(&flyText, &infoText, 0, 0),
      fontsButton(window_id::fontsButton, &toolBar, &toolBar, icon_id::fonts, IRectangle()),
      killButton(window_id::killButton, &toolBar, &toolBar, icon_id::kill, IRectangle()),
      refreshButton(window_id::refreshButton, &toolBar, &toolBar, icon_id::refresh, IRectangle()),
      expandButton(window_id::expandButton, &toolBar, &toolBar, icon_id::expand, IRectangle()),
      collapseButton(window_id::collapseButton, &toolBar, &toolBar, icon_id::collapse, IRectangle()),
      showAppButton(window_id::showApplicationButton, &toolBar, &toolBar, icon_id::showApplication, IRectangle()),
      aboutButton(window_id::aboutButton, &toolBar, &toolBar, icon_id::about, IRectangle()),
      menuBar(menu_id::mainMenu, this),
      cnrFont(static_cast<const IWindow*>(nullptr)),
      colorSyncBusy(false) {
  // The panes made on the heap are deleted together with their windows (also
  // if the construction fails before it ends).
  mainSplit = new ISplitCanvas(window_id::mainSplit, this, this, IRectangle());
  mainSplit->setAutoDeleteObject();
  setClient(mainSplit);
  leftSplit = new ISplitCanvas(window_id::sideSplit, mainSplit, mainSplit, IRectangle());
  leftSplit->setAutoDeleteObject();
  rightSplit = new ISplitCanvas(window_id::sideSplit, mainSplit, mainSplit, IRectangle());
  rightSplit->setAutoDeleteObject();

  setIcon(icon_id::program);

  try {
    profile.setDefaultApplicationName(appName);
  } catch (const IException& exception) {
    IMessageBox(this).show(exception);
  }

  FontGroup fontGroup = readFontGroup(profile, cnrFont);
  cnrFont = fontGroup.font;
  LONG toolbarCmd = fontGroup.toolbarCmd;

  treeCanvas = new IMultiCellCanvas(window_id::treeCanvas, leftSplit, this, IRectangle());
  treeCanvas->setAutoDeleteObject();
  detailsCanvas = new IMultiCellCanvas(window_id::detailsCanvas, leftSplit, this, IRectangle());
  detailsCanvas->setAutoDeleteObject();
  listCanvas = new IMultiCellCanvas(window_id::listCanvas, rightSplit, this, IRectangle());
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

  ProcessPanes panes = makeProcessPanes(treeCanvas, listCanvas, detailsCanvas, this);
  processTree = panes.tree;
  processList = panes.list;
  detailsList = panes.details;
  treeCanvas->addToCell(processTree, 1, 1, 1, 1);
  treeCanvas->setRowHeight(1, 30, true);
  treeCanvas->setColumnWidth(1, 100, true);
  listCanvas->addToCell(processList, 1, 1, 1, 1);
  listCanvas->setRowHeight(1, 30, true);
  listCanvas->setColumnWidth(1, 20, true);
  detailsCanvas->addToCell(detailsList, 1, 2, 1, 1);
  detailsCanvas->setRowHeight(1, 6, false);
  detailsCanvas->setRowHeight(2, 30, true);
  detailsCanvas->setColumnWidth(1, 100, true);

  treeHandler = new DetailsTreeHandler(processTree);
  colorHandler = new ColorChangeHandler(this);

  addProcessColumns(panes);

  processList->setFont(cnrFont);
  processTree->setFont(cnrFont);
  detailsList->setFont(cnrFont);

  processList->refresh(false);
  detailsList->refresh(false);
  processTree->refresh(false);
  mainSplit->refresh();

  fontsButton.setText(IResourceId(string_id::fonts));
  killButton.setText(IResourceId(string_id::kill));
  refreshButton.setText(IResourceId(string_id::refresh));
  showAppButton.setText(IResourceId(string_id::showApplication));
  collapseButton.setText(IResourceId(string_id::collapse));
  expandButton.setText(IResourceId(string_id::expand));
  aboutButton.setText(IResourceId(string_id::about));

  expandButton.graphicWindow()->sizeTo(fontsButton.size());

  toolBar.addAsLast(&fontsButton, true);
  toolBar.addAsLast(&killButton, true);
  toolBar.addAsLast(&refreshButton, false);
  toolBar.addAsLast(&showAppButton, false);
  toolBar.addAsLast(&collapseButton, true);
  toolBar.addAsLast(&expandButton, false);
  toolBar.addAsLast(&aboutButton, true);

  toolBar.setFloatingTitle(IResourceId(string_id::floatingToolbarTitle));

  addExtension(&infoText, IFrameWindow::belowClient, IFrameWindow::thinLine);

  flyOverHelp.setLongStringTableOffset(string_id::longHelpOffset);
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

  deleteContentsOnClose(panes);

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
  if (id >= command_id::toolbarBitmaps && id <= command_id::toolbarFloating) {
    // The command is stored first, so that a failing write leaves the tool
    // bar as it is.
    writeToolbarCommand(profile, LONG(id));
    switch (id) {
      case command_id::toolbarBitmaps: toolBar.setButtonView(IToolBar::bitmapView); break;
      case command_id::toolbarTexts: toolBar.setButtonView(IToolBar::textView); break;
      case command_id::toolbarBitmapsAndTexts: toolBar.setButtonView(IToolBar::bitmapAndTextView); break;
      case command_id::toolbarTop: toolBar.setLocation(IToolBar::aboveClient); break;
      case command_id::toolbarBottom: toolBar.setLocation(IToolBar::belowClient); break;
      case command_id::toolbarLeft: toolBar.setLocation(IToolBar::leftOfClient); break;
      case command_id::toolbarRight: toolBar.setLocation(IToolBar::rightOfClient); break;
      case command_id::toolbarFloating: toolBar.setLocation(IToolBar::floating); break;
    }
    return true;
  }
  switch (id) {
    case command_id::fonts: changeFonts(); break;
    case command_id::kill: killSelectedProcess(); break;
    case command_id::refresh: refreshProcesses(); break;
    case command_id::showApplication: switchToApplication(); break;
    case command_id::collapse: processTree->collapseTree(); break;
    case command_id::expand: processTree->expandTree(); break;
    case command_id::about: showAbout(); break;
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
