// What the profile finds on disk in place of its file: links of another
// user, FIFOs, devices, directories, files too large or without write
// permission. Each is refused at once with a message naming the file, and
// stays on disk as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "profilefixture.h"

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

// A link at `link` to `target`, owned by another user. Only root can give a
// link away; the caller skips the test otherwise.
void createOthersLink(const fs::path& target, const fs::path& link) {
  fs::create_symlink(target, link);
  ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0);
}

TEST_F(ProfileTest, LinkOfAnotherUserIsNotFollowedNorWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user (lchown) needs root";
  // The link's target lies in a directory that only the running user may
  // enter, as a root-only directory would for root.
  const fs::path privateDir = dir / "private";
  fs::create_directory(privateDir);
  fs::permissions(privateDir, fs::perms::owner_all);
  const fs::path existing = privateDir / "existing";
  const std::string existingText = "[kelmsort]\ntoolbar=7C000000\n";
  writeFileAt(existing, existingText);
  const fs::path missing = privateDir / "created";

  for (const fs::path& target : {existing, missing}) {
    SCOPED_TRACE(target.string());
    createOthersLink(target, file);
    std::string text = exceptionText([&] { IProfile profile(file.c_str()); });
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find("another user"), std::string::npos) << text;

    // A link planted after the profile was opened is refused on writing.
    fs::remove(file);
    IProfile profile(file.c_str());
    profile.setDefaultApplicationName("kelmsort");
    createOthersLink(target, file);
    text = exceptionText([&] { profile.addOrReplaceElementWithKey("toolbar", 125); });
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_THROW(profile.integerWithKey("toolbar"), IAccessError);

    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), target);
    EXPECT_EQ(contentsOf(existing), existingText);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(entries(), (std::vector<std::string>{"kelmsort.ini", "private"}));
    std::vector<std::string> inside;
    for (const auto& e : fs::directory_iterator(privateDir)) inside.push_back(e.path().filename().string());
    EXPECT_EQ(inside, std::vector<std::string>{"existing"});
    fs::remove(file);
  }
}

TEST_F(ProfileTest, LinkChainIsFollowedOnlyThroughTheUsersOwnLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user (lchown) needs root";
  // kelmsort.ini -> middle (the user's) -> real.ini, middle given away.
  const fs::path real = dir / "real.ini";
  writeFileAt(real, "[kelmsort]\n");
  createOthersLink("real.ini", dir / "middle");
  fs::create_symlink("middle", file);
  const std::string text = exceptionText([&] { IProfile profile(file.c_str()); });
  EXPECT_NE(text.find("another user"), std::string::npos) << text;
  EXPECT_EQ(contentsOf(real), "[kelmsort]\n");
}

TEST_F(ProfileTest, SpecialFilesAreRefusedAtOnceAndLeftAsTheyAre) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> stillThere;
    const char* kind;
  };
  const Case cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }, "FIFO"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path& p) { return fs::read_symlink(p) == "/dev/zero" && fs::is_character_file("/dev/zero"); },
       "character device"},
      {"directory", [](const fs::path& p) { fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)) && fs::is_empty(p); }, "directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An object opened before the file was replaced: reads and writes fail.
    IProfile earlier(file.c_str());
    earlier.setDefaultApplicationName("kelmsort");
    c.make(file);
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { IProfile profile(file.c_str()); },
             [&] { earlier.elementWithKey("toolbar"); },
             [&] { earlier.addOrReplaceElementWithKey("toolbar", 124); },
         }) {
      const std::string text = exceptionTextInChild(call);
      EXPECT_NE(text.find(file), std::string::npos) << text;
      EXPECT_NE(text.find(c.kind), std::string::npos) << text;
    }
    EXPECT_TRUE(c.stillThere(file));
    EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
    fs::remove(file);
  }
}

TEST_F(ProfileTest, FileAboveOneMebibyteIsRefusedAndOneAtTheLimitIsRead) {
  // A valid profile of exactly 1 MiB: one key whose value fills the rest.
  const std::string head = "[kelmsort]\nbig=";
  const std::string atLimit = head + std::string(1024 * 1024 - head.size() - 1, 'A') + "\n";
  ASSERT_EQ(atLimit.size(), 1024u * 1024u);
  writeFile(atLimit);
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  EXPECT_EQ(profile.elementWithKey("big").length(), (atLimit.size() - head.size() - 1) / 2);
  // A write that would take it above the limit fails and changes nothing.
  std::string text = exceptionText([&] { profile.addOrReplaceElementWithKey("toolbar", 124); });
  EXPECT_NE(text.find(file), std::string::npos) << text;
  EXPECT_TRUE(contents() == atLimit) << "the file changed";  // too large to print

  const std::string above = atLimit + "\n";
  writeFile(above);
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { IProfile again(file.c_str()); },
           [&] { profile.elementWithKey("big"); },
           [&] { profile.addOrReplaceElementWithKey("big", 1); },
       }) {
    text = exceptionText(call);
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find("1048577 bytes"), std::string::npos) << text;
  }
  EXPECT_TRUE(contents() == above) << "the file changed";
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
}

TEST_F(ProfileTest, FileWithoutWritePermissionIsReadButNotWritten) {
  // The permission bits decide for root as well.
  struct Case {
    const char* name;
    fs::perms perms;
    bool othersFile;
  };
  const Case cases[] = {
      {"0444", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
      {"0400", fs::perms::owner_read, false},
      {"another user's 0644", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read, true},
  };
  const std::string text = "[kelmsort]\ntoolbar=7C000000\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.othersFile && ::geteuid() != 0) {
      std::cout << "skipped " << c.name << ": giving a file to another user needs root\n";
      continue;
    }
    writeFile(text);
    fs::permissions(file, c.perms);
    if (c.othersFile) {
      ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    }
    IProfile profile(file.c_str());
    profile.setDefaultApplicationName("kelmsort");
    EXPECT_EQ(profile.integerWithKey("toolbar"), 124);
    try {
      profile.addOrReplaceElementWithKey("toolbar", 125);
      ADD_FAILURE() << "a file without write permission was written";
    } catch (const IAccessError& e) {
      EXPECT_NE(e.text().str().find(file), std::string::npos) << e.text();
      EXPECT_NE(e.text().str().find("no write permission"), std::string::npos) << e.text();
    }
    EXPECT_EQ(contents(), text);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, c.perms);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.othersFile ? kOtherUser : ::geteuid());
    EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
    fs::remove(file);
  }
}

}  // namespace
