#pragma once
// The time of the user's last input to this program, in the X server's
// clock. A window manager weighs a request to activate a window against it:
// a request stamped with the time of the click or key press that caused it is
// one the user made, and the window comes forward; one stamped 0 is a buggy
// client's, which some managers answer by only marking the window.

#include <X11/Xlib.h>

namespace usertime {

// Notes the server time of a key or button event that this program received.
// The window layer calls it for every such event.
void noteInputEvent(Time time);

// The time of the last noted input event; when none was noted (no event has
// reached the program yet, or it is driven without a display of its own), the
// server's current time, which no earlier user action can follow.
Time lastUserTime(Display* display);

// The server's current time: the time stamp of a property change that the
// server reports back on a window of this connection.
Time serverTime(Display* display);

}  // namespace usertime
