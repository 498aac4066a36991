// Damaged input from the host, in bulk: ELF files with bytes changed at
// random places and maps texts of random lines. Nothing may crash or hang
// (the sanitizer build checks every access), and what is read stays within
// the caps.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/os/elfreader.h"
#include "platform/os/mapsreader.h"

namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(HostileInput, DamagedElfFilesGiveWhatTheyCanAndNeverCrash) {
  // A small program of the tests as the sound original.
  const std::string original = fileText(PROCREAD_HELPER);
  ASSERT_GT(original.size(), 4096u);
  auto good = hostreading::readElfInfo(PROCREAD_HELPER);
  ASSERT_TRUE(good->valid);
  EXPECT_GE(good->loadSegments, 2u);
  EXPECT_FALSE(good->needed.empty());

  char templ[] = "/tmp/procread_elf_XXXXXX";
  ASSERT_TRUE(mkdtemp(templ));
  const fs::path dir = templ;
  std::mt19937 random(12345);
  // The headers and tables lie at the start and the end of the file: the
  // damage is put there, where it reaches the parser.
  const std::size_t head = std::min<std::size_t>(original.size(), 8192);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = original;
    int changes = 1 + static_cast<int>(random() % 16);
    for (int c = 0; c < changes; ++c) {
      std::size_t at = random() % 2 ? random() % head : damaged.size() - 1 - random() % head;
      damaged[at] = static_cast<char>(random());
    }
    if (round % 10 == 0) damaged.resize(random() % damaged.size());
    fs::path p = dir / ("f" + std::to_string(round));
    std::ofstream(p, std::ios::binary) << damaged;
    auto info = hostreading::readElfInfo(p);
    EXPECT_LE(info->needed.size(), hostreading::kMaxNeeded);
    for (const auto& n : info->needed) EXPECT_LE(n.size(), hostreading::kMaxElfName);
  }
  fs::remove_all(dir);
}

TEST(HostileInput, RandomMapsTextsKeepOnlyWellFormedLines) {
  std::mt19937 random(777);
  const std::string alphabet = "0123456789abcdef-: /rwxps\n(deleted)";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    std::size_t length = random() % 2000;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    for (const auto& f : hostreading::parseMaps(text)) {
      EXPECT_NE(f.id.ino, 0u);
      ASSERT_FALSE(f.path.empty());
      EXPECT_EQ(f.path.front(), '/');
      EXPECT_EQ(f.path.find('\n'), std::string::npos);
    }
  }
  // A line of the right form is taken, whatever follows it.
  auto files = hostreading::parseMaps("00400000-00452000 r-xp 00000000 08:02 173521      /usr/bin/x\nrubbish");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, "/usr/bin/x");
  EXPECT_TRUE(files[0].executable);
  EXPECT_EQ(files[0].id.ino, 173521u);
}

}  // namespace
