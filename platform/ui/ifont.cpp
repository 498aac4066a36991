/*
 * Converts between IFont and Qt's font and keeps a widget's IFont readable. setFontOn stores what
 * a Qt font cannot hold, the given face name and the restrictions, as properties of the widget;
 * fontOf joins them with the widget's font again, and the window constructor reads through it.
 */
#include "platform/ui/ifont.h"

#include <QApplication>
#include <QFontInfo>
#include <cmath>

#include "platform/ui/private/qtconv.h"

namespace {
const char* const kFaceProperty = "kelmsortFontFace";
// The restrictions of the font last set on a widget; Qt's font has no notion
// of them, so the widget carries them beside it.
const char* const kVectorOnlyProperty = "kelmsortFontVectorOnly";
const char* const kNonPropOnlyProperty = "kelmsortFontNonPropOnly";
}

IFont::IFont(const IWindow* window) {
  QWidget* widget = IWindowAccess::widget(window);
  if (widget) {
    *this = iui::fontOf(widget);
  } else if (QCoreApplication::instance()) {
    *this = iui::fromQFont(QApplication::font());
  } else {
    face_ = "Helv";
    pointSize_ = 10;
  }
}

IFont::IFont(const IString& face, ULONG pointSize, bool vectorOnly, bool nonPropOnly)
    : face_(face), pointSize_(pointSize), vectorOnly_(vectorOnly), nonPropOnly_(nonPropOnly) {}

IString IFont::hostFamily(const IString& face) {
  if (face == "Helv" || face == "Helvetica" || face == "System Proportional" || face == "WarpSans")
    return IString("DejaVu Sans");
  if (face == "Tms Rmn" || face == "Times New Roman")
    return IString("DejaVu Serif");
  if (face == "Courier" || face == "System Monospaced" || face == "System VIO")
    return IString("DejaVu Sans Mono");
  // Other names pass unchanged, so a host family maps to itself; fontOf relies on that when it
  // compares families.
  return face;
}

namespace iui {

QFont toQFont(const IFont& font) {
  QFont result(toQString(IFont::hostFamily(font.face())));
  if (font.pointSize() > 0) result.setPointSize(int(font.pointSize()));
  result.setBold(font.isBold());
  result.setItalic(font.isItalic());
  return result;
}

IFont fromQFont(const QFont& font) {
  double points = font.pointSizeF();
  // A font sized in pixels reports -1 points, so the size of the font actually resolved is taken,
  // and 10 if that fails too.
  if (points <= 0) points = QFontInfo(font).pointSizeF();
  IFont result(fromQString(font.family()), ULONG(std::lround(points > 0 ? points : 10)));
  result.setBold(font.bold());
  result.setItalic(font.italic());
  return result;
}

IFont fontOf(const QWidget* widget) {
  IFont result = fromQFont(widget->font());
  QVariant face = widget->property(kFaceProperty);
  if (face.isValid()) {
    IString given = fromQString(face.toString());
    // The stored name counts only while it still fits the font: "Helv" is restored over "DejaVu
    // Sans", but ignored once the widget's font has another family.
    if (IFont::hostFamily(given) == result.face()) result.setName(given);
  }
  result.setVectorOnly(widget->property(kVectorOnlyProperty).toBool());
  result.setNonPropOnly(widget->property(kNonPropOnlyProperty).toBool());
  return result;
}

void setFontOn(QWidget* widget, const IFont& font) {
  // The properties go first because setFont sends the font change event at once, and a reader
  // called from it would otherwise get the old ones.
  widget->setProperty(kFaceProperty, toQString(font.face()));
  widget->setProperty(kVectorOnlyProperty, font.isVectorOnly());
  widget->setProperty(kNonPropOnlyProperty, font.isNonPropOnly());
  widget->setFont(toQFont(font));
}

}  // namespace iui
