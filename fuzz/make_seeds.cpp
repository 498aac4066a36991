// Writes a seed corpus of valid readings, laid out by the reading builder,
// into the folder named by the first argument.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/readingbuilder/readingbuilder.h"

using namespace readingbuilder;

namespace {
// Builds four readings in memory, from one with nothing added to one of 38 processes, and saves
// each as raw bytes for the snapshot fuzzer to start from. Each has its own builder, so nothing
// added for one turns up in another. The folder must already exist, since opening the stream
// creates only the file.
void write(const std::string& folder, const std::string& name, const std::vector<unsigned char>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];

  write(folder, "empty", ReadingBuilder().build());
  write(folder, "null-sections", ReadingBuilder().noGlobal().nullProcesses().build());

  ReadingBuilder small;
  // The handles used here (module 1, libraries 2 and 3, semaphore 1, shared memory 1) all match
  // records added below, so look-ups succeed.
  small.process({.pid = 2, .ppid = 1, .module = 1, .threads = {{.tid = 1, .systemTime = 3725, .state = 5}},
                 .sem16 = {1}, .libraries = {2, 3}, .sharedMem = {1}, .type = 4, .sessionId = 2});
  small.process({.pid = 3, .ppid = 2, .module = 1});
  small.module({.handle = 1, .name = "/bin/sh", .imports = {2}, .objectCount = 4});
  small.module({.handle = 2, .name = "/lib/libc.so.6", .objectCount = 5});
  small.module({.handle = 3, .name = "/lib/libm.so.6", .imports = {2}});
  small.semaphore({.refCount = 1, .procCount = 1, .index = 1, .name = "/dev/shm/sem.a"});
  small.sharedMem({.handle = 1, .selector = 7, .refCount = 1, .name = "/dev/shm/x"});
  write(folder, "small", small.build());

  ReadingBuilder wide;
  for (USHORT pid = 2; pid < 40; ++pid) {
    // Dividing by 3 gives a branching tree: PID 39 is below 13, 13 below 4, 4 below 1, which has
    // no record.
    Process p{.pid = pid, .ppid = static_cast<USHORT>(pid / 3), .module = static_cast<USHORT>(1 + pid % 5)};
    // PIDs divisible by 4 get no thread.
    for (USHORT t = 0; t < pid % 4; ++t) p.threads.push_back({.tid = static_cast<USHORT>(pid * 10 + t)});
    for (USHORT l = 1; l <= pid % 6; ++l) p.libraries.push_back(l);
    wide.process(p);
  }
  // Modules 1 and 2 import themselves and each other, so the imports form cycles; no process
  // refers to 0 or 6.
  for (USHORT h = 0; h <= 6; ++h) wide.module({.handle = h, .name = "/lib/m" + std::to_string(h), .imports = {1, 2}});
  for (USHORT i = 1; i <= 3; ++i) wide.semaphore({.refCount = i, .index = i, .name = "sem" + std::to_string(i)});
  for (USHORT i = 1; i <= 3; ++i) wide.sharedMem({.handle = i, .selector = i, .name = "shm" + std::to_string(i)});
  write(folder, "wide", wide.build());
  return 0;
}
