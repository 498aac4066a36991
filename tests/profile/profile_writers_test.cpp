// Several writers of one profile file, and hand edits between the writes:
// every key that any of them wrote stays, and so does every byte that the
// write did not have to change.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "profilefixture.h"

namespace {

IString integerBytes(LONG value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((ULONG(value) >> (8 * i)) & 0xFF);
  return IString(bytes);
}

TEST_F(ProfileTest, TwoObjectsOnOneFileKeepEachOthersKeys) {
  // Two instances of the program in one directory: the second stores the
  // font while the first runs, then the first stores its layout on Close.
  IProfile first(file.c_str());
  first.setDefaultApplicationName("kelmsort");
  first.addOrReplaceElementWithKey("toolbar", 124);
  IProfile second(file.c_str());
  second.setDefaultApplicationName("kelmsort");
  for (const char* key : {"FontVector", "FontNonProp", "FontSize", "FontBold", "FontItalic"}) {
    second.addOrReplaceElementWithKey(key, 1);
  }
  second.addOrReplaceElementWithKey("FontFace", "Helv");
  first.addOrReplaceElementWithKey("splitprop_can1", "70");
  second.addOrReplaceElementWithKey("toolbar", 126);
  first.addOrReplaceElementWithKey("splitprop_can2", "30");

  EXPECT_EQ(contents(),
            "[kelmsort]\n"
            "toolbar=7E000000\n"
            "FontVector=01000000\n"
            "FontNonProp=01000000\n"
            "FontSize=01000000\n"
            "FontBold=01000000\n"
            "FontItalic=01000000\n"
            "FontFace=48656C76\n"
            "splitprop_can1=3730\n"
            "splitprop_can2=3330\n");
  // Each object reads what the other wrote.
  EXPECT_EQ(first.elementWithKey("FontFace"), "Helv");
  EXPECT_EQ(first.integerWithKey("toolbar"), 126);
  EXPECT_EQ(second.elementWithKey("splitprop_can2"), "30");
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
}

TEST_F(ProfileTest, HandEditBetweenWritesIsKeptByteForByte) {
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("toolbar", 124);
  // Edited by hand while the program runs: line ends, blank lines, lower
  // case digits, a key and a section of its own, and no last line break.
  const std::string edited =
      "\r\n[kelmsort]\r\ntoolbar=7c000000\r\nmine=6f6b\r\n\r\n[other]\nx=00";
  writeFile(edited);
  EXPECT_EQ(profile.elementWithKey("mine"), "ok");
  EXPECT_EQ(profile.integerWithKey("toolbar"), 124);

  profile.addOrReplaceElementWithKey("toolbar", 125);        // replaced in its line
  profile.addOrReplaceElementWithKey("FontSize", 8);         // after the section's last key
  profile.addOrReplaceElementWithKey("y", 1, "other");       // after a last line without a break
  profile.addOrReplaceElementWithKey("z", IString(), "new");  // a new section at the end
  EXPECT_EQ(contents(),
            "\r\n[kelmsort]\r\ntoolbar=7D000000\r\nmine=6f6b\r\nFontSize=08000000\r\n\r\n"
            "[other]\nx=00\ny=01000000\n[new]\nz=\n");

  profile.removeElementWithKey("z", "new");  // the section goes with its last key
  profile.removeElementWithKey("mine");
  EXPECT_EQ(contents(),
            "\r\n[kelmsort]\r\ntoolbar=7D000000\r\nFontSize=08000000\r\n\r\n[other]\nx=00\ny=01000000\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
}

TEST_F(ProfileTest, HandEditThatBreaksTheFileStopsReadsAndWritesAndIsKept) {
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("toolbar", 124);
  const std::string broken = "[kelmsort]\ntoolbar=7C000000\nhalf a line\n";
  writeFile(broken);
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { profile.integerWithKey("toolbar"); },
           [&] { profile.addOrReplaceElementWithKey("toolbar", 125); },
           [&] { profile.removeElementWithKey("toolbar"); },
       }) {
    const std::string text = exceptionText(call);
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find("line 3"), std::string::npos) << text;
  }
  EXPECT_EQ(contents(), broken);
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
}

TEST_F(ProfileTest, TwoProcessesWritingInALoopLoseNoKey) {
  // Each process adds keys of its own and replaces a key that both write,
  // so that their writes overlap all the time.
  constexpr int kWrites = 60;
  std::vector<pid_t> children;
  for (const char* name : {"a", "b"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        IProfile profile(file.c_str());
        profile.setDefaultApplicationName("kelmsort");
        for (int i = 0; i < kWrites; ++i) {
          profile.addOrReplaceElementWithKey(IString(name) + IString(static_cast<ULONG>(i)), i);
          profile.addOrReplaceElementWithKey("shared", IString(name));
        }
      } catch (const IException& e) {
        std::fprintf(stderr, "writer %s: %s\n", name, e.text().c_str());
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }

  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  for (const char* name : {"a", "b"}) {
    for (int i = 0; i < kWrites; ++i) {
      const IString key = IString(name) + IString(static_cast<ULONG>(i));
      ASSERT_TRUE(profile.containsKeyName(key)) << key << " is lost";
      EXPECT_EQ(profile.elementWithKey(key), integerBytes(i)) << key;
    }
  }
  EXPECT_EQ(profile.numberOfKeys(), ULONG(2 * kWrites + 1));
  const IString shared = profile.elementWithKey("shared");
  EXPECT_TRUE(shared == "a" || shared == "b") << shared;
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
}

TEST_F(ProfileTest, WriteWaitsForTheLockOfAnotherWriterAndGivesUpOnOneHeldForLong) {
  writeFile("[kelmsort]\n");
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  // Another program's lock: a descriptor of its own, as another process
  // has. The write waits while it is held and goes on once it is released.
  const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::atomic<bool> writtenWhileLocked{false};
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writtenWhileLocked = contents() != "[kelmsort]\n";
    ::flock(other, LOCK_UN);
  });
  profile.addOrReplaceElementWithKey("toolbar", 124);
  holder.join();
  EXPECT_FALSE(writtenWhileLocked) << "the write did not wait for the lock";
  EXPECT_EQ(contents(), "[kelmsort]\ntoolbar=7C000000\n");
  ::close(other);

  // A lock that is never released fails the write after a while, without
  // a change to the file.
  const int holding = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holding, 0);
  ASSERT_EQ(::flock(holding, LOCK_SH), 0);
  const std::string text = exceptionText([&] { profile.addOrReplaceElementWithKey("toolbar", 125); });
  ::close(holding);
  EXPECT_NE(text.find(file), std::string::npos) << text;
  EXPECT_NE(text.find("locked"), std::string::npos) << text;
  EXPECT_EQ(contents(), "[kelmsort]\ntoolbar=7C000000\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
}

}  // namespace
