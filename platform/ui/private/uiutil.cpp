#include "platform/ui/private/uiutil.h"

#include <QByteArray>
#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/os/xproperty.h"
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

Display* x11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

void withoutMinMaxButtons(QWidget* window) {
  // Openbox offers minimize and maximize on every normal and dialog window,
  // whatever the window's hints say; only a window typed as a tool bar goes
  // without them. Other window managers honour the hints, and there the type
  // is left alone (some would treat a tool bar differently).
  static const bool openbox = x11Display() && xproperty::windowManagerName(x11Display()) == "Openbox";
  if (!openbox) return;
  // The type goes to the window system's window, which must exist for it.
  // It is set anew every time, as a change of the window's modality gives
  // the window the type of its flags again.
  window->winId();
  window->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, false);
  window->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, true);
}

void withoutTitle(QWidget* window) {
  Display* display = x11Display();
  if (!display) return;
  // The drawing system names the window when it makes it; both names are
  // replaced by empty ones on the same connection, so they come after it.
  const Window id = static_cast<Window>(window->winId());
  static const unsigned char nothing = 0;
  XChangeProperty(display, id, XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False),
                  8, PropModeReplace, &nothing, 0);
  XChangeProperty(display, id, XA_WM_NAME, XA_STRING, 8, PropModeReplace, &nothing, 0);
  XFlush(display);
}

}  // namespace iui
