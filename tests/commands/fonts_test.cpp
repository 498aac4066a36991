// The Fonts command: the font dialog starts from the tree's font; after OK
// the three containers take the chosen font; after OK and after Cancel alike
// the six font keys describe the font that the dialog worked on.
#include <gtest/gtest.h>

#include <QFontDialog>
#include <QTest>

#include "modaldriver.h"
#include "partsfixture.h"
#include "platform/ui/ifontdlg.h"
#include "resources/ids.h"

namespace {

// The fields stand in the order in which readFontKeys() fills them by position, so the two must
// change together. `bold` is 32 or 0 and `italic` 1 or 0, not plain flags of the same form.
struct FontKeys {
  LONG vector, nonProp;
  IString face;
  LONG size, bold, italic;
};

// Opens the profile anew on each call, so a test sees the keys as they are in the file at that
// moment.
FontKeys readFontKeys() {
  IProfile profile("kelmsort.ini");
  profile.setDefaultApplicationName("kelmsort");
  return {profile.integerWithKey("FontVector"), profile.integerWithKey("FontNonProp"),
          profile.elementWithKey("FontFace"),   profile.integerWithKey("FontSize"),
          profile.integerWithKey("FontBold"),   profile.integerWithKey("FontItalic")};
}

TEST_F(PartsListTest, FontsOkGivesTheChosenFontToAllThreeAndStoresIt) {
  window();
  QString title;
  QFont started;
  // Set up before the command, which blocks while the dialog is open. The title and the starting
  // font are taken first, since setCurrentFont() below replaces the latter.
  modaldriver::whenOpen<QFontDialog>([&](QFontDialog* dialog) {
    title = dialog->windowTitle();
    started = dialog->currentFont();
    QFont chosen("DejaVu Serif", 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    dialog->setCurrentFont(chosen);
    modaldriver::click(dialog, QDialogButtonBox::Ok);
  });
  EXPECT_TRUE(command(command_id::fonts));
  EXPECT_EQ(title, "Select a font....");
  EXPECT_EQ(started.pointSize(), 8);  // "Helv" 8 on a first start

  // The casts give the three different pane types one common pointer type, which the braced list
  // needs.
  for (IWindow* pane : {static_cast<IWindow*>(&tree()), static_cast<IWindow*>(&list()),
                        static_cast<IWindow*>(&PartsListAccess::details(window()))}) {
    IFont font = pane->font();
    EXPECT_EQ(font.face(), "DejaVu Serif");
    EXPECT_EQ(font.pointSize(), 14u);
    EXPECT_TRUE(font.isBold());
    EXPECT_TRUE(font.isItalic());
  }
  FontKeys keys = readFontKeys();
  EXPECT_EQ(keys.vector, 0);
  EXPECT_EQ(keys.nonProp, 0);
  EXPECT_EQ(keys.face, "DejaVu Serif");
  EXPECT_EQ(keys.size, 14);
  EXPECT_EQ(keys.bold, 32);
  EXPECT_EQ(keys.italic, 1);
  EXPECT_TRUE(boxes.empty());
}

// An OK with nothing touched must bring face, size and style back unchanged from the trip through
// the Qt dialog. A plain, a bold and an italic font are tried, each with its own size, so a value
// left from the round before would be noticed.
TEST_F(PartsListTest, FontsOkWithoutAChangeKeepsTheFont) {
  for (const IFont& start : {IFont("Helv", 8), IFont("Helv", 10).setBold(), IFont("Helv", 9).setItalic()}) {
    tree().setFont(start);
    modaldriver::whenOpen<QFontDialog>([](QFontDialog* dialog) { modaldriver::click(dialog, QDialogButtonBox::Ok); });
    EXPECT_TRUE(command(command_id::fonts));
    EXPECT_EQ(tree().font(), start) << start.pointSize();
    FontKeys keys = readFontKeys();
    EXPECT_EQ(keys.face, "Helv");
    EXPECT_EQ(keys.size, LONG(start.pointSize()));
    EXPECT_EQ(keys.bold, start.isBold() ? 32 : 0) << start.pointSize();
    EXPECT_EQ(keys.italic, start.isItalic() ? 1 : 0) << start.pointSize();
  }
}

TEST_F(PartsListTest, FontsCancelKeepsTheFontsAndStoresTheTreesFont) {
  window();
  tree().setFont(IFont("Helv", 11).setBold());
  const IFont before = tree().font();
  // Only the tree was given the new font, so the details pane is compared with its own earlier
  // font, while the list is expected to show the tree's.
  const IFont detailsBefore = PartsListAccess::details(window()).font();
  for (const char* way : {"Cancel", "Escape", "close"}) {
    modaldriver::whenOpen<QFontDialog>([way](QFontDialog* dialog) {
      // A font unlike the tree's is picked and then abandoned. If it leaked through, the keys
      // would read "DejaVu Serif" and 20 instead of "Helv" and 11.
      dialog->setCurrentFont(QFont("DejaVu Serif", 20));
      if (std::string(way) == "Cancel")
        modaldriver::click(dialog, QDialogButtonBox::Cancel);
      else if (std::string(way) == "Escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
      else
        dialog->close();
    });
    // Without this, the keys written in one round would satisfy the checks of the next even if
    // that way of leaving the dialog stored nothing.
    std::filesystem::remove("kelmsort.ini");
    EXPECT_TRUE(command(command_id::fonts)) << way;
    EXPECT_EQ(tree().font(), before) << way;
    EXPECT_EQ(list().font(), before) << way;
    EXPECT_EQ(PartsListAccess::details(window()).font(), detailsBefore) << way;
    FontKeys keys = readFontKeys();
    EXPECT_EQ(keys.face, "Helv") << way;
    EXPECT_EQ(keys.size, 11) << way;
    EXPECT_EQ(keys.bold, 32) << way;
    EXPECT_EQ(keys.italic, 0) << way;
  }
}

TEST_F(PartsListTest, AFailedFontKeyWriteIsShownAndTheChosenFontStays) {
  window();
  // The responder answers in place of the dialog: true stands for OK with the font put in
  // `chosen`, false for Cancel.
  IFontDialog::setResponder([](const IFontDialog::Shown& shown, IFont& chosen) {
    chosen = IFont("DejaVu Sans Mono", 12);
    return true;
  });
  std::filesystem::remove("kelmsort.ini");
  std::filesystem::create_directories("kelmsort.ini/blocked");
  // Unlike a failed tool bar write, this failure does not leave the command: it is reported as
  // handled, one box is shown, and the tree and the list keep the new font.
  EXPECT_TRUE(command(command_id::fonts));
  // The responder is static and would outlive the test, so it is cleared before the ASSERT below
  // can end the test early.
  IFontDialog::setResponder({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].title.empty());
  EXPECT_NE(boxes[0].text.str().find("kelmsort.ini"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(tree().font().face(), "DejaVu Sans Mono");
  EXPECT_EQ(list().font().face(), "DejaVu Sans Mono");
  std::filesystem::remove_all("kelmsort.ini");
}

TEST_F(PartsListTest, TheDialogStartsFromTheTreesFontWithAResetButton) {
  window();
  tree().setFont(IFont("Helv", 13).setItalic());
  IFontDialog::Shown seen;
  // Copies what the dialog was asked to show and then declines, so the start font can be checked
  // without changing any pane.
  IFontDialog::setResponder([&](const IFontDialog::Shown& shown, IFont&) {
    seen = shown;
    return false;
  });
  EXPECT_TRUE(command(command_id::fonts));
  IFontDialog::setResponder({});
  EXPECT_EQ(seen.title, "Select a font....");
  EXPECT_TRUE(seen.resetButton);
  EXPECT_EQ(seen.startFont, IFont("Helv", 13).setItalic());
}

}  // namespace
