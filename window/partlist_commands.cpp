// The main window's commands that act on the font, the about box and the
// processes (Fonts, About, Refresh, Kill and Show application), and the
// background colour handler.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/doskill.h"
#include "platform/os/switchlist.h"
#include "platform/ui/icnrctl.h"
#include "platform/ui/ifontdlg.h"
#include "platform/ui/imccanvas.h"
#include "platform/ui/imsgbox.h"
#include "platform/ui/isplitcv.h"
#include "resources/ids.h"
#include "window/partlist.h"
#include "window/partlist_settings.h"
#include "window/treedetc.h"
#include "window/whodialog.h"

namespace {

// The program's own messages: application-modal, movable boxes titled "A
// message for you ..." and owned by the main window.

IMessageBox::Response showMessage(IWindow* owner, const IString& text, const IMessageBox::Style& buttons) {
  IMessageBox box(owner);
  box.setTitle(IResourceId(string_id::messageTitle));
  return box.show(text, buttons | IMessageBox::applicationModal | IMessageBox::moveable);
}

ULONG readULONG(const unsigned char* at) {
  ULONG value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

void PartsList::changeFonts() {
  IFont font(processTree);
  IFontDialog::Settings settings(&font);
  settings.setTitle(IResourceId(string_id::fontDialogTitle));
  IFontDialog dialog(IWindow::desktopWindow(), this, IFontDialog::resetButton, settings);
  if (dialog.pressedOK()) {
    processList->setFont(font);
    processTree->setFont(font);
    detailsList->setFont(font);
    processList->refresh(false);
    detailsList->refresh(false);
    processTree->refresh(false);
  }
  // The keys are written after Cancel as well; then they hold the tree's
  // current font.
  try {
    writeFontKeys(profile, font);
  } catch (const IException& exception) {
    IMessageBox(this).show(exception);
  }
}

void PartsList::showAbout() {
  WhoDialog box(this);
  box.showModally();
}

void PartsList::refreshProcesses() {
  const ULONG pid = processTree->selectedPid();
  processTree->fillTree();
  if (processTree->selectProcess(pid)) return;
  processTree->selectProcess(0);
  showMessage(this, IResourceLibrary::program().loadString(string_id::processGone),
              IMessageBox::okButton | IMessageBox::defButton1 | IMessageBox::informationIcon);
}

void PartsList::killSelectedProcess() {
  const IString name = processTree->selectedName();
  const IMessageBox::Response answer =
      showMessage(this, "Do you want to kill process " + name + " ?",
                  IMessageBox::okCancelButton | IMessageBox::defButton2 | IMessageBox::warningIcon);
  if (answer != IMessageBox::ok) return;
  // The box is modal, so the selection is still the one it named.
  const ULONG pid = processTree->selectedPid();
  if (DosKillProcess(DKP_PROCESS, pid) != 0)
    showMessage(this, "Could not kill " + name + ".",
                IMessageBox::okButton | IMessageBox::defButton1 | IMessageBox::informationIcon);
}

void PartsList::switchToApplication() {
  const ULONG pid = processTree->selectedPid();
  const ULONG sid = processTree->selectedSessionId();
  const ULONG count = WinQuerySwitchList(0, nullptr, 0);
  std::vector<unsigned char> block(std::size_t(count) * kSwEntrySize + kSwBlockEntries);
  ULONG filled = WinQuerySwitchList(0, block.data(), ULONG(block.size()));
  // Never read past the entries that the block has room for, even if the
  // task list grew between the two calls.
  filled = std::min<ULONG>(filled, count);
  for (ULONG i = 0; i < filled; ++i) {
    const unsigned char* entry = block.data() + kSwBlockEntries + std::size_t(i) * kSwEntrySize;
    if (readULONG(entry + kSwEntryIdProcess) == pid && readULONG(entry + kSwEntryIdSession) == sid) {
      WinSwitchToProgram(readULONG(entry + kSwEntryHswitch));
      break;
    }
  }
}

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

bool ColorChangeHandler::backgroundColorChanged(IEvent& event) {
  // The colours set below come back here as events of their own windows
  // while the guard is set; they are not passed on again.
  if (owner->colorSyncBusy) return false;
  owner->colorSyncBusy = true;
  // The guard is cleared however the passing on ends, so that a failure to
  // set one colour does not stop every later colour change.
  struct ClearGuard {
    bool& busy;
    ~ClearGuard() { busy = false; }
  } clearGuard{owner->colorSyncBusy};

  IWindow* source = event.window();
  IMultiCellCanvas* canvases[] = {owner->treeCanvas, owner->listCanvas, owner->detailsCanvas};
  ICnrCtl* containers[] = {owner->processTree, owner->processList, owner->detailsList};
  ISplitCanvas* splits[] = {owner->mainSplit, owner->leftSplit, owner->rightSplit};

  IColor color(IColor::white);
  for (IMultiCellCanvas* canvas : canvases)
    if (canvas == source) color = canvas->color();
  for (ICnrCtl* container : containers)
    if (container == source) color = container->color(ICnrCtl::background);

  for (IMultiCellCanvas* canvas : canvases)
    if (canvas != source) canvas->setColor(color);
  for (ISplitCanvas* split : splits) split->setColor(ISplitCanvas::splitBarMiddle, color);
  for (ICnrCtl* container : containers)
    if (container != source) container->setColor(ICnrCtl::background, color);
  return false;
}
