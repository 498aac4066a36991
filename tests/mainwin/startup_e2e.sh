#!/usr/bin/env bash
# End to end, the start-ups that go wrong or need care, as a user meets them:
# the built program under an X server of its own with openbox.
#
# - A working directory in which the profile cannot be written: a box with
#   the write's failure and no title of its own comes first, then the window
#   starts; closing it shows the failed layout write the same way and ends
#   the program normally.
# - A profile that cannot be parsed or opened (a directory or a FIFO in its
#   place): a box without a title of its own says why, no window appears,
#   the program ends with an error and the profile stays as it was, byte for
#   byte; the message is on standard error too.
# - A stored size of 0 by 0 keeps the frame's own outer size at the stored
#   position; a stored rectangle below the frame's minimum keeps its stored
#   lower-left corner, also when the window manager frames the window late.
# - A file-size limit below the profile's size: the failed writes are shown
#   as in an unwritable directory, and nothing is left beside the profile.
#
#   startup_e2e.sh PROGRAM OUTPUT_DIR WMCLOSE
set -euo pipefail
program="$(realpath "$1")"
out="$(realpath -m "$2")"
wmclose="$(realpath "$3")"
mkdir -p "$out"
source "$(dirname "$0")/xsession.sh"

work="$(mktemp -d /tmp/kelmsort-startup-e2e-XXXXXX)"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x_session
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  import -window root "$out/startup-failure.png" 2>/dev/null || true
  echo "FAIL: $*" >&2
  exit 1
}
title="Torvane Ostrelle 1998"

start_x_session 1
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
screen_height="$(xdpyinfo | sed -n 's/.*dimensions: *[0-9]*x\([0-9]*\) pixels.*/\1/p')"

# Starts the program in that directory; sets app_pid.
start_in() {
  (cd "$1" && exec "$program") >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
}

# Runs the command until it prints something, for at most 10 s and no
# longer than the program runs, and prints that.
poll() {
  local found
  for _ in $(seq 200); do
    found="$("$@")"
    [ -n "$found" ] && { echo "$found"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# A window of the program that the window manager frames, other than its
# main window: a message box.
find_box() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr -d ','); do
    [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')" = "$app_pid" ] || continue
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" != "$title" ] && { echo "$id"; return 0; }
  done
}
find_main() { xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true; }
wait_box() { poll find_box; }
wait_main() { poll find_main; }

# The box's title as the window manager reads it: both names are empty (the
# drawing system would otherwise fill an empty title with the program's name).
expect_untitled() {
  local names
  names="$(xprop -id "$1" _NET_WM_NAME WM_NAME)"
  grep -Eqx '_NET_WM_NAME\(UTF8_STRING\) = ("")? *' <<<"$names" && grep -Eqx 'WM_NAME\([A-Z_]+\) = ("")? *' <<<"$names" ||
    fail "$2: the box has a title: $names"
}

# Waits until the program has ended; sets rc to its exit code.
wait_end() {
  for _ in $(seq 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$app_pid" 2>/dev/null && return 1
  rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
}

# The outer rectangle of the main window (frame included) as
# "x y width height" in the screen's top-left coordinates, once the window
# manager has settled it.
settled_geometry() {
  local previous="" now="" frame l r t b x y w h
  for _ in $(seq 50); do
    frame="$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)/\1 \2 \3 \4/p')"
    read -r l r t b <<<"${frame:-0 0 0 0}"
    eval "$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p; s/.*Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p; s/.*Width: *\([0-9]*\)/w=\1/p; s/.*Height: *\([0-9]*\)/h=\1/p')"
    now="$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
    [ -n "$frame" ] && [ "$now" = "$previous" ] && break
    previous="$now"
    sleep 0.1
  done
  echo "$now"
}

# Closes the main window through the window manager; the program ends.
close_main() {
  "$wmclose" "$1"
  wait_end || fail "$2: the program did not end when its window was closed"
  [ "$rc" = 0 ] || fail "$2: the program ended with $rc: $(cat "$work/stderr")"
}

# 1. The working directory refuses new files (the profile's write makes one):
# a directory without write permission, or /proc where that does not stop
# this user (root).
readonly_dir="$work/readonly"
mkdir "$readonly_dir"
chmod 555 "$readonly_dir"
if touch "$readonly_dir/probe" 2>/dev/null; then
  rm -f "$readonly_dir/probe"
  readonly_dir=/proc
fi
if touch "$readonly_dir/kelmsort-probe" 2>/dev/null; then
  rm -f "$readonly_dir/kelmsort-probe"
  echo "SKIP the unwritable start-up: no directory refuses new files to this user"
else
  start_in "$readonly_dir"
  box="$(wait_box)" || fail "no box told that the profile cannot be written: $(cat "$work/stderr")"
  expect_untitled "$box" "the failed write at start-up"
  xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 && fail "the window showed before the box was answered"
  import -window root "$out/startup-unwritable-box.png"
  "$wmclose" "$box"
  wid="$(wait_main)" || fail "the window did not start after the failed write: $(cat "$work/stderr")"
  sleep 0.5
  "$wmclose" "$wid"
  box="$(wait_box)" || fail "closing in an unwritable directory showed no box"
  expect_untitled "$box" "the failed write on close"
  "$wmclose" "$box"
  wait_end || fail "the program did not end after the failed write on close was shown"
  [ "$rc" = 0 ] || fail "the program ended with $rc in an unwritable directory: $(cat "$work/stderr")"
  [ -e "$readonly_dir/kelmsort.ini" ] && fail "a profile appeared in the unwritable directory"
fi

# 2. A profile that cannot be parsed, and ones that cannot be opened (a
# directory, or a FIFO that must not be waited on, in its place).
# The directory's entries with their times, and the profile's bytes.
state_of() {
  ls -la --time-style=full-iso "$1" "$1/kelmsort.ini"
  if [ -f "$1/kelmsort.ini" ]; then od -c "$1/kelmsort.ini"; fi
}
for kind in corrupt directory fifo; do
  dir="$work/$kind"
  mkdir "$dir"
  if [ "$kind" = corrupt ]; then
    printf 'this is not a profile\n[kelmsort\n' >"$dir/kelmsort.ini"
  elif [ "$kind" = directory ]; then
    mkdir "$dir/kelmsort.ini"
  else
    mkfifo "$dir/kelmsort.ini"
  fi
  before="$(state_of "$dir")"
  start_in "$dir"
  box="$(wait_box)" || fail "$kind profile: no box told why the program does not start (stderr: $(cat "$work/stderr"))"
  expect_untitled "$box" "$kind profile"
  xdotool search --name "^${title}\$" >/dev/null 2>&1 && fail "$kind profile: a window appeared"
  import -window root "$out/startup-$kind-profile.png"
  "$wmclose" "$box"
  wait_end || fail "$kind profile: the program did not end once its box was answered"
  [ "$rc" != 0 ] || fail "$kind profile: the program ended without an error"
  grep -q "kelmsort.ini" "$work/stderr" || fail "$kind profile: the message on standard error does not name the profile: $(cat "$work/stderr")"
  after="$(state_of "$dir")"
  [ "$before" = "$after" ] || fail "$kind profile: the profile's directory changed: $before // $after"
done

# 3. The window group. The frame's own outer size, from a start without a
# stored rectangle.
home="$work/home"
mkdir "$home"
start_in "$home"
wid="$(wait_main)" || fail "the window did not start: $(cat "$work/stderr")"
read -r _ _ own_w own_h <<<"$(settled_geometry "$wid")"
close_main "$wid" "the first start"

# "size" 0 by 0 with "position" (120, 150): the frame's own outer size there.
printf '[kelmsort]\nsize=0000000000000000\nposition=7800000096000000\n' >"$home/kelmsort.ini"
start_in "$home"
wid="$(wait_main)" || fail "the window did not start with a size of 0 by 0: $(cat "$work/stderr")"
read -r x y w h <<<"$(settled_geometry "$wid")"
import -window root "$out/startup-zero-size.png"
[ "$w $h" = "$own_w $own_h" ] || fail "a stored size of 0 by 0 gave $w x $h, not the frame's own $own_w x $own_h"
[ "$x $((screen_height - y - h))" = "120 150" ] || fail "a stored size of 0 by 0 placed the lower-left corner at $x,$((screen_height - y - h)), not 120,150"
close_main "$wid" "a size of 0 by 0"

# A rectangle of 40 by 30 at (100, 200), far below the frame's minimum: the
# frame grows up and to the right from the stored lower-left corner.
printf '[kelmsort]\nsize=280000001E000000\nposition=64000000C8000000\n' >"$home/kelmsort.ini"
start_in "$home"
wid="$(wait_main)" || fail "the window did not start with a small rectangle: $(cat "$work/stderr")"
read -r x y w h <<<"$(settled_geometry "$wid")"
import -window root "$out/startup-small-rectangle.png"
[ "$w" -gt 40 ] && [ "$h" -gt 30 ] || fail "the small rectangle was not grown to the frame's minimum: $w x $h"
[ "$x $((screen_height - y - h))" = "100 200" ] || fail "the small rectangle's lower-left corner moved to $x,$((screen_height - y - h)), not 100,200"
close_main "$wid" "a small rectangle"

# The same, with a window manager that frames the window only long after the
# program showed it, as on a busy machine: the same lower-left corner.
printf '[kelmsort]\nsize=280000001E000000\nposition=64000000C8000000\n' >"$home/kelmsort.ini"
kill -STOP "$X_WM_PID"
start_in "$home"
for _ in $(seq 200); do
  xdotool search --name "^${title}\$" >/dev/null 2>&1 && break
  sleep 0.05
done
sleep 8
kill -CONT "$X_WM_PID"
wid="$(wait_main)" || fail "the window did not start with a small rectangle framed late: $(cat "$work/stderr")"
read -r x y w h <<<"$(settled_geometry "$wid")"
[ "$x $((screen_height - y - h))" = "100 200" ] ||
  fail "framed late, the small rectangle's lower-left corner moved to $x,$((screen_height - y - h)), not 100,200"
close_main "$wid" "a small rectangle framed late"
# 4. A file-size limit below the profile's size (ulimit -f 8: 8 KiB) fails
# every write as a full disk would: a box tells of the failed write at
# start-up, the window starts, closing it shows the failed layout write, and
# the program ends normally. The profile stays as it was, with nothing
# beside it.
limited="$work/limited"
mkdir "$limited"
printf '[kelmsort]\nnote=%s\n' "$(printf '%012000d' 0)" >"$limited/kelmsort.ini"
cp "$limited/kelmsort.ini" "$work/limited-before.ini"
(cd "$limited" && ulimit -f 8 && exec "$program") >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
box="$(wait_box)" || fail "under a file-size limit no box told that the profile cannot be written: $(cat "$work/stderr")"
import -window root "$out/startup-file-size-limit-box.png"
"$wmclose" "$box"
wid="$(wait_main)" || fail "under a file-size limit the window did not start: $(cat "$work/stderr")"
"$wmclose" "$wid"
box="$(wait_box)" || fail "under a file-size limit closing showed no box"
"$wmclose" "$box"
wait_end || fail "under a file-size limit the program did not end after the failed write on close"
[ "$rc" = 0 ] || fail "under a file-size limit the program ended with $rc: $(cat "$work/stderr")"
cmp -s "$limited/kelmsort.ini" "$work/limited-before.ini" || fail "under a file-size limit the profile changed"
[ "$(ls -A "$limited")" = "kelmsort.ini" ] || fail "under a file-size limit files were left beside the profile: $(ls -A "$limited")"
echo "start-up end to end: passed"
