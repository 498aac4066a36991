#pragma once
// PartsList: the program's main window. A frame with a tool bar of seven
// buttons, fly-over help, an info line below the client and a menu bar that
// places the tool bar; its client divides the process tree with the details
// list (left) from the PID/PPID list (right). The window is its own command
// handler, for the frame's and the tool bar's commands.
//
// ColorChangeHandler passes a background colour dropped on one of the cell
// canvases or containers on to the others and to the split bars' middles.

#include "platform/base/iprofile.h"
#include "platform/base/istring.h"
#include "platform/ui/icmdhdr.h"
#include "platform/ui/iflytext.h"
#include "platform/ui/ifont.h"
#include "platform/ui/iframe.h"
#include "platform/ui/igraphicpb.h"
#include "platform/ui/ihandler.h"
#include "platform/ui/imenubar.h"
#include "platform/ui/istatictext.h"
#include "platform/ui/itoolbar.h"

class ICnrCtl;
class IMultiCellCanvas;
class ISplitCanvas;
class DetailsTreeContainer;
class DetailsTreeHandler;
class PartsList;

class ColorChangeHandler : public IHandler {
public:
  // Attaches itself to the three cell canvases and the three containers of
  // the main window.
  explicit ColorChangeHandler(PartsList* owner);
  ~ColorChangeHandler() override;
  bool dispatchHandlerEvent(IEvent& event) override;

protected:
  virtual bool backgroundColorChanged(IEvent& event);

private:
  PartsList* owner;
};

class PartsList : public IFrameWindow, public ICommandHandler {
public:
  // Builds the whole window, hidden, with the settings of the profile applied
  // and the tree filled from a new snapshot.
  PartsList();
  ~PartsList() override;

  // Restores a minimized frame, gives it the focus and shows it.
  PartsList& restoreAndShow();

protected:
  // Every command is reported handled; system commands never are (on Close
  // the layout keys are written first).
  bool command(ICommandEvent& event) override;
  bool systemCommand(ICommandEvent& event) override;

private:
  friend class ColorChangeHandler;
  // The tests of the commands look at the panes.
  friend struct PartsListAccess;

  // The commands that act on the processes and the font dialog and about
  // box (partlist_commands.cpp).
  void changeFonts();
  void killSelectedProcess();
  void refreshProcesses();
  void switchToApplication();
  void showAbout();

  IString appName;
  IProfile profile;
  ISplitCanvas* mainSplit = nullptr;
  ISplitCanvas* leftSplit = nullptr;
  ISplitCanvas* rightSplit = nullptr;
  IMultiCellCanvas* treeCanvas = nullptr;
  IMultiCellCanvas* detailsCanvas = nullptr;
  IMultiCellCanvas* listCanvas = nullptr;
  DetailsTreeContainer* processTree = nullptr;
  ICnrCtl* processList = nullptr;
  ICnrCtl* detailsList = nullptr;
  DetailsTreeHandler* treeHandler = nullptr;
  ColorChangeHandler* colorHandler = nullptr;
  IToolBar toolBar;
  IFlyText flyText;
  IStaticText infoText;
  IFlyOverHelpHandler flyOverHelp;
  IGraphicPushButton fontsButton;
  IGraphicPushButton killButton;
  IGraphicPushButton refreshButton;
  IGraphicPushButton expandButton;
  IGraphicPushButton collapseButton;
  IGraphicPushButton showAppButton;
  IGraphicPushButton aboutButton;
  IMenuBar menuBar;
  IFont cnrFont;
  bool colorSyncBusy = false;
};
