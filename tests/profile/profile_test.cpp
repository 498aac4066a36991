// IProfile on real files in a temporary directory.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

#include "profilefixture.h"
#include "testusers.h"

namespace {

// Pins what a profile does with its file by writing through the object and comparing the raw text,
// or by planting text and reading it back. A profile is sections of key=value lines, where a value
// is the hex of its bytes and an integer is four bytes, lowest first. The tests set the default
// application name before they use keys without naming a section, since that name is the section
// such keys go to. Where a call must fail, they check the exception and also that the file, the
// directory or the object's keys are as before.
TEST_F(ProfileTest, MissingFileIsAnEmptyProfileAndIsNotCreatedByReading) {
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  EXPECT_FALSE(profile.containsKeyName("toolbar"));
  EXPECT_THROW(profile.integerWithKey("toolbar"), IException);
  EXPECT_THROW(profile.elementWithKey("FontFace"), IException);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheFile) {
  // The length is given because the text starts with a zero byte. The bytes include '=', '[', ']'
  // and a line break, which would break the file's syntax if they were not written as hex.
  const IString bytes(std::string("\0\x01\x7F\x80\xFF=[]\n", 9));
  {
    IProfile profile(file.c_str());
    profile.setDefaultApplicationName("kelmsort");
    profile.addOrReplaceElementWithKey("toolbar", 124);
    profile.addOrReplaceElementWithKey("negative", -2);
    profile.addOrReplaceElementWithKey("lowest", INT32_MIN);
    profile.addOrReplaceElementWithKey("bytes", bytes);
    profile.addOrReplaceElementWithKey("empty", IString());
    profile.addOrReplaceElementWithKey("splitprop_can1", "80");
    // Read back from the object before the file is read again.
    EXPECT_EQ(profile.integerWithKey("negative"), -2);
  }
  // A second object holds nothing from the first, so these values can come only from the file.
  IProfile again(file.c_str());
  again.setDefaultApplicationName("kelmsort");
  EXPECT_EQ(again.integerWithKey("toolbar"), 124);
  EXPECT_EQ(again.integerWithKey("negative"), -2);
  EXPECT_EQ(again.integerWithKey("lowest"), INT32_MIN);
  EXPECT_EQ(again.elementWithKey("bytes"), bytes);
  EXPECT_EQ(again.elementWithKey("bytes").length(), 9u);
  EXPECT_EQ(again.elementWithKey("empty"), IString());
  EXPECT_TRUE(again.containsKeyName("empty"));
  EXPECT_EQ(again.elementWithKey("splitprop_can1"), "80");
  // 124 is 0x7C, so the raw element is 7C 00 00 00: integers and byte strings share one stored
  // form.
  EXPECT_EQ(again.elementWithKey("toolbar"), IString(std::string("\x7C\0\0\0", 4)));
}

TEST_F(ProfileTest, FileTextIsExactAndKeepsTheOrderOfFirstInsertion) {
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("toolbar", 124);
  profile.addOrReplaceElementWithKey("FontFace", "Helv");
  profile.addOrReplaceElementWithKey("size", IString(std::string("\x20\x03\0\0\xFF\xFF\xFF\xFF", 8)));
  // The third argument names the section and overrides the default for this call only. "empty",
  // added later, still lands in [kelmsort], ahead of [second].
  profile.addOrReplaceElementWithKey("other", 1, "second");
  profile.addOrReplaceElementWithKey("toolbar", -1);  // replaced in its place
  profile.addOrReplaceElementWithKey("empty", IString());
  EXPECT_EQ(contents(),
            "[kelmsort]\n"
            "toolbar=FFFFFFFF\n"
            "FontFace=48656C76\n"
            "size=20030000FFFFFFFF\n"
            "empty=\n"
            "[second]\n"
            "other=01000000\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});

  // This is the section's only key, so the [second] line disappears with it.
  profile.removeElementWithKey("other", "second");
  profile.removeElementWithKey("FontFace");
  EXPECT_EQ(contents(),
            "[kelmsort]\n"
            "toolbar=FFFFFFFF\n"
            "size=20030000FFFFFFFF\n"
            "empty=\n");
}

TEST_F(ProfileTest, IntegersReadTheFirstFourBytesAndRefuseFewer) {
  // Lowest byte first, FEFFFFFF is 0xFFFFFFFE, which is -2. "five" gives 1 because its fifth byte,
  // 99, is ignored.
  writeFile("[kelmsort]\nthree=010203\nfour=FEFFFFFF\nfive=0100000099\nnone=\n");
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  EXPECT_THROW(profile.integerWithKey("three"), IException);
  EXPECT_THROW(profile.integerWithKey("none"), IException);
  EXPECT_EQ(profile.integerWithKey("four"), -2);
  EXPECT_EQ(profile.integerWithKey("five"), 1);
  // Three bytes are too few for an integer, but they remain readable as an element.
  EXPECT_EQ(profile.elementWithKey("three"), IString(std::string("\x01\x02\x03", 3)));
}

TEST_F(ProfileTest, HandWrittenFileIsReadWithLowerCaseHexAndCrLf) {
  // The '\r' must not count as part of a value, or 48656c76 would no longer be pure hex. Line ends
  // may differ within one file, and blank lines are allowed.
  writeFile("[kelmsort]\r\nFontFace=48656c76\r\n\r\n[b]\nk=00\n");
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  EXPECT_EQ(profile.elementWithKey("FontFace"), "Helv");
  EXPECT_EQ(profile.elementWithKey("k", "b"), IString(std::string(1, '\0')));
}

TEST_F(ProfileTest, CorruptFileIsRefusedNamingFileAndLineAndLeftUntouched) {
  struct Case {
    const char* text;
    const char* line;
  };
  // Lines count from 1, and for a repeated key or section the message gives the line of the
  // repeat, not of the first use.
  const Case cases[] = {
      {"[kelmsort]\ntoolbar=7C000000\ngarbage\n", "line 3"},
      {"toolbar=7C000000\n", "line 1"},
      {"[kelmsort]\ntoolbar=7C00000\n", "line 2"},       // odd number of digits
      {"[kelmsort]\ntoolbar=7G000000\n", "line 2"},      // not a digit
      {"[kelmsort\ntoolbar=7C000000\n", "line 1"},       // unclosed section
      {"[kelmsort]\na=00\na=01\n", "line 3"},            // repeated key
      {"[kelmsort]\na=00\n[kelmsort]\n", "line 3"},      // repeated section
      {"[kelmsort]\n=00\n", "line 2"},                   // empty key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile(c.text);
    try {
      // Only the constructor runs inside the try, so the parse error has to come from opening,
      // before any key is asked for.
      IProfile profile(file.c_str());
      ADD_FAILURE() << "a corrupt profile was opened";
    } catch (const IException& e) {
      std::string text = e.text().str();
      EXPECT_NE(text.find(file), std::string::npos) << text;
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
    EXPECT_EQ(contents(), c.text);
    EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});
  }
}

TEST_F(ProfileTest, WriteIntoAMissingDirectoryRaises) {
  // A plain file in place of the profile's directory: no temporary file can
  // be made there, for any user, root included.
  const std::string blocked = (dir / "notadir").string();
  std::ofstream(blocked) << "x";
  // Built outside the try: opening a path that cannot exist counts as a missing file, and only the
  // write raises.
  IProfile profile((blocked + "/kelmsort.ini").c_str());
  profile.setDefaultApplicationName("kelmsort");
  try {
    profile.addOrReplaceElementWithKey("toolbar", 125);
    ADD_FAILURE() << "the write succeeded";
  } catch (const IException& e) {
    EXPECT_NE(e.text().str().find("cannot be written"), std::string::npos) << e.text();
    EXPECT_NE(e.text().str().find(blocked), std::string::npos) << e.text();
  }
  // The value that could not be stored must not linger in the object either.
  EXPECT_FALSE(profile.containsKeyName("toolbar"));
}

TEST_F(ProfileTest, WriteThatFailsHalfwayLeavesTheEarlierFileWhole) {
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("toolbar", 124);
  const std::string before = contents();

  // A file size limit below the new contents makes the write of the
  // temporary file fail part of the way through, for root as well.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error
  // instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privilege. The present text
  // is 28 bytes, and 200 characters become 400 hex digits, so the new text of 438 bytes passes 64
  // midway.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool raised = false;
  try {
    profile.addOrReplaceElementWithKey("FontFace", IString(std::string(200, 'x')));
  } catch (const IException&) {
    // Noted rather than checked here, so that the limit and the signal handler are restored before
    // the checks below run.
    raised = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(raised);
  EXPECT_EQ(contents(), before);
  EXPECT_FALSE(profile.containsKeyName("FontFace"));
  EXPECT_EQ(entries(), std::vector<std::string>{"kelmsort.ini"});  // no temporary file left
  // The profile still works once the host lets it write.
  profile.addOrReplaceElementWithKey("FontSize", 8);
  // FontFace is absent: a later write does not carry along the value that failed.
  EXPECT_EQ(contents(), "[kelmsort]\ntoolbar=7C000000\nFontSize=08000000\n");
}

TEST_F(ProfileTest, ReadOnlyDirectoryRefusesTheWriteAndKeepsTheFile) {
  // Root writes into any directory: under root the profile's owner, an
  // ordinary user, writes it, in a directory of hers without write
  // permission.
  std::optional<TestUser> user;
  if (::geteuid() == 0) {
    user = testUser("kelmsort-test-alice");
    ASSERT_TRUE(user) << "the test user cannot be made";
    // Execute permission alone lets the user pass through to the folder below.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
  }
  const fs::path folder = dir / "readonly";
  fs::create_directory(folder);
  const std::string path = (folder / "kelmsort.ini").string();
  writeFileAt(path, "[kelmsort]\ntoolbar=7C000000\n");
  if (user) {
    ASSERT_EQ(::chown(folder.c_str(), user->uid, user->gid), 0);
    ASSERT_EQ(::chown(path.c_str(), user->uid, user->gid), 0);
  }
  // Taken away last, because an ordinary user could no longer create the profile in it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  std::function<void()> write = [path] {
    IProfile profile(path.c_str());
    profile.setDefaultApplicationName("kelmsort");
    try {
      profile.addOrReplaceElementWithKey("toolbar", 125);
    } catch (const IAccessError& e) {
      // Only the exception's text is returned to the test, so the prefix records that it was an
      // IAccessError.
      throw IException("refused: " + e.text());
    }
  };
  const std::string text = exceptionTextInChild(user ? asUser(*user, write) : write);
  // Without write permission an ordinary user could not delete the folder's contents afterwards.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(text.rfind("refused: ", 0), 0u) << text;
  EXPECT_NE(text.find(path + " cannot be written"), std::string::npos) << text;
  EXPECT_EQ(contentsOf(path), "[kelmsort]\ntoolbar=7C000000\n");
  EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "kelmsort.ini");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ProfileTest, NamesThatTheFormatCannotHoldAreRefused) {
  IProfile profile(file.c_str());
  EXPECT_THROW(profile.integerWithKey("toolbar"), IException);  // no section set
  for (const char* bad : {"a=b", "[a", "a]", "a\nb", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(profile.setDefaultApplicationName(bad), IInvalidParameter);
  }
  // With a valid section set, the refusals below can come only from the key.
  profile.setDefaultApplicationName("kelmsort");
  for (const char* bad : {"a=b", "[a", "a]", "a\rb", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(profile.addOrReplaceElementWithKey(bad, 1), IInvalidParameter);
  }
  // None of the refused calls may have created the file.
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(ProfileTest, KeepsPermissionsOfAnExistingFile) {
  writeFile("[kelmsort]\n");
  // 0640 differs from the 0600 of a private temporary file and from the 0644 that a umask of 022
  // gives, so a mode that was not carried over shows.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("toolbar", 124);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileTest, ProfileThatIsASymbolicLinkIsWrittenThroughTheLink) {
  const fs::path real = dir / "real.ini";
  // The target is relative to the link's own directory and does not exist yet, so the first write
  // has to create it through a dangling link.
  fs::create_symlink(real.filename(), file);
  IProfile profile(file.c_str());
  profile.setDefaultApplicationName("kelmsort");
  profile.addOrReplaceElementWithKey("toolbar", 124);
  // Renaming a new file onto the link's own path would have replaced the link with a plain file.
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(contents(), "[kelmsort]\ntoolbar=7C000000\n");
  // contents() follows the link, so the matching size shows that the text went into real.ini.
  EXPECT_EQ(fs::file_size(real), contents().size());
  profile.addOrReplaceElementWithKey("toolbar", 125);  // now the link's file exists
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(contents(), "[kelmsort]\ntoolbar=7D000000\n");
}

}  // namespace
