#!/usr/bin/env bash
# End to end, a long report line as a user reads it: the built program in its
# default window under an X server of its own with openbox. The user
# refreshes (the whole tree opens), picks openbox's row by typing its name,
# and scrolls the details pane sideways with the wheel: openbox's import
# line, wider than the pane, runs to the pane's edge at first, and the wheel
# brings its end into the pane (the line is not cut short); the tree and the
# PID/PPID list stay as they are, and scrolling back shows the pane as it
# was. Screenshots of the pane before and after go to the output directory.
#
#   details_e2e.sh PROGRAM OUTPUT_DIR WMCLOSE
set -euo pipefail
program="$(realpath "$1")"
out="$(realpath -m "$2")"
wmclose="$(realpath "$3")"
mkdir -p "$out"
source "$(dirname "$0")/xsession.sh"

work="$(mktemp -d /tmp/kelmsort-details-e2e-XXXXXX)"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  import -window root "$out/details-failure.png" 2>/dev/null || true
  echo "FAIL: $*" >&2
  exit 1
}
title="Torvane Ostrelle 1998"
box_title="A message for you ..."

start_x_session 1 || fail "no X session with openbox could be started"
openbox_path="$(readlink -f "/proc/$X_WM_PID/exe")"
cd "$work"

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
for _ in $(seq 200); do
  xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "=" && break
  sleep 0.05
done
sleep 0.5
timeout 5 xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true

# The client area; the tool bar stands at its top, the info line at its
# bottom. The tree takes the left two fifths, the details pane the next two,
# the PID/PPID list the last fifth.
eval "$(xdotool getwindowgeometry --shell "$wid")"
cx=$X cy=$Y cw=$WIDTH ch=$HEIGHT
[ "$cw" -le 800 ] || fail "the default window is $cw wide, wider than the pane sizes this test expects"
button_y=$((cy + 38))

# Refresh opens the whole tree (with no row picked it says so in a box).
timeout 5 xdotool mousemove --sync $((cx + 131)) "$button_y" click 1
wait_window "$box_title" >/dev/null || fail "Refresh showed no message box"
xdotool key Return
wait_window "$box_title" gone || fail "the refresh box did not close on Enter"

# The user clicks into the tree and types openbox's name: its row gets the
# cursor and the details pane shows its report.
timeout 5 xdotool mousemove --sync $((cx + 34)) $((cy + 109)) click 1
sleep 0.2
xdotool type --delay 30 "$openbox_path"
sleep 0.8

# Crops of the three panes, inside their borders, from a picture of the
# window.
top=$((90)) height=$((ch - 150))
crop() { # picture pane out
  local x0 x1
  case "$2" in
    tree) x0=8 x1=$((cw * 2 / 5 - 8)) ;;
    details) x0=$((cw * 2 / 5 + 8)) x1=$((cw * 4 / 5 - 8)) ;;
    list) x0=$((cw * 4 / 5 + 8)) x1=$((cw - 8)) ;;
  esac
  convert "$1" -crop "$((x1 - x0))x${height}+${x0}+${top}" +repage "$3"
}
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != 0 ]; }

# How the lines of a picture of the details pane end: "sb X" where the
# pane's vertical scroll bar begins, then for each pixel row "Y X" with the
# rightmost dark (text) pixel of that row, -1 for a row without text.
ink_profile() {
  convert "$1" -colorspace Gray -depth 8 txt:- | awk -F'[,:() ]+' '
    NR == 1 { split($0, size, "[ ,]+"); w = size[5]; h = size[6]; next }
    { x = $1; y = $2; g = $3
      if (g < 250) tinted[x]++
      if (g < 160 && (!(y in last) || x > last[y])) last[y] = x }
    END {
      sb = w
      for (x = int(w / 2); x < w; x++) if (tinted[x] >= 0.9 * h) { sb = x; break }
      print "sb", sb
      for (y = 0; y < h; y++) print y, ((y in last) && last[y] < sb ? last[y] : -1)
    }'
}
# The rightmost text pixel of the pixel rows $2 to $3 in the profile $1.
band_end() { awk -v a="$2" -v b="$3" '$1 != "sb" && $1 >= a && $1 <= b && $2 > m { m = $2 } BEGIN { m = -1 } END { print m }' "$1"; }

import -window "$wid" "$work/before.png"
for pane in tree details list; do crop "$work/before.png" $pane "$work/before-$pane.png"; done
cp "$work/before-details.png" "$out/details-before-scroll.png"

# The first line wider than the pane, openbox's import line (the lines of
# the module section above it are short): its text runs up to the pane's
# scroll bar.
ink_profile "$work/before-details.png" >"$work/before.ink"
sb="$(awk '$1 == "sb" { print $2 }' "$work/before.ink")"
read -r band_top band_bottom < <(awk -v sb="$sb" '
  $1 == "sb" { next }
  $2 >= 0 { if (top < 0) top = $1; bottom = $1; if ($2 > m) m = $2; next }
  top >= 0 { if (m >= sb - 4) { print top, bottom; exit } top = -1; m = -1 }
  BEGIN { top = -1; m = -1 }' "$work/before.ink") || true
[ -n "${band_top:-}" ] || fail "no line of openbox's report runs to the details pane's edge at $sb: the import line stops short of it, cut or elided"

# The wheel sideways over the details pane, a notch at a time, until the
# line's end shows inside the pane with room to its right.
timeout 5 xdotool mousemove --sync $((cx + cw * 3 / 5)) $((cy + ch / 2))
notches=0
line_end=""
while [ "$notches" -lt 40 ]; do
  xdotool click 7
  notches=$((notches + 1))
  sleep 0.3
  import -window "$wid" "$work/after.png"
  crop "$work/after.png" details "$work/after-details.png"
  ink_profile "$work/after-details.png" >"$work/after.ink"
  line_end="$(band_end "$work/after.ink" "$band_top" "$band_bottom")"
  if [ "$line_end" -ge 0 ] && [ "$line_end" -lt $((sb - 12)) ]; then break; fi
  line_end=""
done
[ -n "$line_end" ] || fail "after $notches notches of the wheel the import line's end did not come into the details pane"
for pane in tree list; do crop "$work/after.png" $pane "$work/after-$pane.png"; done
cp "$work/after-details.png" "$out/details-after-scroll.png"
cp "$work/after.png" "$out/details-window-after-scroll.png"
differs "$work/before-tree.png" "$work/after-tree.png" && fail "scrolling the details pane moved the tree"
differs "$work/before-list.png" "$work/after-list.png" && fail "scrolling the details pane moved the PID/PPID list"

# Back to the start: the pane shows its lines from their beginnings again.
xdotool click --repeat $((notches + 5)) --delay 20 6
sleep 0.8
import -window "$wid" "$work/back.png"
crop "$work/back.png" details "$work/back-details.png"
differs "$work/before-details.png" "$work/back-details.png" && fail "scrolling back did not bring the details pane back"

# Close ends the program.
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
echo "details end to end: passed"
