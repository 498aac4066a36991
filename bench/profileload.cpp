// The profile at its largest: a file of just under 1 MiB (the most that a
// profile may hold) of about 95,000 short keys in one section. Opening it
// (one read and parse of the whole file), reading its last key, and writing
// a key: read, change, and either a new file that gets the old one's owner,
// mode and attributes, flushed and renamed into place, or, for a profile
// with a second hard link, the new text written over the old in place.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/iprofile.h"

namespace {

struct LargeProfile {
  explicit LargeProfile(bool secondLink = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmsort-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    file = dir + "/kelmsort.ini";
    std::string text = "[kelmsort]\n";
    char line[32];
    for (int i = 0;; ++i) {
      const int n = std::snprintf(line, sizeof line, "k%06d=%02X\n", i, i & 0xFF);
      // A little room below the limit for the write of a longer value.
      if (text.size() + std::size_t(n) > 1024 * 1024 - 64) break;
      text.append(line, std::size_t(n));
      lastKey = std::string(line, 7);
    }
    std::ofstream(file, std::ios::binary) << text;
    if (secondLink) std::filesystem::create_hard_link(file, dir + "/saved.ini");
  }
  ~LargeProfile() { std::filesystem::remove_all(dir); }

  std::string dir, file, lastKey;
};

LargeProfile& largeProfile() {
  static LargeProfile profile;
  return profile;
}

void BM_OpenLargeProfile(benchmark::State& state) {
  const std::string& file = largeProfile().file;
  for (auto _ : state) {
    IProfile profile(file.c_str());
    benchmark::DoNotOptimize(&profile);
  }
}
BENCHMARK(BM_OpenLargeProfile)->Unit(benchmark::kMillisecond);

void BM_ReadLastKeyOfLargeProfile(benchmark::State& state) {
  IProfile profile(largeProfile().file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  const IString key(largeProfile().lastKey);
  for (auto _ : state) benchmark::DoNotOptimize(profile.elementWithKey(key));
}
BENCHMARK(BM_ReadLastKeyOfLargeProfile)->Unit(benchmark::kMillisecond);

void BM_WriteKeyOfLargeProfile(benchmark::State& state) {
  IProfile profile(largeProfile().file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  LONG value = 0;
  for (auto _ : state) profile.addOrReplaceElementWithKey("k000000", value++);
}
BENCHMARK(BM_WriteKeyOfLargeProfile)->Unit(benchmark::kMillisecond);

void BM_WriteKeyOfLargeLinkedProfileInPlace(benchmark::State& state) {
  static LargeProfile linked(true);
  IProfile profile(linked.file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  LONG value = 0;
  for (auto _ : state) profile.addOrReplaceElementWithKey("k000000", value++);
}
BENCHMARK(BM_WriteKeyOfLargeLinkedProfileInPlace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
