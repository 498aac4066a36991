#pragma once
// Conversions between the layer's values and the drawing system's. For the
// sources of platform/ui only.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/base/istring.h"
#include "platform/ui/icolor.h"
#include "platform/ui/ifont.h"
#include "platform/ui/iwindow.h"

namespace iui {

inline QString toQString(const IString& text) { return QString::fromLatin1(text.c_str(), qsizetype(text.length())); }
inline IString fromQString(const QString& text) { return IString(text.toLatin1().toStdString()); }

inline QColor toQColor(const IColor& color) { return QColor(color.redMix(), color.greenMix(), color.blueMix()); }
inline IColor fromQColor(const QColor& color) { return IColor(UCHAR(color.red()), UCHAR(color.green()), UCHAR(color.blue())); }

QFont toQFont(const IFont& font);
IFont fromQFont(const QFont& font);
// The font of a widget as the layer names it (the face that was set, where
// the widget's family is still the one that face stands for).
IFont fontOf(const QWidget* widget);
// Sets the font on the widget and remembers the face it was given by.
void setFontOn(QWidget* widget, const IFont& font);

}  // namespace iui

// The layer's way to the widget of any window.
struct IWindowAccess {
  static QWidget* widget(const IWindow* window) { return window ? window->widget_ : nullptr; }
};
