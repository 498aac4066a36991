#!/usr/bin/env bash
# Start-up time of the program: from exec to its main window shown (mapped
# and viewable), measured from outside under an X server of its own with
# openbox, first with this machine's processes and then with 5,000 extra
# sleeping processes, which the script starts and ends itself.
#
#   bench/startup.sh [PROGRAM] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build/window/kelmsort}")"
runs="${2:-5}"
[ -x "$program" ] || { echo "no program at $program (build it first: cmake --build build --target kelmsort)" >&2; exit 1; }
source "$root/tests/mainwin/xsession.sh"

extra=()
work="$(mktemp -d /tmp/kelmsort-bench-XXXXXX)"
cleanup() {
  if [ ${#extra[@]} -gt 0 ]; then kill "${extra[@]}" 2>/dev/null || true; wait "${extra[@]}" 2>/dev/null || true; fi
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT
start_x_session 1

title="Torvane Ostrelle 1998"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# One start in a fresh directory (no profile); prints the milliseconds until
# the window is viewable.
one_start() {
  local dir="$work/run$1" t0 t1 pid wid=""
  mkdir -p "$dir"
  cd "$dir"
  t0="$(now_ms)"
  "$program" >/dev/null 2>&1 &
  pid=$!
  while [ -z "$wid" ]; do
    wid="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)"
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; return 1; }
  done
  t1="$(now_ms)"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  cd "$work"
  echo $((t1 - t0))
}

measure() {
  local label="$1" times=() i
  one_start warm >/dev/null  # fills the file caches
  for i in $(seq "$runs"); do times+=("$(one_start "$i")"); done
  local sorted
  sorted="$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')"
  local median
  median="$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")"
  printf '%-40s processes %6d  median %5d ms  (runs: %s)\n' "$label" "$(ls /proc | grep -c '^[0-9]')" "$median" "$sorted"
}

measure "this machine's processes"

for i in $(seq 5000); do
  sleep 3600 &
  extra+=($!)
done
measure "with 5,000 extra sleeping processes"
