// Building the process tree from a reading: its shape, the reselection after
// a rebuild, the queries, the report rows, and the lifetime of the rows.
#include <optional>

#include "panes.h"
#include "platform/ui/icnrcol.h"

using Strings = std::vector<std::string>;

namespace {

// 5 (parent 1), 7 (parent 0), 9 (parent 5), 11 (parent 40: no such process).
const std::vector<Proc> kExample = {{5, 1, "/bin/five"}, {7, 0, "/bin/seven"}, {9, 5, "/bin/nine"}, {11, 40, "/bin/eleven"}};

}  // namespace

TEST(ProcessTree, ExampleReadingStandsBelowRootInProcessListOrder) {
  InstalledReading reading(readingOf(kExample));
  Panes panes;
  panes.tree->fillTree();

  PartObj* root = panes.tree->topNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->iconText(), IString("root"));
  EXPECT_EQ(root->pidText, IString("0"));
  EXPECT_EQ(root->ppidText, IString("0"));
  EXPECT_EQ(Panes::pids(panes.tree->descendentsOf(root)), (Strings{"7", "5", "9"}));
  PartObj* five = panes.row(5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(panes.tree->parentObject(five), root);
  EXPECT_EQ(panes.tree->parentObject(panes.row(9)), five);
  EXPECT_EQ(five->ppidText, IString("0"));  // a parent of 1 counts as 0
  EXPECT_EQ(five->iconText(), IString("/bin/five"));
  EXPECT_EQ(panes.row(11), nullptr);

  // The list holds the root, expanded, and the root's children.
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "7", "5"}));
  EXPECT_TRUE(panes.tree->isExpanded(root));
  EXPECT_FALSE(panes.tree->isExpanded(five));
  EXPECT_EQ(Panes::viewColumn(panes.list, 1), (Strings{"0", "0", "0"}));
  panes.expectMirror("after fillTree");
}

TEST(ProcessTree, QueriesNameTheSelectedRow) {
  InstalledReading reading(readingOf({{5, 1, "/bin/five"}, {6, 0, ""}}));
  Panes panes;
  panes.tree->fillTree();
  EXPECT_EQ(panes.tree->selectedPid(), 0xFFFFFFFFu);
  EXPECT_EQ(panes.tree->selectedName(), IString("-1"));
  EXPECT_EQ(panes.tree->selectedSessionId(), 0u);

  ASSERT_TRUE(panes.tree->selectProcess(0));
  EXPECT_EQ(panes.tree->selectedPid(), 0u);
  EXPECT_EQ(panes.tree->selectedName(), IString("root"));
  EXPECT_EQ(panes.tree->selectedSessionId(), 0u);

  ASSERT_TRUE(panes.tree->selectProcess(5));
  EXPECT_EQ(panes.tree->selectedPid(), 5u);
  EXPECT_EQ(panes.tree->selectedName(), IString("/bin/five"));
  EXPECT_EQ(panes.tree->selectedSessionId(), 105u);

  ASSERT_TRUE(panes.tree->selectProcess(6));  // no module record: an empty name, not "-1"
  EXPECT_EQ(panes.tree->selectedName(), IString(""));
}

TEST(ProcessTree, RebuildThenSelectProcessFindsTheProcessAgainOrNothing) {
  std::optional<InstalledReading> reading;
  reading.emplace(readingOf(kExample));
  Panes panes;
  panes.tree->fillTree();
  ASSERT_TRUE(panes.tree->selectProcess(9));
  panes.expectMirror("after selectProcess");
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "7", "5", "9"}));

  // Refresh: a new reading in which 9 still runs.
  reading.reset();
  reading.emplace(readingOf({{5, 1, "/bin/five"}, {9, 5, "/bin/nine"}, {12, 9, "/bin/twelve"}}));
  panes.tree->fillTree();
  EXPECT_EQ(panes.tree->selectedPid(), 0xFFFFFFFFu);
  ASSERT_TRUE(panes.tree->selectProcess(9));
  EXPECT_EQ(panes.tree->selectedPid(), 9u);
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "5", "9", "12"}));

  // And one in which it is gone: nothing is selected, the tree stays expanded.
  reading.reset();
  reading.emplace(readingOf({{5, 1, "/bin/five"}, {12, 5, "/bin/twelve"}}));
  panes.tree->fillTree();
  EXPECT_FALSE(panes.tree->selectProcess(9));
  EXPECT_EQ(panes.tree->selectedPid(), 0xFFFFFFFFu);
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "5", "12"}));
  EXPECT_TRUE(panes.tree->isExpanded(panes.row(5)));
  panes.expectMirror("after a failed reselection");
}

TEST(ProcessTree, EmptyAndFailedReadingsGiveTheTopNodeAlone) {
  {
    InstalledReading reading(readingOf({}));
    Panes panes;
    panes.tree->fillTree();
    EXPECT_EQ(panes.treeShows(), Strings{"0"});
    EXPECT_EQ(panes.listHolds(), Strings{"0"});
    EXPECT_FALSE(panes.tree->selectProcess(5));
    EXPECT_TRUE(panes.tree->selectProcess(0));
  }
  {
    InstalledReading reading([](void*, ULONG) { return APIRET(ERROR_INVALID_PARAMETER); });
    testing::internal::CaptureStdout();
    Panes panes;
    panes.tree->fillTree();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(panes.tree->objectCount(), 1u);
    EXPECT_EQ(panes.listHolds(), Strings{"0"});
    // One error line for the constructor's reading, one for the rebuild's.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  }
}

TEST(ProcessTree, LoopingParentChainsEndTheRebuild) {
  // PID 0 again below the root; 3 and 4 parents of each other (not below
  // the root); 20 standing twice along one chain (20 -> 21 -> 20); PID 1
  // whose children stand beside it.
  InstalledReading reading(readingOf({{0, 0, "/bin/zero"},
                                      {20, 0, "/bin/a"},
                                      {21, 20, "/bin/b"},
                                      {20, 21, "/bin/a-again"},
                                      {3, 4, "/bin/c"},
                                      {4, 3, "/bin/d"},
                                      {1, 0, "/sbin/init"},
                                      {30, 1, "/bin/e"}}));
  Panes panes;
  panes.tree->fillTree();
  ASSERT_TRUE(panes.tree->selectProcess(21));
  EXPECT_EQ(panes.treeShows(), (Strings{"0", "20", "21", "1", "30"}));
  EXPECT_EQ(panes.tree->childCount(panes.row(1)), 0u);
  panes.expectMirror("looping reading");
}

TEST(ProcessTree, ShowDetailsNumbersTheRowsAcrossAllSections) {
  ReadingBuilder builder;
  builder.module({.handle = 1, .name = "/bin/worker", .imports = {2}});
  builder.module({.handle = 2, .name = "/lib/libc.so.6"});
  builder.process({.pid = 5, .ppid = 1, .module = 1, .threads = {{.tid = 5}, {.tid = 6, .slot = 2}}, .sem16 = {1}, .sharedMem = {1}});
  builder.process({.pid = 8, .ppid = 5, .module = 2, .threads = {{.tid = 8}}});
  builder.semaphore({.refCount = 1, .procCount = 1, .index = 1, .name = "/dev/shm/sem.a"});
  builder.semaphore({.refCount = 2, .procCount = 2, .index = 2, .name = "SYSV0000abcd"});
  builder.sharedMem({.handle = 1, .refCount = 1, .name = "/dev/shm/x"});
  InstalledReading reading(builder.build());

  // The sections as the snapshot renders them, one after the other.
  std::vector<std::string> expected;
  std::vector<std::size_t> sectionStarts;
  {
    SysStateSnapshot snapshot;
    auto take = [&] {
      sectionStarts.push_back(expected.size());
      for (const IString& line : snapshot.lines()) expected.push_back(line.str());
    };
    snapshot.fillProcessSection(5);
    take();
    snapshot.fillGlobalSection();
    take();
    snapshot.fillSemaphoreSection();
    take();
    snapshot.fillSharedMemorySection();
    take();
  }

  Panes panes;
  panes.tree->fillTree();
  panes.tree->showDetails(5);
  std::vector<std::string> numbers, lines;
  ICnrCtl::ObjectCursor cursor(*panes.details);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
    numbers.push_back(cursor.current()->iconText().str());
    lines.push_back(static_cast<ProcDetObj*>(cursor.current())->lineText.str());
  }
  ASSERT_EQ(lines, expected);
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i));
  EXPECT_EQ(lines[sectionStarts[1]], "Global section:");
  EXPECT_EQ(numbers[sectionStarts[1]], std::to_string(sectionStarts[1]));

  // A rebuild leaves the details list as it was.
  std::vector<ICnrObj*> before;
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) before.push_back(cursor.current());
  panes.tree->fillTree();
  std::vector<ICnrObj*> after;
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) after.push_back(cursor.current());
  EXPECT_EQ(after, before);
}

TEST(ProcessTree, EveryRowIsDeletedOnceAfterRebuildRefillAndClose) {
  std::size_t baseline = ICnrObj::recordCount();
  std::optional<InstalledReading> reading;
  reading.emplace(readingOf(kExample));
  {
    Panes panes;
    panes.tree->fillTree();
    EXPECT_EQ(ICnrObj::recordCount(), baseline + 4);  // root, 7, 5, 9
    panes.tree->selectProcess(9);
    panes.tree->showDetails(9);
    std::size_t detailRows = panes.details->objectCount();
    EXPECT_GT(detailRows, 0u);
    EXPECT_EQ(ICnrObj::recordCount(), baseline + 4 + detailRows);

    reading.reset();
    reading.emplace(readingOf({{5, 1, "/bin/five"}, {6, 5, "/bin/six"}}));
    panes.tree->fillTree();  // the old rows go, those in the list too
    panes.tree->showDetails(6);
    detailRows = panes.details->objectCount();
    EXPECT_EQ(ICnrObj::recordCount(), baseline + 3 + detailRows);
    panes.tree->selectProcess(6);  // rows in both containers at the close
    EXPECT_EQ(panes.list->objectCount(), 3u);
  }
  EXPECT_EQ(ICnrObj::recordCount(), baseline);

  // The list closing before the tree: the rows that both hold go with the
  // list, the rest with the tree, each once.
  {
    Panes panes;
    panes.tree->fillTree();
    panes.tree->selectProcess(6);
    panes.tree->collapse(panes.row(5));
    std::size_t rows = ICnrObj::recordCount();
    delete panes.list;  // root and 5 go; 6, below them in the tree only, goes too
    EXPECT_EQ(panes.tree->objectCount(), 0u);
    EXPECT_EQ(ICnrObj::recordCount(), rows - 3);
  }
  EXPECT_EQ(ICnrObj::recordCount(), baseline);
}

TEST(ProcessTree, APidIsNotReadBeforeTheColumnOffsetsAreRecorded) {
  InstalledReading reading(readingOf(kExample));
  IWindow top(1, nullptr);
  DetailsTreeContainer tree(window_id::processTree, &top, &top);
  tree.setDeleteObjectsOnClose();
  auto* row = new PartObj("x", 1, 0);
  tree.ICnrCtl::addObject(row);
  EXPECT_THROW(tree.treeRowPid(row), IInvalidRequest);
  EXPECT_THROW(tree.fillTree(), IInvalidRequest);  // no PID/PPID list either
}

// A row's PID is read from the first column's text, so a tree or a PID/PPID
// list whose first column shows something else (here the PPID, as a further
// column put first would) is refused before any row's PID is misread;
// columns after the PID column are fine.
TEST(ProcessTree, TheFirstColumnMustBeThePidColumn) {
  enum Shows { pid, ppid };
  struct Case {
    std::vector<Shows> tree;
    std::vector<Shows> list;
    const char* fault;  // what the exception names; nullptr: accepted
  };
  const Case cases[] = {
      {{ppid, pid}, {pid, ppid}, "first column of the process tree does not show the PID"},
      {{pid, ppid}, {ppid, pid}, "first column of the PID/PPID list does not show the PID"},
      {{}, {pid, ppid}, "first column of the process tree is missing"},
      {{pid, ppid, ppid, ppid}, {pid, ppid, ppid}, nullptr},
  };
  InstalledReading reading(readingOf(kExample));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault ? c.fault : "accepted");
    std::unique_ptr<DetailsTreeHandler> handler;  // goes after the panes, as in the main window
    IWindow top(window_id::mainFrame, nullptr);
    ProcessPanes panes = makeProcessPanes(&top, &top, &top, &top);
    handler = std::make_unique<DetailsTreeHandler>(panes.tree);
    deleteContentsOnClose(panes);
    for (auto [container, columns] : {std::pair{static_cast<ICnrCtl*>(panes.tree), c.tree}, {panes.list, c.list}})
      for (Shows shows : columns)
        container->addColumn(new IContainerColumn(shows == pid ? PartObj::pidTextOffset() : PartObj::ppidTextOffset()));
    if (!c.fault) {
      panes.tree->storeColumnOffsets();
      panes.tree->fillTree();
      ASSERT_TRUE(panes.tree->selectProcess(9));
      EXPECT_EQ(panes.tree->selectedPid(), 9u);
      continue;
    }
    try {
      panes.tree->storeColumnOffsets();
      ADD_FAILURE() << "the columns were accepted";
    } catch (const IException& e) {
      EXPECT_NE(e.text().str().find(c.fault), std::string::npos) << e.text();
    }
    // Nothing was recorded: no row's PID is read from the wrong text.
    EXPECT_THROW(panes.tree->fillTree(), IInvalidRequest);
  }
}

TEST(ContainerObjects, TextsAreSetOnceInDecimal) {
  struct Case {
    ULONG value;
    const char* text;
  };
  for (Case c : {Case{0, "0"}, Case{65535, "65535"}, Case{0xFFFFFFFFu, "4294967295"}}) {
    std::unique_ptr<PartObj> part(new PartObj("p", c.value, c.value));
    EXPECT_EQ(part->pidText, IString(c.text));
    EXPECT_EQ(part->ppidText, IString(c.text));
    EXPECT_TRUE(part->isRecordAllocated());
    std::unique_ptr<ProcDetObj> line(new ProcDetObj(c.value, "\nModule section:"));
    EXPECT_EQ(line->iconText(), IString(c.text));
    EXPECT_EQ(line->lineText, IString("\nModule section:"));  // the leading line break stays
  }
  PartObj nameless("", 3, 0);
  EXPECT_EQ(nameless.iconText(), IString(""));
  EXPECT_FALSE(nameless.isRecordAllocated());  // a local may not enter a container
}
