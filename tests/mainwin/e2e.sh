#!/usr/bin/env bash
# End to end, as a user starts the program: the built program in a fresh
# directory under an X server of its own with openbox. The window appears
# with its title; closing it through the window manager writes the four
# layout keys; a second start restores size, position and split; a stored
# floating tool bar shows beside the frame. The start-ups that go wrong are
# startup_e2e.sh.
#
#   e2e.sh PROGRAM OUTPUT_DIR WMCLOSE
set -euo pipefail
program="$(realpath "$1")"
out="$(realpath -m "$2")"
wmclose="$(realpath "$3")"
mkdir -p "$out"
source "$(dirname "$0")/xsession.sh"

work="$(mktemp -d /tmp/kelmsort-e2e-XXXXXX)"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
title="Torvane Ostrelle 1998"

start_x_session 1
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"

# Starts the program and waits for its main window; sets app_pid and wid.
start_program() {
  "$program" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  wid=""
  for _ in $(seq 200); do
    wid="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)"
    [ -n "$wid" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared: $(cat "$work/stderr")"
    sleep 0.05
  done
  [ -n "$wid" ] || fail "no window titled \"$title\" appeared"
  # Let the window manager frame and place it.
  sleep 0.5
}

# Closes the window through the window manager and waits for the program.
close_program() {
  # The window manager is asked to close it, as its close button does; the
  # request is repeated every 5 s until the program ends (at most 30 s).
  for i in $(seq 600); do
    [ $((i % 100)) = 1 ] && "$wmclose" "$wid"
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    import -window root "$out/mainwin-close-failed.png" 2>/dev/null || true
    fail "the program did not end when its window was closed after $1 (active: \"$(xdotool getactivewindow getwindowname 2>/dev/null || true)\"; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'))"
  fi
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  [ "$rc" = 0 ] || fail "the program ended with $rc: $(cat "$work/stderr")"
}

# The outer rectangle of the window (frame included) as "x y width height".
outer_geometry() {
  local frame
  frame="$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)/\1 \2 \3 \4/p')"
  read -r l r t b <<<"${frame:-0 0 0 0}"
  local x y w h
  x="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left X: *\(-*[0-9]*\)/\1/p')"
  y="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left Y: *\(-*[0-9]*\)/\1/p')"
  w="$(xwininfo -id "$wid" | sed -n 's/.*Width: *\([0-9]*\)/\1/p')"
  h="$(xwininfo -id "$wid" | sed -n 's/.*Height: *\([0-9]*\)/\1/p')"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

key_of() { sed -n "s/^$1=//p" kelmsort.ini; }
hex_text() { printf "$(sed 's/../\\x&/g' <<<"$1")"; }

# First start: no profile.
start_program
xprop -id "$wid" WM_NAME | grep -q "\"$title\"" || fail "WM_NAME is not \"$title\""
import -window root "$out/mainwin-first-start.png"
# The pointer on the Kill button (the second button of the bar): the bubble
# and the info line, for the picture.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 80)) $((Y + 45))
sleep 0.3
import -window root "$out/mainwin-flyover-kill.png"
xdotool mousemove --sync 5 5
[ "$(cat kelmsort.ini)" = "$(printf '[kelmsort]\ntoolbar=7C000000')" ] || fail "after the first start the profile is not toolbar=124 alone: $(cat kelmsort.ini)"

# The user places the window and moves the split bar.
xdotool windowsize --sync "$wid" 900 600
xdotool windowmove --sync "$wid" 100 80
# Wait until the window manager has settled the frame.
previous=""
for _ in $(seq 50); do
  sleep 0.1
  now="$(outer_geometry)"
  [ "$now" = "$previous" ] && break
  previous="$now"
done
read -r gx gy gw gh <<<"$(outer_geometry)"
# The split bar between the tree and the list stands at 80 % of the client's
# width; the user drags it to about half.
client_x="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left X: *\(-*[0-9]*\)/\1/p')"
client_w="$(xwininfo -id "$wid" | sed -n 's/.*Width: *\([0-9]*\)/\1/p')"
client_y="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left Y: *\(-*[0-9]*\)/\1/p')"
bar_x=$((client_x + (client_w - 6) * 80 / 100 + 3))
bar_y=$((client_y + 300))
xdotool mousemove --sync "$bar_x" "$bar_y" mousedown 1 mousemove --sync $((bar_x - 200)) "$bar_y" mouseup 1
sleep 0.3
import -window root "$out/mainwin-before-close.png"
close_program "the first start"

for k in splitprop_can1 splitprop_can2 position size; do
  grep -q "^$k=" kelmsort.ini || fail "closing did not write \"$k\": $(cat kelmsort.ini)"
done
left="$(hex_text "$(key_of splitprop_can1)")"
right="$(hex_text "$(key_of splitprop_can2)")"
[ $((left + right)) = 100 ] || fail "the split shares $left and $right do not sum to 100"
[ "$left" -lt 75 ] || fail "the moved split bar was not stored ($left)"
cp kelmsort.ini "$work/after-first-close.ini"

# Second start: the same place, size and split (the window is placed again
# once the window manager has framed it).
start_program
for _ in $(seq 50); do
  read -r sx sy sw sh <<<"$(outer_geometry)"
  [ "$sx $sy $sw $sh" = "$gx $gy $gw $gh" ] && break
  sleep 0.1
done
[ "$sw $sh" = "$gw $gh" ] || fail "size not restored: $sw x $sh, was $gw x $gh"
[ "$sx $sy" = "$gx $gy" ] || fail "position not restored: $sx,$sy, was $gx,$gy"
import -window root "$out/mainwin-second-start.png"
close_program "the second start"
[ "$(hex_text "$(key_of splitprop_can1)")" = "$left" ] || fail "split not restored: $(hex_text "$(key_of splitprop_can1)"), was $left"
for k in position size; do
  [ "$(key_of $k)" = "$(grep "^$k=" "$work/after-first-close.ini" | cut -d= -f2)" ] || fail "\"$k\" changed over a start without a change"
done

# A stored floating tool bar (it takes effect with the font keys) shows beside
# the frame, inside the screen, and stays above the frame when the user
# clicks into the frame.
printf '[kelmsort]\nFontVector=00000000\nFontNonProp=00000000\nFontFace=48656C76\nFontSize=08000000\nFontBold=00000000\nFontItalic=00000000\ntoolbar=80000000\n' >kelmsort.ini
start_program
bar=""
for _ in $(seq 100); do
  bar="$(xdotool search --onlyvisible --name "^Torvane's Toolbar\$" 2>/dev/null | head -1 || true)"
  [ -n "$bar" ] && break
  sleep 0.05
done
[ -n "$bar" ] || fail "the stored floating tool bar did not show"
sleep 0.5
read -r fx fy fw fh <<<"$(outer_geometry)"
eval "$(xdotool getwindowgeometry --shell "$bar")"
bx=$X by=$Y bw=$WIDTH bh=$HEIGHT
[ "$bx" -ge "$fx" ] && [ "$bx" -lt $((fx + fw)) ] && [ "$by" -ge "$fy" ] && [ "$by" -lt $((fy + fh)) ] ||
  fail "the floating tool bar stands at $bx,$by, not beside the frame at $fx,$fy ${fw}x$fh"
read -r sw sh < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
[ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le "$sw" ] && [ $((by + bh)) -le "$sh" ] ||
  fail "the floating tool bar leaves the screen: $bx,$by ${bw}x$bh"
xdotool mousemove --sync $((fx + fw / 2)) $((fy + fh - 60)) click 1
sleep 0.5
stacking="$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')"
frame_at=-1 bar_at=-1 i=0
for w in $stacking; do
  [ $((w)) = $((wid)) ] && frame_at=$i
  [ $((w)) = $((bar)) ] && bar_at=$i
  i=$((i + 1))
done
[ "$bar_at" -gt "$frame_at" ] || fail "a click into the frame put the floating tool bar below it ($stacking)"
import -window root "$out/mainwin-floating-toolbar.png"
close_program "the floating tool bar"

echo "end to end: passed"
