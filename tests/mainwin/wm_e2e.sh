#!/usr/bin/env bash
# End to end on one window manager (openbox, fluxbox or twm), as a user of
# that desktop: the window that the user moved comes back exactly there after
# Close and a new start, and stays there over a start without a change; Show
# application brings forward a program window that names no process (as
# xlogo), from another desktop where the manager keeps desktops; the floating
# tool bar is a fixed-size utility window without a task-bar entry. The
# window's place holds also when the manager frames it late.
#
#   wm_e2e.sh PROGRAM OUTPUT_DIR WMCLOSE TESTWINDOW WM
set -euo pipefail
program="$(realpath "$1")"
out="$(realpath -m "$2")"
wmclose="$(realpath "$3")"
testwindow="$(realpath "$4")"
wm="$5"
mkdir -p "$out"
source "$(dirname "$0")/xsession.sh"

work="$(mktemp -d /tmp/kelmsort-wm-e2e-XXXXXX)"
app_pid=""
target_pid=""
cleanup() {
  for pid in "$app_pid" "$target_pid"; do
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  done
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  import -window root "$out/wm-$wm-failure.png" 2>/dev/null || true
  echo "FAIL ($wm): $*" >&2
  exit 1
}
title="Torvane Ostrelle 1998"

start_x_session "$wm" || fail "no X session with $wm could be started"
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"
ewmh=1
[ "$wm" = twm ] && ewmh=0

# Waits until the window manager manages the window (WM_STATE).
wait_managed() {
  for _ in $(seq 200); do
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Normal" && return 0
    sleep 0.05
  done
  return 1
}

# Starts the program and waits for its main window; sets app_pid and wid.
# With a number, the window manager has been stopped, and it goes on that
# many seconds after the program made its window.
start_program() {
  "$program" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  if [ -n "${1:-}" ]; then
    for _ in $(seq 200); do
      xdotool search --name "^${title}\$" >/dev/null 2>&1 && break
      sleep 0.05
    done
    sleep "$1"
    kill -CONT "$X_WM_PID"
  fi
  wid=""
  for _ in $(seq 200); do
    wid="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)"
    [ -n "$wid" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared: $(cat "$work/stderr")"
    sleep 0.05
  done
  [ -n "$wid" ] || fail "no window titled \"$title\" appeared"
  wait_managed "$wid" || fail "$wm did not manage the window"
}

# Closes the window as the window manager's close button does and waits for
# the program to end.
close_program() {
  for i in $(seq 600); do
    [ $((i % 100)) = 1 ] && "$wmclose" "$wid"
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end when its window was closed ($1)"
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  [ "$rc" = 0 ] || fail "the program ended with $rc: $(cat "$work/stderr")"
}

# The window manager's frame: the child of the root that holds the window.
frame_of() {
  local w="$1" root parent
  root="$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
  for _ in $(seq 10); do
    parent="$(xwininfo -children -id "$w" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')"
    [ "$((parent))" = "$((root))" ] && { echo "$w"; return; }
    w="$parent"
  done
  echo "$w"
}

# The outer rectangle of the main window (its frame, borders included) as
# "x y width height", once it has stood still for a moment.
outer_geometry() {
  local previous="" now="" frame info border
  for _ in $(seq 50); do
    frame="$(frame_of "$wid")"
    info="$(xwininfo -id "$frame")"
    border="$(sed -n 's/.*Border width: *\([0-9]*\)/\1/p' <<<"$info")"
    now="$(sed -n 's/.*Absolute upper-left X: *\(-*[0-9]*\)/\1/p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *\(-*[0-9]*\)/\1/p' <<<"$info")"
    now="$now $(($(sed -n 's/.*Width: *\([0-9]*\)/\1/p' <<<"$info") + 2 * border)) $(($(sed -n 's/.*Height: *\([0-9]*\)/\1/p' <<<"$info") + 2 * border))"
    [ "$now" = "$previous" ] && break
    previous="$now"
    sleep 0.1
  done
  # xwininfo's corner is the outer corner of the frame's border.
  echo "$now"
}

# The highest mapped child of the root that is not a menu or tool tip.
topmost() {
  local w info
  for w in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    info="$(xwininfo -id "$w")"
    if grep -q "Map State: IsViewable" <<<"$info" && grep -q "Override Redirect State: no" <<<"$info"; then
      echo "$w"
      return
    fi
  done
}

key_of() { sed -n "s/^$1=//p" kelmsort.ini; }
# A stored pair of signed 32-bit little-endian integers as "a b".
pair_of() {
  local hex a b
  hex="$(key_of "$1")"
  a=$((16#${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2})) b=$((16#${hex:14:2}${hex:12:2}${hex:10:2}${hex:8:2}))
  [ "$a" -ge 2147483648 ] && a=$((a - 4294967296))
  [ "$b" -ge 2147483648 ] && b=$((b - 4294967296))
  echo "$a $b"
}
read -r screen_w screen_h < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

# 1. The place of the window. The user moves and sizes the window; Close
# stores the frame's own rectangle, and the next start puts the frame there.
start_program
xdotool windowsize --sync "$wid" 900 600 || true
xdotool windowmove --sync "$wid" 150 160 || true
sleep 0.5
read -r gx gy gw gh <<<"$(outer_geometry)"
import -window root "$out/wm-$wm-before-close.png"
close_program "the first start"
[ "$(pair_of size)" = "$gw $gh" ] || fail "Close stored the size $(pair_of size), not the frame's $gw $gh"
[ "$(pair_of position)" = "$gx $((screen_h - gy - gh))" ] ||
  fail "Close stored the position $(pair_of position), not the frame's $gx $((screen_h - gy - gh))"
stored="$(grep -E '^(position|size)=' kelmsort.ini)"

# A program window that names no process (no _NET_WM_PID, as xlogo), for
# Show application; where the manager keeps desktops, on the second one. Its
# program has a name of its own, so that the tree shows which row is its,
# also beside the windows of tests that run at the same time.
cp "$testwindow" "$work/kelmtarget"
"$work/kelmtarget" kelmsort-target --no-pid >"$work/target" &
target_pid=$!
for _ in $(seq 200); do [ -s "$work/target" ] && break; sleep 0.05; done
target="$(head -1 "$work/target")"
[ -n "$target" ] || fail "the target window did not open"
wait_managed "$target" || fail "$wm did not manage the target window"
if [ "$ewmh" = 1 ]; then
  wmctrl -i -r "$target" -t 1
  for _ in $(seq 100); do
    xprop -id "$target" _NET_WM_DESKTOP | grep -q "= 1$" && break
    sleep 0.05
  done
  xprop -id "$target" _NET_WM_DESKTOP | grep -q "= 1$" || fail "the target did not move to the second desktop"
fi

start_program
read -r sx sy sw sh <<<"$(outer_geometry)"
[ "$sx $sy $sw $sh" = "$gx $gy $gw $gh" ] || fail "the frame came back at $sx,$sy ${sw}x$sh, not at $gx,$gy ${gw}x$gh"
import -window root "$out/wm-$wm-second-start.png"

# 2. Show application. The user expands the tree, picks the target's row by
# typing its program's name in the tree and presses Show application.
timeout 5 xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || timeout 5 xdotool windowfocus --sync "$wid" || true
cx="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left X: *\(-*[0-9]*\)/\1/p')"
cy="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left Y: *\(-*[0-9]*\)/\1/p')"
timeout 5 xdotool mousemove --sync $((cx + 391)) $((cy + 38)) click 1
sleep 0.3
timeout 5 xdotool mousemove --sync $((cx + 34)) $((cy + 109)) click 1
sleep 0.2
xdotool type --delay 40 "$work/kelmtarget"
sleep 0.5
timeout 5 xdotool mousemove --sync $((cx + 230)) $((cy + 38)) click 1
shown=0
for _ in $(seq 100); do
  if [ "$ewmh" = 1 ]; then
    xprop -root _NET_CURRENT_DESKTOP | grep -q "= 1$" && [ "$(($(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')))" = "$((target))" ] && { shown=1; break; }
  else
    top="$(topmost)"
    [ "$(xdotool getwindowfocus)" = "$((target))" ] && [ "$((top))" = "$(($(frame_of "$target")))" ] && { shown=1; break; }
  fi
  sleep 0.05
done
import -window root "$out/wm-$wm-show-application.png"
if [ "$ewmh" = 1 ]; then
  [ "$shown" = 1 ] || fail "Show application did not bring the target forward (desktop $(xprop -root _NET_CURRENT_DESKTOP), active $(xprop -root _NET_ACTIVE_WINDOW), target $target)"
  wmctrl -s 0
else
  [ "$shown" = 1 ] || fail "Show application did not raise and focus the target (focus $(xdotool getwindowfocus), target $target)"
fi
close_program "the second start"
[ "$(grep -E '^(position|size)=' kelmsort.ini)" = "$stored" ] || fail "a start without a change moved the window: $(grep -E '^(position|size)=' kelmsort.ini), was $stored"

# A window manager that frames the window only long after the program showed
# it, as on a busy machine: the frame comes back where it was all the same.
kill -STOP "$X_WM_PID"
start_program 8
read -r sx sy sw sh <<<"$(outer_geometry)"
[ "$sx $sy $sw $sh" = "$gx $gy $gw $gh" ] ||
  fail "framed late, the frame came back at $sx,$sy ${sw}x$sh, not at $gx,$gy ${gw}x$gh"
close_program "the late framing"

# 3. The floating tool bar: the hints of a fixed-size tool window.
printf '[kelmsort]\nFontVector=00000000\nFontNonProp=00000000\nFontFace=48656C76\nFontSize=08000000\nFontBold=00000000\nFontItalic=00000000\ntoolbar=80000000\n' >kelmsort.ini
start_program
bar=""
for _ in $(seq 100); do
  bar="$(xdotool search --onlyvisible --name "^Torvane's Toolbar\$" 2>/dev/null | head -1 || true)"
  [ -n "$bar" ] && break
  sleep 0.05
done
[ -n "$bar" ] || fail "the stored floating tool bar did not show"
wait_managed "$bar" || fail "$wm did not manage the floating tool bar"
sleep 0.3
hints="$(xprop -id "$bar" WM_NORMAL_HINTS)"
min="$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\)/\1/p' <<<"$hints")"
max="$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\)/\1/p' <<<"$hints")"
[ -n "$min" ] && [ "$min" = "$max" ] || fail "the floating tool bar's minimum and maximum sizes differ: $hints"
xprop -id "$bar" _NET_WM_WINDOW_TYPE | grep -q "= _NET_WM_WINDOW_TYPE_UTILITY" || fail "the floating tool bar is not a utility window: $(xprop -id "$bar" _NET_WM_WINDOW_TYPE)"
xprop -id "$bar" _NET_WM_STATE | grep -q "_NET_WM_STATE_SKIP_TASKBAR" || fail "the floating tool bar has a task-bar entry: $(xprop -id "$bar" _NET_WM_STATE)"
# The Motif functions: move and close only.
motif="$(xprop -id "$bar" _MOTIF_WM_HINTS | sed -n 's/.*= \(.*\)/\1/p')"
[ "$(cut -d, -f2 <<<"$motif" | tr -d ' ')" = 0x24 ] || fail "the floating tool bar offers more than move and close: $motif"
if [ "$ewmh" = 1 ]; then
  actions="$(xprop -id "$bar" _NET_WM_ALLOWED_ACTIONS)"
  case "$actions" in
    *_NET_WM_ACTION_RESIZE* | *_NET_WM_ACTION_MAXIMIZE*) fail "$wm lets the user resize or maximize the floating tool bar: $actions" ;;
  esac
fi
import -window root "$out/wm-$wm-floating-toolbar.png"
close_program "the floating tool bar"

echo "end to end on $wm: passed"
