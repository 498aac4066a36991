#!/usr/bin/env bash
# End to end, the commands as a user gives them: the built program in a fresh
# directory under an X server of its own with openbox, driven with xdotool.
# Refresh with nothing selected shows the refresh box; Collapse and Expand
# change the tree; Fonts opens the font dialog and stores the font keys when
# it is answered; About opens the about box, without an icon, and closes
# again; Kill ends the child process chosen for it and leaves its sibling
# alone, also after the chosen row's PID cell was edited in place to the
# sibling's id; the menu places the tool bar at the top, bottom, left, right and
# floating. Screenshots go to the output directory.
#
#   e2e.sh PROGRAM OUTPUT_DIR WMCLOSE
set -euo pipefail
program="$(realpath "$1")"
out="$(realpath -m "$2")"
wmclose="$(realpath "$3")"
mkdir -p "$out"

source "$(dirname "$0")/../mainwin/xsession.sh"

work="$(mktemp -d /tmp/kelmsort-commands-e2e-XXXXXX)"
app_pid=""
victim_pid=""
sibling_pid=""
cleanup() {
  for pid in "$app_pid" "$victim_pid" "$sibling_pid"; do
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  done
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  import -window root "$out/commands-failure.png" 2>/dev/null || true
  echo "FAIL: $*" >&2
  exit 1
}
title="Torvane Ostrelle 1998"
box_title="A message for you ..."

start_x_session 1 || fail "no X session with openbox could be started"
cd "$work"

# Two children of their own names, so that the tree shows which is which.
cp "$(command -v sleep)" "$work/kelmvictim"
cp "$(command -v sleep)" "$work/kelmsibling"
"$work/kelmvictim" 1000 &
victim_pid=$!
"$work/kelmsibling" 1000 &
sibling_pid=$!

# Waits until a visible window with exactly that title exists (or, with
# "gone", no longer does); prints its id.
wait_window() {
  local name="$1" state="${2:-open}" id=""
  for _ in $(seq 200); do
    id="$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -1 || true)"
    if [ "$state" = open ] && [ -n "$id" ]; then echo "$id"; return 0; fi
    if [ "$state" = gone ] && [ -z "$id" ]; then return 0; fi
    sleep 0.05
  done
  return 1
}

"$program" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
wid="$(wait_window "$title")" || fail "no window titled \"$title\" appeared: $(cat "$work/stderr")"
# The window manager frames the window (and then tells its frame's extents).
framed=0
for _ in $(seq 200); do
  xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "=" && { framed=1; break; }
  sleep 0.05
done
[ "$framed" = 1 ] || fail "openbox did not frame the window (openbox $(kill -0 "$X_WM_PID" 2>/dev/null && echo runs || echo ended): $(cat "$X_WM_LOG"))"
sleep 0.5
timeout 5 xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true

# The client area's upper-left corner on the screen; the tool bar stands at
# its top, and the buttons' centres lie at these distances from its left
# edge (the buttons' widths follow from their texts in the default font).
cx="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left X: *\(-*[0-9]*\)/\1/p')"
cy="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left Y: *\(-*[0-9]*\)/\1/p')"
button_y=$((cy + 38))
declare -A button_x=([Fonts]=28 [Kill]=82 [Refresh]=131 [Collapse]=327 [Expand]=391 [About]=466)
click_button() { timeout 5 xdotool mousemove --sync $((cx + ${button_x[$1]})) "$button_y" click 1; }

# The window manager offers neither minimize nor maximize for the window
# (openbox leaves the buttons off exactly when it allows neither action).
no_min_max() {
  local id actions
  id="$(wait_window "$1")" || fail "no window titled \"$1\""
  actions="$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)"
  case "$actions" in
    *_NET_WM_ACTION_MINIMIZE* | *_NET_WM_ACTION_MAXIMIZE*) fail "\"$1\" can be minimized or maximized: $actions" ;;
  esac
}

key_of() { sed -n "s/^$1=//p" kelmsort.ini; }
# Waits until the profile holds the key (with that value, if one is given):
# the program writes the file once a key, and this test reads it meanwhile.
wait_key() {
  for _ in $(seq 200); do
    if [ -z "${2:-}" ]; then grep -q "^$1=" kelmsort.ini 2>/dev/null && return 0
    else [ "$(key_of "$1" 2>/dev/null)" = "$2" ] && return 0; fi
    sleep 0.05
  done
  return 1
}

# Refresh with no row selected: the top row is selected and the box says so.
click_button Refresh
wait_window "$box_title" >/dev/null || fail "Refresh with no selection showed no message box"
no_min_max "$box_title"
import -window root "$out/commands-refresh-box.png"
xdotool key Return
wait_window "$box_title" gone || fail "the refresh box did not close on Enter"

# Collapse, then Expand: the tree shows the top row alone, then every row.
click_button Collapse
sleep 0.4
import -window "$wid" "$out/commands-collapsed.png"
click_button Expand
sleep 0.4
import -window "$wid" "$out/commands-expanded.png"
diff_pixels="$(compare -metric AE "$out/commands-collapsed.png" "$out/commands-expanded.png" null: 2>&1 || true)"
[ "${diff_pixels%% *}" != 0 ] || fail "Collapse and Expand show the same window"

# Fonts: the dialog opens; answered with OK (Enter) it stores the six keys.
click_button Fonts
wait_window "Select a font...." >/dev/null || fail "Fonts opened no font dialog"
no_min_max "Select a font...."
import -window root "$out/commands-font-dialog.png"
xdotool key Return
wait_window "Select a font...." gone || fail "the font dialog did not close on Enter"
for k in FontVector FontNonProp FontFace FontSize FontBold FontItalic; do
  wait_key "$k" || fail "the font dialog's close did not write \"$k\": $(cat kelmsort.ini)"
done
[ "$(key_of FontItalic)" = 00000000 ] || fail "OK without a change made the font italic"

# About: the box opens over the window and closes with Escape.
click_button About
about="$(wait_window "About torvane")" || fail "About opened no about box"
no_min_max "About torvane"
# The box has no icon of its own: it does not take the main window's.
xprop -id "$wid" _NET_WM_ICON | grep -q "not found" && fail "the main window carries no icon"
xprop -id "$about" _NET_WM_ICON | grep -q "not found" || fail "the about box carries an icon"
sleep 0.3
import -window root "$out/commands-about.png"
xdotool key Escape
wait_window "About torvane" gone || fail "the about box did not close"

# Kill: the user picks the victim's row by typing its name in the tree, then
# edits the row's PID cell in the PID/PPID list in place to the sibling's id
# (Tab moves to the list, F2 opens the cell), which is not kept; confirms the
# prompt (OK is not the default: Shift+Tab moves to it), and only the victim
# ends.
timeout 5 xdotool mousemove --sync $((cx + 34)) $((cy + 109)) click 1
sleep 0.2
xdotool type --delay 40 "$work/kelmvictim"
sleep 0.5
xdotool key Tab F2
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 40 "$sibling_pid"
import -window root "$out/commands-pid-edit.png"
xdotool key Return
sleep 0.3
click_button Kill
wait_window "$box_title" >/dev/null || fail "Kill showed no prompt"
no_min_max "$box_title"
import -window root "$out/commands-kill-prompt.png"
xdotool key shift+Tab space
wait_window "$box_title" gone || fail "the kill prompt did not close"
ended=0
for _ in $(seq 100); do
  if ! kill -0 "$victim_pid" 2>/dev/null || [ "$(ps -o stat= -p "$victim_pid" | cut -c1)" = Z ]; then ended=1; break; fi
  sleep 0.05
done
[ "$ended" = 1 ] || fail "the confirmed kill did not end the victim"
wait "$victim_pid" 2>/dev/null || true
victim_pid=""
kill -0 "$sibling_pid" 2>/dev/null || fail "the kill ended the victim's sibling too"
wait_window "$box_title" gone || fail "a box followed the successful kill"

# The menu "Toolbar" places the bar; each choice is stored under "toolbar".
# Alt+T opens the menu on its first item, Top.
place() {
  local name="$1" downs="$2" value="$3"
  timeout 5 xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool key alt+t
  sleep 0.3
  local i
  for ((i = 0; i < downs; i++)); do xdotool key Down; done
  xdotool key Return
  wait_key toolbar "$value" || fail "\"$name\" stored toolbar=$(key_of toolbar), not $value"
  sleep 0.5
  import -window root "$out/commands-toolbar-$name.png"
}
place bottom 1 7D000000
place left 2 7E000000
place right 3 7F000000
place floating 4 80000000
xdotool search --onlyvisible --name "^Torvane's Toolbar\$" >/dev/null 2>&1 || fail "the floating tool bar has no window titled \"Torvane's Toolbar\""
place top 0 7C000000

# Close ends the program. The window manager is asked to close the window, as
# its close button does; the request is repeated every 5 s until the program
# ends (at most 30 s).
for i in $(seq 600); do
  [ $((i % 100)) = 1 ] && "$wmclose" "$wid"
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end when its window was closed"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc: $(cat "$work/stderr")"
for k in splitprop_can1 splitprop_can2 position size; do
  grep -q "^$k=" kelmsort.ini || fail "closing did not write \"$k\": $(cat kelmsort.ini)"
done
echo "commands end to end: passed"
