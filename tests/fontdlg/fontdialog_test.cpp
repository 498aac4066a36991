// The font dialog driven as a user would drive it: choose a font and press
// OK, Cancel or Reset; and the fonts it offers under the restrictions.

#include "platform/ui/ifontdlg.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QListView>
#include <QStringList>

#include "modaldriver.h"
#include "platform/ui/iframe.h"

namespace {

// Checks the font dialog by opening it on a font, acting as the user inside it and comparing the
// font and the answer afterwards. runDialog hands a driver to modaldriver, then builds the dialog;
// the driver works on the open QFontDialog, and its result reaches the test through variables
// captured by reference. The last test needs no fixture: it installs a responder that answers in
// place of a user, and clears it before its checks.
class FontDialogTest : public ::testing::Test {
protected:
  IFrameWindow owner{0x1000};

  // Runs the dialog on `font` with a Reset button; `drive` acts as the user.
  bool runDialog(IFont& font, std::function<void(QFontDialog*)> drive,
                 IFontDialog::Style style = IFontDialog::resetButton) {
    // The driver must be registered before the dialog is built: the answer is read straight after
    // construction, so the whole exchange with the user takes place inside the constructor.
    modaldriver::whenOpen<QFontDialog>(std::move(drive));
    // The settings take the address of the caller's font, so the chosen font comes back through
    // that same object when OK is pressed.
    IFontDialog::Settings settings(&font);
    settings.setTitle(IString("Select a font...."));
    IFontDialog dialog(IWindow::desktopWindow(), &owner, style, settings);
    return dialog.pressedOK();
  }

  // The families that the dialog's family list offers.
  static QStringList offeredFamilies(QFontDialog* dialog) {
    QStringList families;
    const QList<QListView*> lists = dialog->findChildren<QListView*>();
    if (lists.isEmpty()) return families;
    QAbstractItemModel* model = lists.first()->model();  // the family list comes first
    for (int row = 0; row < model->rowCount(); ++row) families << model->index(row, 0).data().toString();
    return families;
  }
};

TEST_F(FontDialogTest, OkWritesTheChosenFontIntoTheSettingsFont) {
  IFont font("Helv", 8);
  QString title;
  Qt::WindowModality modality = Qt::NonModal;
  bool ok = runDialog(font, [&](QFontDialog* dialog) {
    title = dialog->windowTitle();
    modality = dialog->windowModality();
    // Family, size, weight and slant all differ from the plain 8-point start, so a property that
    // was not written back fails its own check.
    QFont chosen("DejaVu Serif", 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    dialog->setCurrentFont(chosen);
    modaldriver::click(dialog, QDialogButtonBox::Ok);
  });

  EXPECT_TRUE(ok);
  EXPECT_EQ(title, "Select a font....");
  EXPECT_EQ(modality, Qt::ApplicationModal);
  EXPECT_EQ(font.face(), "DejaVu Serif");
  EXPECT_EQ(font.pointSize(), 14u);
  EXPECT_TRUE(font.isBold());
  EXPECT_TRUE(font.isItalic());
}

TEST_F(FontDialogTest, OkWithTheStartingFamilyKeepsItsFaceName) {
  IFont font("Helv", 8);
  bool ok = runDialog(font, [](QFontDialog* dialog) {
    // Starting from the dialog's own current font changes the size alone. The family shown for
    // Helv is a substitute (DejaVu Sans in the Reset test), and that name must not replace Helv in
    // the result.
    QFont bigger = dialog->currentFont();
    bigger.setPointSize(12);
    dialog->setCurrentFont(bigger);
    modaldriver::click(dialog, QDialogButtonBox::Ok);
  });

  EXPECT_TRUE(ok);
  EXPECT_EQ(font.face(), "Helv");
  EXPECT_EQ(font.pointSize(), 12u);
}

TEST_F(FontDialogTest, EveryWayOutButOkKeepsTheFont) {
  const std::vector<std::pair<const char*, std::function<void(QFontDialog*)>>> ways = {
      {"Cancel", [](QFontDialog* dialog) { modaldriver::click(dialog, QDialogButtonBox::Cancel); }},
      {"Escape",
       [](QFontDialog* dialog) {
         // Sent straight to the dialog, so the outcome does not depend on which child has the
         // keyboard focus.
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(dialog, &escape);
       }},
      {"close", [](QFontDialog* dialog) { dialog->close(); }},
  };
  for (const auto& [name, leave] : ways) {
    IFont font("Courier", 10, false, true);
    font.setBold();
    const IFont before = font;
    bool ok = runDialog(font, [&leave](QFontDialog* dialog) {
      // A different font is picked before leaving; without it, a dialog that wrote its choice back
      // on Cancel would go unnoticed.
      dialog->setCurrentFont(QFont("DejaVu Serif", 20));
      leave(dialog);
    });
    EXPECT_FALSE(ok) << name;
    EXPECT_EQ(font, before) << name;
    // Checked apart from the equality, so the test does not rest on whether comparing fonts takes
    // the restrictions into account.
    EXPECT_TRUE(font.isNonPropOnly()) << name;
  }
}

TEST_F(FontDialogTest, ResetReturnsToTheStartingFont) {
  IFont font("Helv", 9);
  font.setItalic();
  QFont afterReset;
  bool ok = runDialog(font, [&](QFontDialog* dialog) {
    dialog->setCurrentFont(QFont("DejaVu Serif", 20, QFont::Bold));
    modaldriver::click(dialog, QString("Reset"));
    // Read between the two clicks: Reset leaves the dialog open, and OK then accepts the starting
    // font, 9-point italic Helv, instead of the bold 20-point one.
    afterReset = dialog->currentFont();
    modaldriver::click(dialog, QDialogButtonBox::Ok);
  });

  EXPECT_TRUE(ok);
  EXPECT_EQ(afterReset.family(), "DejaVu Sans");
  EXPECT_EQ(font, IFont("Helv", 9).setItalic());
}

TEST_F(FontDialogTest, WithoutTheStyleThereIsNoResetButton) {
  IFont font("Helv", 8);
  // Starts as true so that the test fails if the driver never runs.
  bool hasReset = true;
  runDialog(
      font,
      [&](QFontDialog* dialog) {
        hasReset = modaldriver::button(dialog, QString("Reset")) != nullptr;
        modaldriver::click(dialog, QDialogButtonBox::Cancel);
      },
      IFontDialog::defaultStyle());
  EXPECT_FALSE(hasReset);
}

TEST_F(FontDialogTest, RestrictionsNarrowTheFamiliesOffered) {
  struct Case {
    const char* name;
    bool vectorOnly;
    bool nonPropOnly;
  };
  const Case cases[] = {{"none", false, false}, {"vector", true, false}, {"non-proportional", false, true},
                        {"both", true, true}};
  // Filled by the driver while each dialog is open, and kept past the loop so that the cases can
  // be compared with one another.
  std::map<std::string, QStringList> offered;
  for (const Case& c : cases) {
    IFont font("Courier", 10, c.vectorOnly, c.nonPropOnly);
    bool ok = runDialog(font, [&](QFontDialog* dialog) {
      offered[c.name] = offeredFamilies(dialog);
      modaldriver::click(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(ok) << c.name;
    // The restrictions belong to the font and stay with it.
    EXPECT_EQ(font.isVectorOnly(), c.vectorOnly) << c.name;
    EXPECT_EQ(font.isNonPropOnly(), c.nonPropOnly) << c.name;
    // An empty list would pass this loop unchecked; the named families looked for after it rule
    // that out for "none", "non-proportional" and "both".
    for (const QString& family : offered[c.name]) {
      if (c.nonPropOnly) {
        EXPECT_TRUE(QFontDatabase::isFixedPitch(family)) << c.name << " " << family.toStdString();
      }
      if (c.vectorOnly) {
        EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(family)) << c.name << " " << family.toStdString();
      }
    }
  }
  EXPECT_TRUE(offered["none"].contains("DejaVu Sans"));
  EXPECT_TRUE(offered["non-proportional"].contains("DejaVu Sans Mono"));
  EXPECT_FALSE(offered["non-proportional"].contains("DejaVu Sans"));
  EXPECT_LT(offered["non-proportional"].size(), offered["none"].size());
  EXPECT_TRUE(offered["both"].contains("DejaVu Sans Mono"));
}

TEST(FontDialogResponder, AnswersInPlaceOfTheUserWithoutShowingTheDialog) {
  IFontDialog::Shown seen;
  IFontDialog::setResponder([&](const IFontDialog::Shown& shown, IFont& chosen) {
    seen = shown;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    chosen.setName("Courier").setPointSize(11).setBold();
    return true;
  });
  IFont font("Helv", 8, true, false);
  IFontDialog::Settings settings(&font);
  settings.setTitle(IString("Fonts"));
  IFontDialog ok(IWindow::desktopWindow(), nullptr, settings, IFontDialog::resetButton);

  // Replaces the first responder, which is possible because the first dialog was already answered
  // during its construction.
  IFontDialog::setResponder([](const IFontDialog::Shown&, IFont& chosen) {
    // The size is changed and the answer is still false, which shows that a cancelled choice is
    // dropped: the font stays at 8 points, not 30.
    chosen.setPointSize(30);
    return false;
  });
  IFont untouched("Helv", 8);
  IFontDialog::Settings otherSettings(&untouched);
  IFontDialog cancelled(IWindow::desktopWindow(), nullptr, otherSettings);
  // The responder is shared by all font dialogs, so it is removed here; a later dialog would
  // otherwise be answered by it.
  IFontDialog::setResponder({});

  EXPECT_TRUE(ok.pressedOK());
  EXPECT_EQ(seen.title, "Fonts");
  EXPECT_EQ(seen.startFont, IFont("Helv", 8));
  EXPECT_TRUE(seen.resetButton);
  EXPECT_EQ(font, IFont("Courier", 11).setBold());
  // The responder set only name, size and weight, so this flag can only come from the font the
  // dialog started with.
  EXPECT_TRUE(font.isVectorOnly());
  EXPECT_FALSE(cancelled.pressedOK());
  EXPECT_EQ(untouched, IFont("Helv", 8));
}

}  // namespace
