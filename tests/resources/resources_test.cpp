// The program's compiled-in resources, through IResourceLibrary.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/iresource.h"

namespace {

// Every test that needs the program's resources gets them through here, so the tests can run alone
// or in any order. Since install() refuses an id already held, the repeated call also shows that
// installing again is harmless.
const IResourceLibrary& library() {
  installProgramResources();
  installProgramResources();  // a second call installs nothing twice
  return IResourceLibrary::program();
}

TEST(ProgramResources, EveryStringTheProgramUsesHasItsExactText) {
  struct Case {
    ULONG id;
    const char* text;
  };
  // Several ids come in pairs 1000 apart, a short label and its longer description: 133 is "Kill"
  // and 1133 "Kills the selected process."
  const Case cases[] = {
      {1, "OK"},
      {2, "Cancel"},
      {1000, "Torvane Ostrelle 1998"},
      {129, "Fonts"},
      {133, "Kill"},
      {135, "Refresh"},
      {138, "Show application"},
      {142, "Collapse"},
      {143, "Expand"},
      {145, "About..."},
      {1129, "Change the container fonts."},
      {1133, "Kills the selected process."},
      {1135, "Queries the latest process state."},
      {1138, "Show the application in the foreground."},
      {1142, "Collapse the prcess tree."},
      {1143, "Expand the process tree."},
      {1145, "Info about the author."},
      {1004, "PID"},
      {1005, "PPID"},
      {1009, "Process Details"},
      {1015, "Torvane's Toolbar"},
      {130, "Select a font...."},
      {136, "The process selected before the refresh doesn't exist anymore."},
      {137, "A message for you ..."},
      {2000, "About torvane"},
      {2007, "you may look for QZ7 by the same author and"},
      {2008, "register QZ7.EXE - the ultimate search/replace"},
      {2009, "utility for the best OS on earth: OS/2 :-)"},
      {3001, "kelmsort"},
  };
  // Expectations rather than assertions, so one run reports every text that differs, with its id.
  for (const Case& c : cases) {
    EXPECT_EQ(library().loadString(c.id), c.text) << "string " << c.id;
  }
}

TEST(ProgramResources, AboutBoxLinesOfOurOwnExistAndNameNoPerson) {
  for (ULONG id : {2004u, 2005u, 2006u, 2011u}) {
    IString text = library().loadString(id);
    EXPECT_FALSE(text.empty()) << "string " << id;
    EXPECT_EQ(text.str().find('@'), std::string::npos) << "string " << id << " holds an e-mail address";
  }
  EXPECT_NE(library().loadString(2004).str().find("kelmsort"), std::string::npos);
}

TEST(ProgramResources, MissingIdsRaiseNamingTheId) {
  for (ULONG id : {0u, 3u, 2010u, 4000u}) {
    try {
      library().loadString(id);
      // Reached only when loadString() returns; the loop then goes on to the next id.
      ADD_FAILURE() << "string " << id << " exists";
    } catch (const IException& e) {
      EXPECT_NE(e.text().str().find(std::to_string(id)), std::string::npos) << e.text();
    }
  }
  // Strings, icons and menus have separate id spaces: 133 exists as a string, and 101 is an item
  // inside menu 1000, not a menu.
  EXPECT_THROW(library().loadIcon(133), IException);  // a string id, not an icon
  EXPECT_THROW(library().loadMenu(101), IException);
}

TEST(ProgramResources, EachIconIsAThirtyTwoPixelSvgDocument) {
  // Id 1000 is an icon here, and a string and a menu in other tests.
  for (ULONG id : {131u, 132u, 134u, 139u, 140u, 141u, 144u, 1000u}) {
    SCOPED_TRACE(id);
    std::string svg = library().loadIcon(id).str();
    ASSERT_FALSE(svg.empty());
    EXPECT_TRUE(svg.rfind("<svg", 0) == 0 || svg.rfind("<?xml", 0) == 0);
    const std::size_t tag = svg.find("<svg");
    ASSERT_NE(tag, std::string::npos);
    // Only the root element's own tag is searched, so a shape inside the drawing that is 32 wide
    // cannot satisfy the check.
    const std::string openingTag = svg.substr(tag, svg.find('>', tag) - tag);
    // The leading space keeps width from matching the tail of a longer name such as stroke-width.
    for (const char* attribute : {R"(viewBox="0 0 32 32")", R"( width="32")", R"( height="32")"}) {
      EXPECT_NE(openingTag.find(attribute), std::string::npos) << attribute;
    }
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
  }
}

TEST(ProgramResources, MenuOneThousandOpensTheFiveToolbarPlaces) {
  IMenuResource menu = library().loadMenu(1000);
  // An assertion, as the indexing below needs the item to exist; the submenu's size is asserted
  // for the same reason.
  ASSERT_EQ(menu.items.size(), 1u);
  const IMenuItem& toolbar = menu.items[0];
  EXPECT_EQ(toolbar.id, 101u);
  EXPECT_EQ(toolbar.text, "~Toolbar");
  ASSERT_EQ(toolbar.submenu.size(), 5u);
  // The order counts as well: each entry is compared with the item at the same position.
  const std::pair<ULONG, const char*> expected[] = {
      {124, "Top"}, {125, "Bottom"}, {126, "Left"}, {127, "Right"}, {128, "Floating"}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(toolbar.submenu[i].id, expected[i].first);
    EXPECT_EQ(toolbar.submenu[i].text, expected[i].second);
    EXPECT_TRUE(toolbar.submenu[i].submenu.empty());
  }
}

TEST(ResourceLibrary, RefusesAnIdItHoldsAndAddsNothingOfThatTable) {
  // A library of its own, so the program's shared one stays as it is.
  IResourceLibrary own;
  own.install(IResourceTable{{{7, "seven"}}, {}, {}});
  // The new id 8 stands before the clashing 7, so a library that added entries one by one until
  // the clash would keep 8 and fail the check below.
  EXPECT_THROW(own.install(IResourceTable{{{8, "eight"}, {7, "again"}}, {}, {}}), IInvalidParameter);
  EXPECT_EQ(own.loadString(7), "seven");
  EXPECT_FALSE(own.hasString(8));
  // An id of one library does not reach another.
  IResourceId id(7, own);
  EXPECT_EQ(id.resourceLibrary().loadString(id.id()), "seven");
  // Compares addresses: an id made without a library refers to the program's own library object,
  // not to a copy.
  EXPECT_EQ(&IResourceId(7).resourceLibrary(), &IResourceLibrary::program());
}

}  // namespace
