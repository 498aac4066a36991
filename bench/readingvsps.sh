#!/usr/bin/env bash
# Times one full reading of this host (bench/readonce) against `ps -eLf` and
# `pstree -p`, on the machine as it is and again with 5,000 extra sleeping
# processes that the script starts and ends itself, and prints the ratios.
#   bench/readingvsps.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-15}"
extra="${KELMSORT_BENCH_EXTRA:-5000}"
readonce="$build/bench/readonce"
[ -x "$readonce" ] || { echo "build $readonce first (cmake --build $build)" >&2; exit 1; }
command -v pstree >/dev/null || { echo "pstree is missing (package psmisc)" >&2; exit 1; }

sleepers=()
cleanup() {
  if [ ${#sleepers[@]} -gt 0 ]; then
    kill -KILL "${sleepers[@]}" 2>/dev/null || true
    sleepers=()
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The median of `runs` runs of a command, in milliseconds, each timed from
# outside with its start-up included (like the figures of farm-bench).
median_ms() {
  local times=() t0 t1
  "$@" >/dev/null 2>&1  # warm-up
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)] / 1000}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

measure() {
  local label="$1"
  local procs threads
  procs=$( (ls -d /proc/[0-9]* 2>/dev/null || true) | wc -l)
  threads=$( (ps -eLf --no-headers 2>/dev/null || true) | wc -l)
  local r p t
  r=$(median_ms "$readonce")
  p=$(median_ms ps -eLf)
  t=$(median_ms pstree -p)
  local inproc
  inproc=$("$readonce" 20)
  printf '%-22s %6s procs %6s threads | reading %8s ms | ps -eLf %8s ms | pstree -p %8s ms | reading/ps %5s | reading/pstree %5s\n' \
    "$label" "$procs" "$threads" "$r" "$p" "$t" "$(ratio "$r" "$p")" "$(ratio "$r" "$t")"
  echo "    in the program (20 readings): $inproc"
}

echo "medians of $runs runs each, wall time of the whole command, $(nproc) cores"
measure "as it is"

echo "starting $extra sleeping processes ..."
for _ in $(seq "$extra"); do
  sleep 100000 &
  sleepers+=($!)
  # Not a job of the shell: no notice of its end is printed.
  disown $!
done
# Wait until every sleeper has replaced its shell copy by sleep itself.
for _ in $(seq 100); do
  n=$(pgrep -c -x sleep || true)
  [ "$n" -ge "$extra" ] && break
  sleep 0.1
done
measure "with $extra sleepers"
cleanup
echo "sleepers ended"
