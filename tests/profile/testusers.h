#pragma once
// Real users for the tests of a profile that several users share. When the
// suite runs as root they are made on first use (names beginning with
// "kelmsort-test-") and reused after; a call runs as one of them in a child
// process. Without root none can be made, and the tests that need them skip.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The tool by its full path where it is there, as root's PATH may lack the
// folder of the system's administration tools.
inline std::string adminTool(const std::string& name) {
  const std::string path = "/usr/sbin/" + name;
  return ::access(path.c_str(), X_OK) == 0 ? path : name;
}

struct TestUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;  // the user's own group, of the same name
  std::vector<gid_t> groups;  // the supplementary groups it runs with
};

// The group of that name, made when it is missing; nullopt when it cannot
// be made. Several test processes may ask at once: whichever makes it, the
// others find it.
inline std::optional<gid_t> testGroup(const std::string& name) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (const group* g = ::getgrnam(name.c_str())) return g->gr_gid;
    if (::geteuid() != 0) return std::nullopt;
    if (std::system((adminTool("groupadd") + " -f " + name + " >/dev/null 2>&1").c_str()) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return std::nullopt;
}

// The user of that name with a group of its own, made when it is missing,
// running in the given supplementary groups as well; nullopt without root.
inline std::optional<TestUser> testUser(const std::string& name, const std::vector<std::string>& groups = {}) {
  if (::geteuid() != 0) return std::nullopt;
  TestUser user{name, 0, 0, {}};
  for (const std::string& g : groups) {
    const std::optional<gid_t> gid = testGroup(g);
    if (!gid) return std::nullopt;
    user.groups.push_back(*gid);
  }
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (const passwd* p = ::getpwnam(name.c_str())) {
      user.uid = p->pw_uid;
      user.gid = p->pw_gid;
      user.groups.push_back(p->pw_gid);
      return user;
    }
    const std::string command =
        adminTool("useradd") + " -M -U -d /nonexistent -s /usr/sbin/nologin " + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return std::nullopt;
}

// The call, run as the user: in the child process that runs it (see
// exceptionTextInChild), it first takes the user's ids and groups for good.
inline std::function<void()> asUser(const TestUser& user, std::function<void()> call) {
  return [user, call = std::move(call)] {
    if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
        ::setresuid(user.uid, user.uid, user.uid) != 0) {
      std::perror("becoming the test user");
      ::_exit(3);
    }
    call();
  };
}

// Everything that an owner sets up on a file besides its text, to compare
// before and after a write: owner, group, mode, the number of links and the
// extended attributes (ACLs among them) with their values.
struct FileSetup {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::map<std::string, std::string> attributes;
  bool operator==(const FileSetup&) const = default;
};

inline FileSetup setupOf(const std::string& path) {
  FileSetup setup;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return setup;
  setup = FileSetup{st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink, {}};
  char names[4096];
  const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t start = 0; start < size;) {
    const std::string name(names + start);
    start += static_cast<ssize_t>(name.size()) + 1;
    char value[4096];
    const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
    setup.attributes[name] = length < 0 ? "(unreadable)" : std::string(value, static_cast<std::size_t>(length));
  }
  return setup;
}

inline std::ostream& operator<<(std::ostream& out, const FileSetup& s) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(s.mode));
  out << "uid " << s.uid << " gid " << s.gid << " mode " << mode << " links " << s.links << " attributes {";
  for (const auto& [name, value] : s.attributes) out << ' ' << name << '(' << value.size() << " bytes)";
  return out << " }";
}
