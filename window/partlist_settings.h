#pragma once
// The settings of the main window in its profile: the three groups read while
// the window is built and the values written back when the user changes them.
//
// Every value lies in the profile's default section. Integers are 4 bytes,
// least significant first; texts have no terminator. Each read group is one
// unit: a missing or short value makes the whole group fall back to its
// defaults.

#include <optional>

#include "platform/base/iprofile.h"
#include "platform/base/istring.h"
#include "platform/ui/ifont.h"
#include "platform/ui/igeometry.h"
#include "resources/ids.h"

// The toolbar command stored when none (or no usable one) is: toolbar on top.
constexpr LONG kDefaultToolbarCommand = command_id::toolbarTop;

struct FontGroup {
  IFont font;
  LONG toolbarCmd;
};

// The font group: the six font keys applied to `start` in their order, then
// "toolbar". When any key is missing or unreadable, the group gives "Helv" 8
// and command 124 together, whatever had been read before.
FontGroup readFontGroup(const IProfile& profile, const IFont& start);

// The command the start-up replays for a stored toolbar value: 121 to 128 as
// they are, anything else 124, so that no other command runs at start-up.
LONG toolbarCommandToReplay(LONG stored);

struct WindowGroup {
  // The frame's rectangle, normalised.
  IRectangle rect;
  // The stored size was 0 by 0: the frame keeps its own size (`rect` has
  // the size it was given) and only moves to the stored position.
  bool ownSize;
  friend bool operator==(const WindowGroup&, const WindowGroup&) = default;
};

// The window group: the frame's rectangle from "size" and "position" (the
// first 8 bytes of each), normalised so that a negative width or height still
// gives a proper rectangle; a stored size of 0 by 0 keeps `currentSize`.
// Nothing (std::nullopt) when either key is missing or shorter than 8 bytes.
std::optional<WindowGroup> readWindowGroup(const IProfile& profile, const ISize& currentSize);

struct SplitGroup {
  // The percentages of the main split's two panes; 0 means that nothing is
  // set for that pane.
  ULONG left;
  ULONG right;
};

// The split group: "splitprop_can1" and "splitprop_can2" as unsigned decimal
// numbers; 80 and 20 when either key is missing.
SplitGroup readSplitGroup(const IProfile& profile);

// An unsigned decimal number as a 32-bit strtoul reads it (leading white
// space, an optional sign, digits up to the first other character; 0 without
// digits; 0xFFFFFFFF for a number beyond 32 bits).
ULONG decimalValue(const IString& text);

// Writes "toolbar".
void writeToolbarCommand(IProfile& profile, LONG command);

// Writes the six font keys in their order; the first failing write raises its
// IException and the keys after it are not written.
void writeFontKeys(IProfile& profile, const IFont& font);

// Writes "splitprop_can1", "splitprop_can2", "position" and "size" in this
// order; the first failing write raises its IException and ends the sequence.
void writeLayoutKeys(IProfile& profile, ULONG leftShare, ULONG rightShare, const IRectangle& frame);
