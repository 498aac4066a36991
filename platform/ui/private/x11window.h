#pragma once
// What the window layer asks of the X server beyond what the drawing system
// tells: the frame that the window manager puts around a top-level window,
// the hints of a fixed-size tool window, and the time of the user's last
// input. Each does nothing (or answers nothing) off X11. For the sources of
// platform/ui only.

#include <QEvent>
#include <QMargins>
#include <optional>

class QWidget;

namespace iui {

// The margins that the window manager's frame adds around the top-level
// window: its _NET_FRAME_EXTENTS, which an EWMH manager sets when it frames
// the window or when asked before; else, once a manager has put the window
// into a frame of its own, the distances from the window to the frame's
// outer edges. Nothing while neither is known, and off X11.
std::optional<QMargins> x11FrameMargins(QWidget* window);

// Whether a window manager has taken the mapped window into its care: it
// gave the window WM_STATE. Off X11: whether the drawing system tells any
// frame margins.
bool isFramed(QWidget* window);

// The event that a top-level widget receives when the window manager may
// have framed its window or changed the frame: the window was reparented,
// or its WM_STATE or _NET_FRAME_EXTENTS changed. It comes from the message
// loop, after the drawing system has taken in the X events before it.
QEvent::Type framingEventType();

// Makes top-level widgets receive the event above (once per program); off
// X11 none comes.
void watchFraming();

// For a window not shown yet: asks an EWMH window manager that offers it to
// tell the frame's extents before the window maps (_NET_REQUEST_FRAME_EXTENTS),
// and waits for the answer, half a second at most, so that the window can be
// placed by its outer rectangle from the start.
void requestFrameExtents(QWidget* window);

// Gives a top-level tool window the hints of one that the user may move and
// close but neither resize nor maximize, and that has no entry of its own in
// a task bar. Call it right after the window is shown: the drawing system
// writes hints of its own when it maps a window.
void fixedToolWindowHints(QWidget* window);

// Makes the drawing system's key and button events note their time as the
// user's last input (once per program); off X11 nothing is noted.
void watchUserInputTime();

}  // namespace iui
