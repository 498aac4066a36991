// The process commands: Refresh keeps the selection of a process that still
// runs, Kill ends exactly the selected process after the prompt and reports
// what it could not end, and the prompt's Cancel, Escape and close do
// nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "childprocess.h"
#include "modaldriver.h"
#include "partsfixture.h"
#include "resources/ids.h"
#include "tests/readingbuilder/readingbuilder.h"
#include "tests/window/viewinput.h"

using namespace std::chrono_literals;
using osproctest::Child;
using osproctest::startProgram;

namespace {

// A reading of a few processes below the top node: 5 and 9 below it, 6 and
// 7 below 5.
std::vector<unsigned char> reading(std::vector<USHORT> pids) {
  ReadingBuilder b;
  b.module({.handle = 1, .name = "/bin/init"});
  b.module({.handle = 2, .name = "/usr/bin/shell"});
  for (USHORT pid : pids) {
    USHORT ppid = (pid == 6 || pid == 7) ? 5 : 1;
    b.process({.pid = pid, .ppid = ppid, .module = USHORT(pid == 5 ? 1 : 2), .threads = {{.tid = pid}}});
  }
  return b.build();
}

const IString kTitle("A message for you ...");
const IString kGone("The process selected before the refresh doesn't exist anymore.");

TEST_F(PartsListTest, RefreshKeepsTheSelectionOfAProcessThatStillRuns) {
  InstalledReading first(reading({5, 6, 7, 9}));
  window();
  ASSERT_TRUE(tree().selectProcess(6));
  {
    InstalledReading second(reading({5, 6, 9, 11}));
    EXPECT_TRUE(command(command_id::refresh));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(tree().selectedPid(), 6u);
    // The list holds the new reading's rows.
    std::vector<ULONG> pids = listPids();
    EXPECT_NE(std::find(pids.begin(), pids.end(), 11u), pids.end());
    EXPECT_EQ(std::find(pids.begin(), pids.end(), 7u), pids.end());
  }
}

TEST_F(PartsListTest, RefreshShowsTheBoxWhenTheSelectedProcessIsGoneOrNoneWasSelected) {
  InstalledReading first(reading({5, 6, 7, 9}));
  window();
  ASSERT_TRUE(tree().selectProcess(7));
  {
    InstalledReading second(reading({5, 6, 9}));
    EXPECT_TRUE(command(command_id::refresh));
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, kTitle);
  EXPECT_EQ(boxes[0].text, kGone);
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::okButton));
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::informationIcon));
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::applicationModal));
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::moveable));
  EXPECT_EQ(tree().selectedPid(), 0u);

  // Nothing selected: the same box, and the top row is selected.
  for (ICnrObj* row : list().shownObjects()) list().setSelected(row, false);
  ASSERT_EQ(tree().selectedPid(), 0xFFFFFFFFu);
  boxes.clear();
  InstalledReading third(reading({5, 9}));
  EXPECT_TRUE(command(command_id::refresh));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kGone);
  EXPECT_EQ(tree().selectedPid(), 0u);
}

// The user picks a child in the tree, hides it by collapsing its parent,
// picks another row in the PID/PPID list and shows the first again, all with
// the mouse, then edits that row's PID cell: the prompt names the row picked
// last, and its own process.
TEST_F(PartsListTest, TheKillPromptNamesTheRowPickedLast) {
  ReadingBuilder b;
  const char* names[] = {"/bin/init", "/usr/bin/sleep", "/usr/bin/tail", "/usr/bin/top"};
  for (USHORT i = 0; i < 4; ++i) b.module({.handle = USHORT(i + 1), .name = names[i]});
  b.process({.pid = 5, .ppid = 1, .module = 1, .threads = {{.tid = 5}}});
  b.process({.pid = 6, .ppid = 5, .module = 2, .threads = {{.tid = 6}}, .sessionId = 106});
  b.process({.pid = 7, .ppid = 5, .module = 3, .threads = {{.tid = 7}}});
  b.process({.pid = 9, .ppid = 1, .module = 4, .threads = {{.tid = 9}}, .sessionId = 109});
  InstalledReading installed(b.build());
  window().restoreAndShow();
  QApplication::processEvents();
  auto row = [&](ULONG pid) {
    for (ICnrObj* r : tree().descendentsOf(tree().topNode()))
      if (tree().treeRowPid(r) == pid) return r;
    return static_cast<ICnrObj*>(nullptr);
  };
  viewinput::clickExpander(&tree(), row(5));
  viewinput::clickRow(&tree(), row(6));
  viewinput::clickExpander(&tree(), row(5));
  viewinput::clickRow(&list(), row(9));
  viewinput::clickExpander(&tree(), row(5));
  ASSERT_EQ(listPids(), (std::vector<ULONG>{0, 5, 6, 7, 9}));
  ASSERT_EQ(tree().selectedSessionId(), 109u);

  // The user also edits the picked row's PID cell in place to another
  // process's id; nothing stores it.
  viewinput::key(&list(), Qt::Key_F2);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->parentWidget(), viewinput::viewOf(&list())->viewport());
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "6");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(viewinput::indexOf(&list(), row(9)).data().toString(), QString("9"));

  answer = [](const IMessageBox::Shown&) { return IMessageBox::cancel; };
  EXPECT_TRUE(command(command_id::kill));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Do you want to kill process /usr/bin/top ?");
  EXPECT_EQ(tree().selectedPid(), 9u);
  EXPECT_EQ(tree().selectedSessionId(), 109u);
}

// Two children that the test started; the main window reads the host.
class KillTest : public PartsListTest {
protected:
  void SetUp() override {
    PartsListTest::SetUp();
    victim = startProgram({"sleep", "1000"});
    sibling = startProgram({"sleep", "1000"});
    ASSERT_LE(victim.pid(), 65535);
    ASSERT_LE(sibling.pid(), 65535);
  }
  // Selects the row of the process; its name as the tree shows it.
  IString select(ULONG pid) {
    EXPECT_TRUE(tree().selectProcess(pid)) << pid;
    return tree().selectedName();
  }
  Child victim;
  Child sibling;
};

TEST_F(KillTest, EndsExactlyTheSelectedProcessAfterThePrompt) {
  const ULONG pid = ULONG(victim.pid());
  const IString name = select(pid);
  EXPECT_FALSE(name.empty());
  EXPECT_TRUE(command(command_id::kill));
  ASSERT_EQ(boxes.size(), 1u);  // the prompt, and no failure box
  EXPECT_EQ(boxes[0].title, kTitle);
  EXPECT_EQ(boxes[0].text, "Do you want to kill process " + name + " ?");
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::okCancelButton));
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::defButton2));
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::warningIcon));
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::applicationModal));
  EXPECT_TRUE(boxes[0].style.has(IMessageBox::moveable));

  std::optional<int> status = victim.waitFor(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
  EXPECT_TRUE(sibling.running());
  // The row stays, selected, until the next Refresh.
  EXPECT_EQ(tree().selectedPid(), pid);
  std::vector<ULONG> pids = listPids();
  EXPECT_NE(std::find(pids.begin(), pids.end(), pid), pids.end());
}

TEST_F(KillTest, WhatNamesNoLiveProcessOfTheReadingIsReportedAndNothingEnds) {
  // The top row.
  window();
  ASSERT_TRUE(tree().selectProcess(0));
  EXPECT_EQ(tree().selectedName(), "root");
  EXPECT_TRUE(command(command_id::kill));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Do you want to kill process root ?");
  EXPECT_EQ(boxes[1].title, kTitle);
  EXPECT_EQ(boxes[1].text, "Could not kill root.");
  EXPECT_TRUE(boxes[1].style.has(IMessageBox::okButton));
  EXPECT_TRUE(boxes[1].style.has(IMessageBox::informationIcon));

  // No row selected.
  boxes.clear();
  for (ICnrObj* row : list().shownObjects()) list().setSelected(row, false);
  EXPECT_TRUE(command(command_id::kill));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Do you want to kill process -1 ?");
  EXPECT_EQ(boxes[1].text, "Could not kill -1.");

  // A process of the reading that has ended since; its row is still there.
  boxes.clear();
  const IString name = select(ULONG(victim.pid()));
  ASSERT_EQ(victim.endWith(SIGTERM), SIGTERM);
  EXPECT_TRUE(command(command_id::kill));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Could not kill " + name + ".");

  EXPECT_TRUE(sibling.running());
}

// Starts a process that gets the id `pid` (of a process that has ended), by
// telling the kernel which id it gave last. On a busy host another process
// may take the id first; the id is then tried again once that one has ended,
// for up to 20 seconds. Nothing when the host does not let the test choose
// ids, or the id stays taken.
std::optional<Child> startWithId(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string taken = "/proc/" + std::to_string(pid);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::access(taken.c_str(), F_OK) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    {
      std::ofstream last("/proc/sys/kernel/ns_last_pid");
      if (!(last << (pid - 1) << std::flush)) return std::nullopt;
    }
    Child child = startProgram({"sleep", "1000"});
    if (child.pid() == pid) return child;
  }
  return std::nullopt;
}

TEST_F(KillTest, AProcessThatReusedTheIdOfTheSelectedRowIsNotKilled) {
  const pid_t pid = victim.pid();
  const IString name = select(ULONG(pid));
  ASSERT_EQ(victim.endWith(SIGTERM), SIGTERM);
  std::optional<Child> reuser = startWithId(pid);
  if (!reuser) GTEST_SKIP() << "this host does not let the test reuse a process id";

  EXPECT_TRUE(command(command_id::kill));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Do you want to kill process " + name + " ?");
  EXPECT_EQ(boxes[1].text, "Could not kill " + name + ".");
  EXPECT_TRUE(reuser->running());
  EXPECT_TRUE(sibling.running());
}

// The id comes from the selection as it stands once the prompt is answered.
TEST_F(KillTest, TheIdIsReadAfterThePromptIsAnswered) {
  select(ULONG(victim.pid()));
  answer = [this](const IMessageBox::Shown&) {
    tree().selectProcess(ULONG(sibling.pid()));
    return IMessageBox::ok;
  };
  EXPECT_TRUE(command(command_id::kill));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(sibling.waitFor(5s).has_value());
  EXPECT_TRUE(victim.running());
}

TEST_F(KillTest, CancelDoesNothing) {
  answer = [](const IMessageBox::Shown&) { return IMessageBox::cancel; };
  select(ULONG(victim.pid()));
  EXPECT_TRUE(command(command_id::kill));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(victim.running());
  EXPECT_TRUE(sibling.running());
}

// The prompt shown for real: Enter (Cancel is the default), Escape and
// closing the box all leave the process alone; only OK kills.
TEST_F(KillTest, TheRealPromptKillsOnlyOnOk) {
  select(ULONG(victim.pid()));
  IMessageBox::setResponder({});
  const IString expected = "Do you want to kill process " + tree().selectedName() + " ?";
  enum Answer { enter, escape, closeBox, ok };
  for (Answer a : {enter, escape, closeBox, ok}) {
    bool seen = false;
    modaldriver::whileModal([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->windowTitle().toStdString(), kTitle.str());
      EXPECT_EQ(box->text().toStdString(), expected.str());
      switch (a) {
        case enter: QTest::keyClick(box, Qt::Key_Return); break;
        case escape: QTest::keyClick(box, Qt::Key_Escape); break;
        case closeBox: box->close(); break;
        case ok: box->button(QMessageBox::Ok)->click(); break;
      }
    });
    EXPECT_TRUE(command(command_id::kill));
    EXPECT_TRUE(seen) << a;
    if (a != ok) {
      EXPECT_TRUE(victim.running()) << a;
    }
  }
  EXPECT_TRUE(victim.waitFor(5s).has_value());
  EXPECT_TRUE(sibling.running());
}

}  // namespace
