#pragma once
// Small helpers of the frame, bar and canvas windows. For the sources of
// platform/ui only.

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "platform/base/iresource.h"

// Xlib's display, declared without its header, whose names clash with Qt's.
struct _XDisplay;

namespace iui {

// The display of the drawing system's connection to the X server; none off
// X11.
_XDisplay* x11Display();

// Names the widget by its window id, so that the widget of a window can be
// found from outside (tests, accessibility tools).
template <typename W>
W* named(W* widget, ULONG id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

// The icon resource of that id, drawn from its SVG document at `size`.
QPixmap iconPixmap(const IResourceId& id, int size = 32);
QIcon icon(const IResourceId& id);

// A menu or button text with the '~' mnemonic marker as the drawing system
// writes it ('&'); a literal '&' is doubled.
QString mnemonicText(const IString& text);

// Asks the window manager for a top-level window without minimize and
// maximize buttons, as a dialog has. The window flags alone are not enough:
// openbox draws its iconify button on every dialog whatever the Motif hints
// say, and leaves it and the maximize button off only for windows of the
// tool-bar type, which it otherwise frames, moves and focuses like a dialog.
// Call it right before the window is shown.
void withoutMinMaxButtons(QWidget* window);

// Gives a top-level window a title that is empty in the window system too:
// the drawing system fills an empty title with the program's name, which the
// window manager then shows. Call it right before the window is shown, with
// its title set.
void withoutTitle(QWidget* window);

}  // namespace iui
