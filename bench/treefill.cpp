// Rebuilding the process tree (fillTree) and expanding it whole into the
// PID/PPID list (selectProcess), as a Refresh does, on synthetic readings of
// 2,500, 5,000 and 10,000 processes, with the panes shown (offscreen) and the
// views laid out after each round.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/ui/iapp.h"
#include "platform/ui/icnrcol.h"
#include "platform/ui/icnrctl.h"
#include "tests/readingbuilder/readingbuilder.h"
#include "window/partobj.h"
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t kPidOffset = offsetof(PartObj, pidText);
constexpr std::size_t kPpidOffset = offsetof(PartObj, ppidText);
#pragma GCC diagnostic pop

void addColumn(ICnrCtl& container, std::size_t offset, const char* heading) {
  auto* column = new IContainerColumn(ULONG(offset));
  column->setHeadingText(heading);
  container.addColumn(column);
}

void BM_FillTreeAndSelect(benchmark::State& state) {
  int count = int(state.range(0));
  InstalledReading reading(syntheticReading(count));
  IWindow top(1000, nullptr);
  top.moveSizeTo(IRectangle(IPoint(0, 0), ISize(800, 600)));
  auto* tree = new DetailsTreeContainer(1002, &top, &top);
  auto* list = new ICnrCtl(1003, &top, &top, IRectangle(), ICnrCtl::defaultStyle(), ICnrCtl::Attribute(ICnrCtl::detailsView));
  auto* details = new ICnrCtl(1008, &top, &top, IRectangle(), ICnrCtl::defaultStyle(), ICnrCtl::Attribute(ICnrCtl::detailsView));
  tree->processList = list;
  tree->detailsList = details;
  tree->moveSizeTo(IRectangle(0, 200, 500, 600));
  list->moveSizeTo(IRectangle(500, 200, 800, 600));
  details->moveSizeTo(IRectangle(0, 0, 800, 200));
  list->setLineSpacing(10);
  DetailsTreeHandler handler(tree);
  addColumn(*list, kPidOffset, "PID");
  addColumn(*list, kPpidOffset, "PPID");
  addColumn(*tree, kPidOffset, "PID");
  addColumn(*tree, kPpidOffset, "PPID");
  for (ICnrCtl* c : {static_cast<ICnrCtl*>(tree), list, details}) {
    c->setDeleteObjectsOnClose();
    c->setDeleteColumnsOnClose();
    c->setAutoDeleteObject();
  }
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
  ICurrentApplication::initialize(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
