// The snapshot over a synthetic reading of 5,000 processes with 4 threads and
// 30 libraries each: taking the reading and building the process list, the
// look-ups, and every fill.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "snapshot/dosq.h"
#include "tests/readingbuilder/readingbuilder.h"

using namespace readingbuilder;

namespace {

constexpr USHORT kProcesses = 5000;
constexpr USHORT kLibraries = 400;  // shared objects; each process maps 30
constexpr USHORT kPrograms = 100;   // executables, handles after the libraries

// A reading of `processes` processes (at most 60000), each with 4 threads,
// 30 libraries, one semaphore and one shared-memory object.
std::vector<unsigned char> makeReading(USHORT processes) {
  ReadingBuilder b;
  for (USHORT i = 0; i < processes; ++i) {
    Process p{.pid = static_cast<USHORT>(i + 2), .ppid = static_cast<USHORT>(i < 50 ? 1 : 2 + i / 7),
              .module = static_cast<USHORT>(kLibraries + 1 + i % kPrograms)};
    for (USHORT t = 0; t < 4; ++t)
      p.threads.push_back({.tid = static_cast<USHORT>(t + 1), .slot = static_cast<USHORT>(t + 1),
                           .priority = 0x0214, .systemTime = i * 3u, .userTime = i * 7u, .state = 2});
    for (USHORT l = 0; l < 30; ++l) p.libraries.push_back(static_cast<USHORT>(1 + (i * 13 + l * 11) % kLibraries));
    p.sem16 = {static_cast<USHORT>(1 + i % 20)};
    p.sharedMem = {static_cast<USHORT>(1 + i % 30)};
    p.sessionId = i % 40;
    b.process(std::move(p));
  }
  for (USHORT h = 1; h <= kLibraries + kPrograms; ++h) {
    Module m{.handle = h, .name = "/usr/lib/x86_64-linux-gnu/lib" + std::to_string(h) + ".so.1", .objectCount = 4};
    for (USHORT k = 1; k <= 5 && k < h; ++k) m.imports.push_back(k);
    b.module(std::move(m));
  }
  for (USHORT i = 1; i <= 20; ++i) b.semaphore({.refCount = i, .procCount = 1, .index = i, .name = "/dev/shm/sem." + std::to_string(i)});
  for (USHORT i = 1; i <= 30; ++i) b.sharedMem({.handle = i, .selector = i, .refCount = 2, .name = "/dev/shm/seg" + std::to_string(i)});
  return b.build();
}

const std::vector<unsigned char>& syntheticReading() {
  static const std::vector<unsigned char> bytes = makeReading(kProcesses);
  return bytes;
}

// Takes the reading (with its retries in doubled buffers) and builds procs.
void BM_ConstructSnapshot(benchmark::State& state) {
  InstalledReading reading(syntheticReading());
  for (auto _ : state) {
    SysStateSnapshot s;
    benchmark::DoNotOptimize(s.procs().numberOfElements());
  }
  state.counters["bytes"] = static_cast<double>(syntheticReading().size());
}
BENCHMARK(BM_ConstructSnapshot)->Unit(benchmark::kMillisecond);

// The snapshot's own work on a reading already in a buffer of its size.
void BM_BuildProcessList(benchmark::State& state) {
  InstalledReading reading(syntheticReading());
  SysStateSnapshot s;
  for (auto _ : state) {
    s.buildProcessList();
    benchmark::DoNotOptimize(s.procs().numberOfElements());
  }
}
BENCHMARK(BM_BuildProcessList)->Unit(benchmark::kMillisecond);

// The same for 1,000 to 60,000 processes: the cost grows as n log n, not n².
void BM_BuildProcessListScaling(benchmark::State& state) {
  const auto n = static_cast<USHORT>(std::min<std::int64_t>(state.range(0), 60000));
  InstalledReading reading(makeReading(n));
  SysStateSnapshot s;
  for (auto _ : state) {
    s.buildProcessList();
    benchmark::DoNotOptimize(s.procs().numberOfElements());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_BuildProcessListScaling)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(60000)->Complexity()->Unit(benchmark::kMillisecond);

struct Fixture {
  Fixture() : reading(syntheticReading()), snapshot(std::make_unique<SysStateSnapshot>()) {}
  InstalledReading reading;
  std::unique_ptr<SysStateSnapshot> snapshot;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// One process report, for the last process of the chain.
void BM_FillProcessSection(benchmark::State& state) {
  SysStateSnapshot& s = *fixture().snapshot;
  for (auto _ : state) {
    s.fillProcessSection(kProcesses + 1);
    benchmark::DoNotOptimize(s.lines().size());
  }
}
BENCHMARK(BM_FillProcessSection)->Unit(benchmark::kMicrosecond);

// The report of every process, one after another.
void BM_FillProcessSectionAll(benchmark::State& state) {
  SysStateSnapshot& s = *fixture().snapshot;
  for (auto _ : state) {
    for (ULONG pid = 2; pid < kProcesses + 2u; ++pid) s.fillProcessSection(pid);
    benchmark::DoNotOptimize(s.lines().size());
  }
}
BENCHMARK(BM_FillProcessSectionAll)->Unit(benchmark::kMillisecond);

void BM_FillGlobalSection(benchmark::State& state) {
  SysStateSnapshot& s = *fixture().snapshot;
  for (auto _ : state) {
    s.fillGlobalSection();
    benchmark::DoNotOptimize(s.lines().size());
  }
}
BENCHMARK(BM_FillGlobalSection)->Unit(benchmark::kMicrosecond);

void BM_FillSemaphoreSection(benchmark::State& state) {
  SysStateSnapshot& s = *fixture().snapshot;
  for (auto _ : state) {
    s.fillSemaphoreSection();
    benchmark::DoNotOptimize(s.lines().size());
  }
}
BENCHMARK(BM_FillSemaphoreSection)->Unit(benchmark::kMicrosecond);

void BM_FillSharedMemorySection(benchmark::State& state) {
  SysStateSnapshot& s = *fixture().snapshot;
  for (auto _ : state) {
    s.fillSharedMemorySection();
    benchmark::DoNotOptimize(s.lines().size());
  }
}
BENCHMARK(BM_FillSharedMemorySection)->Unit(benchmark::kMicrosecond);

// The look-ups of every process's session id and program name.
void BM_LookUpsAll(benchmark::State& state) {
  SysStateSnapshot& s = *fixture().snapshot;
  for (auto _ : state) {
    ULONG sum = 0;
    for (ULONG pid = 2; pid < kProcesses + 2u; ++pid) sum += s.sessionIdOf(pid);
    for (ULONG h = 1; h <= kLibraries + kPrograms; ++h) sum += static_cast<ULONG>(s.moduleName(h).length());
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LookUpsAll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
