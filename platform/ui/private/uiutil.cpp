#include "platform/ui/private/uiutil.h"

#include <QByteArray>
#include <QBuffer>
#include <QImageReader>

#include "platform/ui/private/qtconv.h"

namespace iui {

QPixmap iconPixmap(const IResourceId& id, int size) {
  IString svg = id.resourceLibrary().loadIcon(id.id());
  QByteArray data(svg.c_str(), qsizetype(svg.length()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "svg");
  reader.setScaledSize(QSize(size, size));
  QImage image = reader.read();
  if (image.isNull())
    throw IException(IString("Icon ") + IString(id.id()) + " cannot be drawn (is the SVG image format installed?).");
  return QPixmap::fromImage(image);
}

QIcon icon(const IResourceId& id) {
  QIcon result;
  for (int size : {16, 24, 32, 48, 64}) result.addPixmap(iconPixmap(id, size));
  return result;
}

QString mnemonicText(const IString& text) {
  QString in = toQString(text), out;
  for (QChar c : in) {
    if (c == QLatin1Char('&'))
      out += QStringLiteral("&&");
    else if (c == QLatin1Char('~'))
      out += QLatin1Char('&');
    else
      out += c;
  }
  return out;
}

void withoutMinMaxButtons(QWidget* window) {
  // The type goes to the window system's window, which must exist for it.
  // It is set anew every time, as a change of the window's modality gives
  // the window the type of its flags again.
  window->winId();
  window->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, false);
  window->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, true);
}

}  // namespace iui
