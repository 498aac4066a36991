#include "platform/ui/ifontdlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QPushButton>

#include "platform/base/iexcept.h"
#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

namespace {

IFontDialog::Responder& responder() {
  static IFontDialog::Responder r;
  return r;
}

// Writes the chosen face, size and style into `target`; its restrictions stay.
// A face that the target's own face already stands for keeps the target's
// name, so that "Helv" stays "Helv" when the user keeps the family.
void applyChoice(IFont& target, const IFont& chosen) {
  IString face = chosen.face();
  if (IFont::hostFamily(target.face()) == IFont::hostFamily(face)) face = target.face();
  target.setName(face).setPointSize(chosen.pointSize()).setBold(chosen.isBold()).setItalic(chosen.isItalic());
}

// The font with the name of the family's style that its weight and slant
// select. The dialog picks its style by name, and a family whose regular
// style has another name than "Normal" (DejaVu Sans calls it "Book") would
// otherwise start on the first style it lists, an oblique one, so that OK
// without a change would give an italic font. Of the styles that match, the
// shortest name wins ("Book" before "Condensed").
QFont withStyleName(const QFont& font) {
  const QString family = QFontInfo(font).family();
  QString best;
  for (const QString& style : QFontDatabase::styles(family)) {
    if (QFontDatabase::italic(family, style) != font.italic()) continue;
    if (QFontDatabase::bold(family, style) != font.bold()) continue;
    if (QFontDatabase::weight(family, style) != font.weight()) continue;
    if (best.isEmpty() || style.size() < best.size()) best = style;
  }
  QFont named = font;
  if (!best.isEmpty()) named.setStyleName(best);
  return named;
}

}  // namespace

IFontDialog::Settings::Settings(IFont* font) : font_(font) {
  if (font == nullptr) throw IInvalidParameter("The font dialog needs a font object to work on.");
}

IFontDialog::Settings& IFontDialog::Settings::setTitle(const IString& title) {
  title_ = title;
  return *this;
}

IFontDialog::Settings& IFontDialog::Settings::setTitle(const IResourceId& title) {
  return setTitle(title.resourceLibrary().loadString(title.id()));
}

void IFontDialog::setResponder(Responder r) { responder() = std::move(r); }

IFontDialog::IFontDialog(IWindow*, IWindow* owner, Settings& settings, const Style& style) {
  run(owner, settings, style);
}

IFontDialog::IFontDialog(IWindow*, IWindow* owner, const Style& style, Settings& settings) {
  run(owner, settings, style);
}

void IFontDialog::run(IWindow* owner, Settings& settings, const Style& style) {
  IFont& font = *settings.font();
  const IFont start = font;

  if (responder()) {
    IFont chosen = start;
    pressedOK_ = responder()(Shown{settings.title(), start, style.has(resetButton)}, chosen);
    if (pressedOK_) applyChoice(font, chosen);
    return;
  }
  if (!QCoreApplication::instance()) throw IInvalidRequest("A font dialog needs the application to be initialized first.");

  // The dialog is a top-level window of its own, shown over the owner's
  // window and blocking the whole application while it is open.
  QWidget* ownerWidget = IWindowAccess::widget(owner);
  if (ownerWidget) ownerWidget = ownerWidget->window();
  QFontDialog dialog(ownerWidget);
  dialog.setWindowTitle(iui::toQString(settings.title()));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setOption(QFontDialog::DontUseNativeDialog);

  const QFont startFont = withStyleName(iui::toQFont(start));
  // The dialog narrows its family list only when a current font is set, so
  // the font is set again once the filters are on.
  dialog.setCurrentFont(startFont);
  QFontDialog::FontDialogOptions filters;
  if (start.isVectorOnly()) filters |= QFontDialog::ScalableFonts;
  if (start.isNonPropOnly()) filters |= QFontDialog::MonospacedFonts;
  if (filters) {
    dialog.setOptions(dialog.options() | filters);
    dialog.setCurrentFont(startFont);
  }

  if (style.has(resetButton)) {
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
      QPushButton* reset = buttons->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
      QObject::connect(reset, &QPushButton::clicked, &dialog, [&dialog, startFont] { dialog.setCurrentFont(startFont); });
    }
  }

  iui::withoutMinMaxButtons(&dialog);
  pressedOK_ = dialog.exec() == QDialog::Accepted;
  if (pressedOK_) applyChoice(font, iui::fromQFont(dialog.selectedFont()));
}
