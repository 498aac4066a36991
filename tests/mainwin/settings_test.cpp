// The three read groups of the settings profile and the keys written back,
// on real profile files in a temporary current directory.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/iprofile.h"
#include "tests/mainwin/testdir.h"
#include "window/partlist_settings.h"

namespace {

// Stores raw key values in a profile, passes them through the read functions and compares the
// resulting groups; the last test goes the other way and checks the exact bytes written. The base
// fixture changes to a fresh directory before each test body, so the relative file name reaches a
// new file each time. The profile object is made on first use and then shared by the helpers and
// the test body, so keys stored earlier in a test stay until they are replaced or removed.
class Settings : public TempCurrentDir {
protected:
  // A profile holding the given keys in the program's section.
  IProfile& profile() {
    if (!profile_) {
      profile_ = std::make_unique<IProfile>("kelmsort.ini");
      profile_->setDefaultApplicationName("kelmsort");
    }
    return *profile_;
  }
  // Stores the six font keys but not "toolbar", which the font group needs as well, so a test that
  // expects this font to be applied must add that key itself.
  void storeFont(const char* face = "Courier", LONG size = 12) {
    profile().addOrReplaceElementWithKey("FontVector", LONG(2));
    profile().addOrReplaceElementWithKey("FontNonProp", LONG(0));
    profile().addOrReplaceElementWithKey("FontFace", IString(face));
    profile().addOrReplaceElementWithKey("FontSize", size);
    profile().addOrReplaceElementWithKey("FontBold", LONG(1));
    profile().addOrReplaceElementWithKey("FontItalic", LONG(0));
  }
  // Packs two integers as 8 bytes, low byte first, the form of "size" and "position": 300 is 0x12C
  // and becomes 2C 01 00 00. The cast to ULONG lets negative values shift as plain bit patterns,
  // so -300 becomes D4 FE FF FF.
  static IString pair(LONG a, LONG b) {
    std::string bytes;
    for (LONG v : {a, b})
      for (int i = 0; i < 4; ++i) bytes.push_back(char((ULONG(v) >> (8 * i)) & 0xFF));
    return IString(bytes);
  }

  std::unique_ptr<IProfile> profile_;
};

// Checks the fallback as a whole, font and toolbar command together, since one bad key discards
// the other stored values too.
void expectDefaultFont(const FontGroup& g) {
  EXPECT_EQ(g.font.face(), "Helv");
  EXPECT_EQ(g.font.pointSize(), 8u);
  EXPECT_FALSE(g.font.isBold());
  EXPECT_FALSE(g.font.isItalic());
  EXPECT_FALSE(g.font.isVectorOnly());
  EXPECT_FALSE(g.font.isNonPropOnly());
  EXPECT_EQ(g.toolbarCmd, 124);
}

TEST_F(Settings, FontGroupCompleteIsApplied) {
  storeFont("Courier", 12);
  profile().addOrReplaceElementWithKey("toolbar", LONG(126));
  // The font passed in differs from both the stored one and the "Helv" 8 default, so a face or
  // size left over from it would fail the checks.
  FontGroup g = readFontGroup(profile(), IFont("Start", 10));
  EXPECT_EQ(g.font.face(), "Courier");
  EXPECT_EQ(g.font.pointSize(), 12u);
  EXPECT_TRUE(g.font.isBold());  // any non-zero value means bold
  EXPECT_FALSE(g.font.isItalic());
  EXPECT_TRUE(g.font.isVectorOnly());
  EXPECT_FALSE(g.font.isNonPropOnly());
  EXPECT_EQ(g.toolbarCmd, 126);
}

TEST_F(Settings, FontGroupFallsBackWholeWhenAnyKeyIsMissingOrShort) {
  const char* keys[] = {"FontVector", "FontNonProp", "FontFace", "FontSize", "FontBold", "FontItalic", "toolbar"};
  for (const char* missing : keys) {
    // The object goes before its file, so that the next profile() call opens a new one and nothing
    // carries over from the previous round.
    profile_.reset();
    std::filesystem::remove("kelmsort.ini");
    storeFont();
    profile().addOrReplaceElementWithKey("toolbar", LONG(127));
    profile().removeElementWithKey(missing);
    SCOPED_TRACE(missing);
    expectDefaultFont(readFontGroup(profile(), IFont("Start", 10)));
  }
  // An integer shorter than 4 bytes counts as missing.
  storeFont();
  profile().addOrReplaceElementWithKey("toolbar", LONG(127));
  // The length is given because the value holds a zero byte; these two bytes would be the low half
  // of a 12.
  profile().addOrReplaceElementWithKey("FontSize", IString("\x0c\x00", 2));
  expectDefaultFont(readFontGroup(profile(), IFont("Start", 10)));
}

TEST_F(Settings, FontFaceEndsAtItsFirstZeroByte) {
  storeFont();
  // 12 bytes: seven of the face, the zero and four more that must not reach the font.
  profile().addOrReplaceElementWithKey("FontFace", IString("Courier\0junk", 12));
  profile().addOrReplaceElementWithKey("toolbar", LONG(124));
  EXPECT_EQ(readFontGroup(profile(), IFont()).font.face(), "Courier");
}

TEST_F(Settings, ToolbarReplayKeepsOnlyToolbarCommands) {
  for (LONG id = 121; id <= 128; ++id) EXPECT_EQ(toolbarCommandToReplay(id), id);
  // The last value has 124 in its low 16 bits, so it would show a command cut to 16 bits before
  // the range check.
  for (LONG id : {0, 120, 129, 133, 135, 145, -1, 0x10000 + 124}) EXPECT_EQ(toolbarCommandToReplay(id), 124) << id;
}

// The flag in the expected group is true only when both stored extents are 0; the size passed in
// then fills the rectangle, 10 + 640 = 650 and 20 + 480 = 500. In the extreme case x + width would
// pass the largest LONG, so the right edge stops at 0x7FFFFFFF.
TEST_F(Settings, WindowGroupReadsAndNormalisesTheRectangle) {
  const ISize current(640, 480);
  struct Case {
    const char* name;
    IString size, position;
    std::optional<WindowGroup> expected;
  };
  const Case cases[] = {
      {"plain", pair(300, 200), pair(10, 20), WindowGroup{IRectangle(10, 20, 310, 220), false}},
      {"zero size keeps the current size", pair(0, 0), pair(10, 20), WindowGroup{IRectangle(10, 20, 650, 500), true}},
      {"zero width alone is a size", pair(0, 200), pair(10, 20), WindowGroup{IRectangle(10, 20, 10, 220), false}},
      {"negative width runs from x + w to x", pair(-300, 200), pair(400, 20),
       WindowGroup{IRectangle(100, 20, 400, 220), false}},
      {"negative height too", pair(300, -200), pair(0, 0), WindowGroup{IRectangle(0, -200, 300, 0), false}},
      {"longer values count by their first 8 bytes", pair(300, 200) + "xyz", pair(1, 2) + IString("\0", 1),
       WindowGroup{IRectangle(1, 2, 301, 202), false}},
      {"a short size gives nothing", IString("\x2c\x01\x00\x00\xc8\x00\x00", 7), pair(1, 2), std::nullopt},
      {"a short position gives nothing", pair(300, 200), IString("\x01\x00", 2), std::nullopt},
      {"extreme values stay in range", pair(0x7FFFFFFF, 10), pair(0x7FFFFFF0, 0),
       WindowGroup{IRectangle(0x7FFFFFF0, 0, 0x7FFFFFFF, 10), false}},
  };
  for (const auto& c : cases) {
    profile().addOrReplaceElementWithKey("size", c.size);
    profile().addOrReplaceElementWithKey("position", c.position);
    EXPECT_EQ(readWindowGroup(profile(), current), c.expected) << c.name;
  }
  profile().removeElementWithKey("position");
  profile().addOrReplaceElementWithKey("size", pair(300, 200));
  EXPECT_EQ(readWindowGroup(profile(), current), std::nullopt) << "size without position";
  profile().removeElementWithKey("size");
  profile().addOrReplaceElementWithKey("position", pair(1, 2));
  EXPECT_EQ(readWindowGroup(profile(), current), std::nullopt) << "position without size";
}

// A minus sign wraps within 32 bits, so "-30" reads as 4294967296 - 30 = 4294967266, while two
// signs in a row leave no number and give 0.
TEST_F(Settings, SplitGroupReadsDecimalTextAsStrtoulDoes) {
  struct Case {
    const char* left;
    const char* right;
    ULONG expectedLeft, expectedRight;
  };
  const Case cases[] = {
      {"70", "30", 70, 30},
      {"0", "30", 0, 30},  // 0 sets nothing for that pane
      {"abc", "30", 0, 30},
      {"  42xyz", "+7", 42, 7},
      {"", "20", 0, 20},
      {"150", "20", 150, 20},  // bounded by the split canvas, not here
      // Beyond 32 bits the number reads as the largest value, not as what
      // is left of it modulo 2^32 (1 and 50 here).
      {"4294967296", "4294967297", 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"4294967346", "99999999999999999999999", 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"4294967295", "-4294967346", 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"-30", "\t+-5", 4294967266u, 0},
  };
  for (const auto& c : cases) {
    profile().addOrReplaceElementWithKey("splitprop_can1", IString(c.left));
    profile().addOrReplaceElementWithKey("splitprop_can2", IString(c.right));
    SplitGroup g = readSplitGroup(profile());
    EXPECT_EQ(g.left, c.expectedLeft) << c.left;
    EXPECT_EQ(g.right, c.expectedRight) << c.right;
  }
  // The left key still holds "-30" from the last row, so the 80 expected below shows that it is
  // ignored.
  profile().removeElementWithKey("splitprop_can2");
  SplitGroup g = readSplitGroup(profile());
  EXPECT_EQ(g.left, 80u) << "a missing key gives the defaults, also for the stored one";
  EXPECT_EQ(g.right, 20u);
}

// Numbers are stored as little-endian bytes but split percentages as decimal text, so 63 becomes
// the characters 36 33. The size comes from the rectangle's edges: 795 - (-5) = 800 (0x320) and
// 610 - 10 = 600 (0x258). Bold is written as 0x20, which the reader accepts like any other
// non-zero value.
TEST_F(Settings, WritesTheKeysInTheirOrderAndEncoding) {
  writeToolbarCommand(profile(), 124);
  writeLayoutKeys(profile(), 63, 37, IRectangle(-5, 10, 795, 610));
  IFont font("Courier", 12);
  font.setBold().setVectorOnly();
  writeFontKeys(profile(), font);
  EXPECT_EQ(readFile("kelmsort.ini"),
            "[kelmsort]\n"
            "toolbar=7C000000\n"
            "splitprop_can1=3633\n"
            "splitprop_can2=3337\n"
            "position=FBFFFFFF0A000000\n"
            "size=2003000058020000\n"
            "FontVector=02000000\n"
            "FontNonProp=00000000\n"
            "FontFace=436F7572696572\n"
            "FontSize=0C000000\n"
            "FontBold=20000000\n"
            "FontItalic=00000000\n");
  // What was written reads back.
  IProfile again("kelmsort.ini");
  // A second object on the same file, so the values come from what was stored there.
  again.setDefaultApplicationName("kelmsort");
  EXPECT_EQ(readWindowGroup(again, ISize()), (WindowGroup{IRectangle(-5, 10, 795, 610), false}));
  SplitGroup split = readSplitGroup(again);
  EXPECT_EQ(split.left, 63u);
  EXPECT_EQ(split.right, 37u);
}

}  // namespace
