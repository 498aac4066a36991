// A profile on a shared machine, written by real users: its owner, a member
// of its group, a user whom an ACL lets in, and root. A write keeps what the
// owner set up, and the new text is never open to anyone the old one was
// not.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>

#include "profilefixture.h"
#include "testusers.h"

namespace {

constexpr const char* kStaff = "kelmsort-test-staff";

class SharedProfileTest : public ProfileTest {
protected:
  void SetUp() override {
    ProfileTest::SetUp();
    std::optional<TestUser> a = testUser("kelmsort-test-alice", {kStaff});
    std::optional<TestUser> b = testUser("kelmsort-test-bob", {kStaff});
    if (!a || !b) GTEST_SKIP() << "making and becoming other users needs root";
    alice = *a;
    bob = *b;
    staff = *testGroup(kStaff);
    // The users reach the folders below the test's own.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    shared = dir / "shared";
    fs::create_directory(shared);
    sharedFile = (shared / "kelmsort.ini").string();
  }

  // Makes the folder and the profile in it as their owners would.
  void setUp(uid_t dirOwner, gid_t dirGroup, mode_t dirMode, gid_t fileGroup, mode_t fileMode) {
    ASSERT_EQ(::chown(shared.c_str(), dirOwner, dirGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), dirMode), 0);
    writeFileAt(sharedFile, "[kelmsort]\ntoolbar=7C000000\n");
    ASSERT_EQ(::chown(sharedFile.c_str(), alice.uid, fileGroup), 0);
    ASSERT_EQ(::chmod(sharedFile.c_str(), fileMode), 0);
  }

  // The text of the IException that the write raises as that user ("" for
  // none); root writes as itself.
  std::string writeAs(const TestUser* user, const char* key, LONG value) const {
    const std::string path = sharedFile;
    std::function<void()> write = [path, key, value] {
      IProfile profile(path.c_str());
      profile.setDefaultApplicationName("kelmsort");
      profile.addOrReplaceElementWithKey(key, value);
    };
    return exceptionTextInChild(user ? asUser(*user, write) : write);
  }

  std::vector<std::string> sharedEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(shared)) names.push_back(e.path().filename().string());
    return names;
  }

  TestUser alice, bob;
  gid_t staff = 0;
  fs::path shared;
  std::string sharedFile;
};

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

TEST_F(SharedProfileTest, WriteKeepsOwnerGroupModeAclAndAttributes) {
  enum Writer { kAlice, kBob, kRoot };
  struct Case {
    const char* name;
    Writer writer;
    bool sharedDir;  // the folder is root's and staff's, 0770 (1777 when sticky)
    bool sticky;
    bool staffFile;  // the profile's group is staff, else alice's own
    mode_t fileMode;
    const char* acl;         // setfacl -m on the profile
    const char* defaultAcl;  // setfacl -d -m on the folder
    bool userAttribute;
  };
  const Case cases[] = {
      {"a member of the file's group, in a group-writable folder", kBob, true, false, true, 0660, nullptr, nullptr,
       false},
      {"root, in a sticky folder", kRoot, true, true, false, 0666, nullptr, nullptr, false},
      {"the owner, with a named user in the ACL", kAlice, false, false, false, 0600, "u:kelmsort-test-bob:rw",
       nullptr, false},
      {"a user whom only the ACL lets write", kBob, false, false, false, 0600, "u:kelmsort-test-bob:rw", nullptr,
       false},
      // Root writes what the bits of its class allow: here those of others.
      {"root, with an ACL and a user attribute", kRoot, false, false, true, 0646, "u:kelmsort-test-bob:r", nullptr,
       true},
      {"the owner, in another group of hers", kAlice, false, false, true, 0640, nullptr, nullptr, true},
      {"the owner, in a folder whose default ACL the file does not have", kAlice, false, false, false, 0600, nullptr,
       "u:kelmsort-test-bob:rw", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUp(c.sharedDir ? 0 : alice.uid, c.sharedDir ? staff : alice.gid,
          c.sticky ? 01777 : c.sharedDir ? 0770 : 0755, c.staffFile ? staff : alice.gid, c.fileMode);
    if (c.defaultAcl) run(std::string("setfacl -d -m ") + c.defaultAcl + " " + shared.string());
    if (c.acl) run(std::string("setfacl -m ") + c.acl + " " + sharedFile);
    if (c.userAttribute) {
      ASSERT_EQ(::setxattr(sharedFile.c_str(), "user.note", "kept", 4, 0), 0);
    }
    const FileSetup before = setupOf(sharedFile);

    const TestUser* writer = c.writer == kAlice ? &alice : c.writer == kBob ? &bob : nullptr;
    EXPECT_EQ(writeAs(writer, "FontSize", 8), "");
    EXPECT_EQ(setupOf(sharedFile), before);
    EXPECT_EQ(sharedEntries(), std::vector<std::string>{"kelmsort.ini"});
    // The owner goes on using and managing her profile.
    EXPECT_EQ(writeAs(&alice, "toolbar", 125), "");
    EXPECT_EQ(setupOf(sharedFile), before);
    EXPECT_EQ(contentsOf(sharedFile), "[kelmsort]\ntoolbar=7D000000\nFontSize=08000000\n");
    EXPECT_EQ(exceptionTextInChild(asUser(alice, [this] {
                if (::unlink(sharedFile.c_str()) != 0) throw IAccessError(std::strerror(errno));
              })),
              "");
    if (c.defaultAcl) run("setfacl -k " + shared.string());
  }
}

TEST_F(SharedProfileTest, ProfileThatTheUserMayNotWriteIsRefusedForHimAlone) {
  // Bob is in staff: the group's bits let him read and not write, and an
  // ACL entry of his own takes the group's place for him.
  struct Case {
    const char* name;
    mode_t mode;
    const char* acl;
  };
  const Case cases[] = {
      {"group read-only", 0640, nullptr},
      {"an ACL entry that lets him read only", 0660, "u:kelmsort-test-bob:r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUp(alice.uid, staff, 0775, staff, c.mode);
    if (c.acl) run(std::string("setfacl -m ") + c.acl + " " + sharedFile);
    const FileSetup before = setupOf(sharedFile);
    const std::string text = writeAs(&bob, "toolbar", 125);
    EXPECT_NE(text.find(sharedFile + " cannot be written"), std::string::npos) << text;
    EXPECT_NE(text.find("no write permission"), std::string::npos) << text;
    EXPECT_EQ(contentsOf(sharedFile), "[kelmsort]\ntoolbar=7C000000\n");
    EXPECT_EQ(setupOf(sharedFile), before);
    EXPECT_EQ(writeAs(&alice, "toolbar", 126), "");
  }
}

TEST_F(SharedProfileTest, AnotherUserNeverOpensTheNewTextOfAPrivateProfile) {
  // Alice writes her 0600 profile again and again under umask 0, while bob
  // watches her folder and opens every file that appears in it.
  setUp(alice.uid, alice.gid, 0755, alice.gid, 0600);
  constexpr int kWrites = 300;
  int ready[2], stop[2], result[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::pipe(result), 0);
  const pid_t watcher = ::fork();
  ASSERT_GE(watcher, 0);
  if (watcher == 0) {
    ::close(stop[1]);
    asUser(bob, [&] {
      const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (watch < 0 || ::inotify_add_watch(watch, shared.c_str(), IN_CREATE | IN_MOVED_TO) < 0) ::_exit(4);
      int opened = 0;
      ssize_t ignored = ::write(ready[1], "r", 1);
      pollfd fds[2] = {{watch, POLLIN, 0}, {stop[0], POLLIN, 0}};
      while (::poll(fds, 2, 10000) > 0 && !(fds[1].revents & (POLLIN | POLLHUP))) {
        alignas(inotify_event) char buffer[8192];
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
          if (event->len == 0) continue;
          const int fd = ::open((shared / event->name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) {
            ++opened;
            ::close(fd);
          }
        }
      }
      ignored = ::write(result[1], &opened, sizeof opened);
      (void)ignored;
    })();
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(result[1]);
  ::close(stop[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the watcher did not start";

  const std::string path = sharedFile;
  const std::string text = exceptionTextInChild(asUser(alice, [path] {
    ::umask(0);
    IProfile profile(path.c_str());
    profile.setDefaultApplicationName("kelmsort");
    for (int i = 0; i < kWrites; ++i) profile.addOrReplaceElementWithKey("secret", i);
  }), 60);
  ::close(stop[1]);
  int opened = -1;
  EXPECT_EQ(::read(result[0], &opened, sizeof opened), static_cast<ssize_t>(sizeof opened));
  int status = 0;
  ::waitpid(watcher, &status, 0);
  ::close(ready[0]);
  ::close(result[0]);

  EXPECT_EQ(text, "");
  EXPECT_EQ(opened, 0) << "bob opened a file of alice's new text " << opened << " times in " << kWrites
                       << " writes";
  EXPECT_EQ(setupOf(sharedFile).mode, 0600u);
  EXPECT_EQ(sharedEntries(), std::vector<std::string>{"kelmsort.ini"});
}

}  // namespace
