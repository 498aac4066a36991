// How a write reaches the disk: a profile with a second name is written in
// place, a writer that is killed leaves nothing that piles up, a read never
// sees a file that is being rewritten, and every message names the profile
// by its full path.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "profilefixture.h"

namespace {

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(ProfileTest, ProfileWithASecondLinkIsWrittenInPlaceAndKeepsBothNames) {
  writeFile("[kelmsort]\ntoolbar=7C000000\n");
  const std::string other = (dir / "saved.ini").string();
  fs::create_hard_link(file, other);
  const ino_t inode = inodeOf(file);
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("FontFace", "Helv");
  profile.addOrReplaceElementWithKey("toolbar", 125);
  const std::string text = "[kelmsort]\ntoolbar=7D000000\nFontFace=48656C76\n";
  EXPECT_EQ(contents(), text);
  EXPECT_EQ(contentsOf(other), text);
  EXPECT_EQ(inodeOf(file), inode);
  EXPECT_EQ(fs::hard_link_count(file), 2u);
  // Shorter than before: the file is cut to the new length.
  profile.removeElementWithKey("FontFace");
  EXPECT_EQ(contentsOf(other), "[kelmsort]\ntoolbar=7D000000\n");

  // A write that the file-size limit does not allow leaves both names with
  // the text they had.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string failure =
      exceptionText([&] { profile.addOrReplaceElementWithKey("FontFace", IString(std::string(100, 'x'))); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(failure.find(file + " cannot be written"), std::string::npos) << failure;
  EXPECT_EQ(contentsOf(other), "[kelmsort]\ntoolbar=7D000000\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"kelmsort.ini", "saved.ini"}));
}

TEST_F(ProfileTest, WritersKilledMidWriteLeaveNothingOpenAndNothingThatPilesUp) {
  // A private profile, written under umask 0 by a writer that is killed at
  // a random moment, again and again.
  writeFile("[kelmsort]\ntoolbar=7C000000\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  std::mt19937 random(12345);
  for (int kill = 0; kill < 120; ++kill) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::umask(0);
      try {
        IProfile profile(file.c_str());
        profile.setDefaultApplicationName("kelmsort");
        for (LONG i = 0;; ++i) profile.addOrReplaceElementWithKey("count", i);
      } catch (const IException&) {
      }
      ::_exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
  }
  // Whatever a killed writer left is no more open than the profile.
  for (const std::string& name : entries()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::symlink_status(dir / name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
  // The next write removes it, and the profile is whole.
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("toolbar", 125);
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
  EXPECT_EQ(profile.integerWithKey("toolbar"), 125);
  EXPECT_TRUE(profile.containsKeyName("count"));
}

TEST_F(ProfileTest, NextWriteRemovesOnlyWhatAKilledWriterOfThisUserLeft) {
  writeFile("[kelmsort]\n");
  struct Leftover {
    const char* name;
    bool removed;
  };
  const Leftover leftovers[] = {
      {".kelmsort.ini.tmp4711-12345", true},   // its writer is gone
      {".kelmsort.ini.tmp4712-67890", false},  // its writer still holds it
      {".kelmsort.ini.tmp4713-13579", false},  // another user's (when root can give it away)
      {".saved.ini.tmp4714-24680", false},     // another file's
  };
  for (const Leftover& l : leftovers) writeFileAt(dir / l.name, "[kelmsort]\n");
  const int held = ::open((dir / leftovers[1].name).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const bool othersFile = ::geteuid() == 0 && ::chown((dir / leftovers[2].name).c_str(), 65534, 65534) == 0;

  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("toolbar", 124);
  ::close(held);
  for (const Leftover& l : leftovers) {
    SCOPED_TRACE(l.name);
    if (&l == &leftovers[2] && !othersFile) continue;
    EXPECT_EQ(fs::exists(dir / l.name), !l.removed);
  }
}

TEST_F(ProfileTest, ReadWaitsWhileAWriterRewritesTheFileInPlace) {
  // Another writer that holds the lock has written half of the new text.
  writeFile("[kelmsort]\ntoolbar=7C000000\n");
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  const int writer = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  const std::string text = "[kelmsort]\ntoolbar=7D000000\nFontFace=48656C76\n";
  ASSERT_EQ(::pwrite(writer, text.data(), 20, 0), 20);
  std::thread finish([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::pwrite(writer, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::flock(writer, LOCK_UN);
  });
  std::string read;
  const std::string failure = exceptionText([&] { read = profile.elementWithKey("FontFace").str(); });
  finish.join();
  ::close(writer);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(read, "Helv");
}

TEST_F(ProfileTest, MessagesNameTheProfileByItsFullPathInPrintableText) {
  // The program opens "kelmsort.ini" in its working directory, which a
  // user who started it from a launcher may not know. A folder's name may
  // hold any byte but '/': the message shows what is not printable as \xNN.
  struct Case {
    const char* name;
    std::string folder;  // below the test's directory
    std::string shown;
    const char* text;
    fs::perms perms;
    bool write;
  };
  const fs::perms readWrite = fs::perms::owner_read | fs::perms::owner_write;
  const Case cases[] = {
      {"a file that cannot be parsed", "plain", "plain", "[kelmsort]\nbroken\n", readWrite, false},
      {"a file without write permission", "Zoë", "Zoë", "[kelmsort]\n", fs::perms::owner_read, true},
      {"a folder named with control bytes and broken UTF-8", "a\nb\x1B[31m\xC3(\x7F", "a\\x0Ab\\x1B[31m\\xC3(\\x7F",
       "[kelmsort]\nbroken\n", readWrite, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / c.folder;
    fs::create_directory(folder);
    writeFileAt(folder / "kelmsort.ini", c.text);
    fs::permissions(folder / "kelmsort.ini", c.perms);
    const bool write = c.write;
    const std::string text = exceptionTextInChild([folder, write] {
      if (::chdir(folder.c_str()) != 0) throw IException("no folder");
      IProfile profile("kelmsort.ini");
      profile.setDefaultApplicationName("kelmsort");
      if (write) profile.addOrReplaceElementWithKey("toolbar", 124);
    });
    const std::string shown = (dir / c.shown / "kelmsort.ini").string();
    EXPECT_EQ(text.rfind("The profile file " + shown + " cannot be ", 0), 0u) << text;
  }
}

}  // namespace
