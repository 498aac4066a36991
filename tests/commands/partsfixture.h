#pragma once
// A main window built headless in a fresh current directory (its profile is
// written there), with every message box answered by the test and recorded.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMimeData>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/iprofile.h"
#include "platform/ui/icnrctl.h"
#include "platform/ui/imccanvas.h"
#include "platform/ui/imsgbox.h"
#include "platform/ui/isplitcv.h"
#include "platform/ui/itoolbar.h"
#include "platform/ui/private/qtconv.h"
#include "window/partlist.h"
#include "window/partobj.h"
#include "window/treedetc.h"

// The panes of a main window, for the tests.
struct PartsListAccess {
  static DetailsTreeContainer& tree(PartsList& p) { return *p.processTree; }
  static ICnrCtl& list(PartsList& p) { return *p.processList; }
  static ICnrCtl& details(PartsList& p) { return *p.detailsList; }
  static IToolBar& toolBar(PartsList& p) { return p.toolBar; }
  static IMultiCellCanvas* treeCanvas(PartsList& p) { return p.treeCanvas; }
  static IMultiCellCanvas* listCanvas(PartsList& p) { return p.listCanvas; }
  static IMultiCellCanvas* detailsCanvas(PartsList& p) { return p.detailsCanvas; }
  static ISplitCanvas* mainSplit(PartsList& p) { return p.mainSplit; }
  static ISplitCanvas* leftSplit(PartsList& p) { return p.leftSplit; }
  static ISplitCanvas* rightSplit(PartsList& p) { return p.rightSplit; }
  static bool colorSyncBusy(PartsList& p) { return p.colorSyncBusy; }
  static IProfile& profile(PartsList& p) { return p.profile; }
};

class PartsListTest : public testing::Test {
protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmsort-commands-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    IMessageBox::setResponder([this](const IMessageBox::Shown& box) {
      boxes.push_back(box);
      return answer ? answer(box) : IMessageBox::ok;
    });
  }

  void TearDown() override {
    closeWindow();
    IMessageBox::setResponder({});
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  PartsList& window() {
    if (!parts) parts = std::make_unique<PartsList>();
    return *parts;
  }

  // Closes the frame as the program's main does at its end: the frame's
  // windows go first, then the PartsList object.
  void closeWindow() {
    if (!parts) return;
    if (parts->isValid()) parts->close();
    QApplication::processEvents();
    parts.reset();
  }

  // Sends a command as the tool bar or the menu does, and answers whether a
  // handler took it.
  bool command(USHORT id) {
    IEvent event(&window(), WM_COMMAND, IEventParameter(id, USHORT(0)), IEventParameter(CMDSRC_PUSHBUTTON, 0));
    return static_cast<ICommandHandler&>(window()).dispatchHandlerEvent(event);
  }
  // The same for a system command.
  bool systemCommand(USHORT id) {
    IEvent event(&window(), WM_SYSCOMMAND, IEventParameter(id, USHORT(0)), IEventParameter(CMDSRC_MENU, 0));
    return static_cast<ICommandHandler&>(window()).dispatchHandlerEvent(event);
  }

  DetailsTreeContainer& tree() { return PartsListAccess::tree(window()); }
  ICnrCtl& list() { return PartsListAccess::list(window()); }

  // The PID texts of the PID/PPID list's rows, in order.
  std::vector<ULONG> listPids() {
    std::vector<ULONG> pids;
    for (ICnrObj* row : list().shownObjects()) pids.push_back(tree().listRowPid(row));
    return pids;
  }

  static std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::unique_ptr<PartsList> parts;
  std::vector<IMessageBox::Shown> boxes;
  std::function<IMessageBox::Response(const IMessageBox::Shown&)> answer;
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};
