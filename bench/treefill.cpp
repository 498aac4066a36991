// Rebuilding the process tree (fillTree) and expanding it whole into the
// PID/PPID list (selectProcess), as a Refresh does, on synthetic readings of
// 2,500, 5,000 and 10,000 processes, with the panes made as the main window
// makes them, shown (offscreen), and the views laid out after each round.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/base/iresource.h"
#include "platform/ui/iapp.h"
#include "platform/ui/icnrctl.h"
#include "resources/ids.h"
#include "tests/readingbuilder/readingbuilder.h"
#include "window/processpanes.h"
#include "window/treedetc.h"
#include "window/treedeth.h"

namespace {

// A reading of `count` processes shaped like a busy host: 40 processes below
// PID 1, and every further process the child of an earlier one (four
// children each), so the tree is about seven rows deep.
std::vector<unsigned char> syntheticReading(int count) {
  ReadingBuilder builder;
  for (USHORT m = 1; m <= 32; ++m) builder.module({.handle = m, .name = "/usr/bin/program" + std::to_string(m)});
  builder.process({.pid = 1, .ppid = 0, .module = 1, .threads = {{.tid = 1}}});
  for (int i = 1; i < count; ++i) {
    int pid = i + 1;
    int ppid = i < 40 ? 1 : (i / 4) + 1;
    builder.process({.pid = USHORT(pid), .ppid = USHORT(ppid), .module = USHORT(i % 32 + 1),
                     .threads = {{.tid = USHORT(pid)}}});
  }
  return builder.build();
}

void BM_FillTreeAndSelect(benchmark::State& state) {
  int count = int(state.range(0));
  InstalledReading reading(syntheticReading(count));
  IWindow top(window_id::mainFrame, nullptr);
  top.moveSizeTo(IRectangle(IPoint(0, 0), ISize(800, 600)));
  ProcessPanes panes = makeProcessPanes(&top, &top, &top, &top);
  DetailsTreeContainer* tree = panes.tree;
  ICnrCtl* list = panes.list;
  tree->moveSizeTo(IRectangle(0, 200, 500, 600));
  list->moveSizeTo(IRectangle(500, 200, 800, 600));
  panes.details->moveSizeTo(IRectangle(0, 0, 800, 200));
  DetailsTreeHandler handler(tree);
  addProcessColumns(panes);
  deleteContentsOnClose(panes);
  tree->storeColumnOffsets();
  top.show();
  IApplication::current().processEvents();

  ULONG target = ULONG(count);  // the last process, deep in the tree
  for (auto _ : state) {
    tree->fillTree();
    bool found = tree->selectProcess(target);
    IApplication::current().processEvents();  // the views lay out their rows
    benchmark::DoNotOptimize(found);
    if (!found || list->objectCount() != ULONG(count) + 1) state.SkipWithError("the tree is not whole");
  }
  state.counters["rows"] = double(list->objectCount());
  state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(BM_FillTreeAndSelect)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  installProgramResources();
  ICurrentApplication::initialize(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
