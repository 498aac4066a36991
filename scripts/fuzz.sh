#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs them for
# SECONDS seconds in all (default 60) on copies of their seed corpora: two
# thirds of the time the snapshot, one third the profile's parser. Fails on
# a crash, a sanitizer report or an input that runs longer than 10 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
snapshot_seconds=$((seconds * 2 / 3))
profile_seconds=$((seconds - snapshot_seconds))
dir=build-fuzz

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKELMSORT_FUZZ=ON -DKELMSORT_TESTS=OFF -DKELMSORT_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target snapshot_fuzz snapshot_fuzz_seeds profile_fuzz

# fuzz NAME SECONDS SEEDS: runs NAME on a fresh copy of the seed folder.
fuzz() {
  local name="$1" time="$2" seeds="$3"
  local corpus="$dir/fuzz-$name-corpus" artifacts="$dir/fuzz-$name-artifacts" log="$dir/fuzz-$name.log"
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp "$seeds"/* "$corpus"/
  echo "fuzzing $name for ${time}s (log: $log)"
  # libFuzzer exits non-zero on a crash, a sanitizer report or a timeout;
  # its progress goes to the log, and only the end of it to the terminal.
  if ! "$dir/fuzz/${name}_fuzz" -max_total_time="$time" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzzing FAILED; the input that failed is in $artifacts/"
    exit 1
  fi
  grep -E '^(Done|stat::)' "$log"
}

rm -rf "$dir/fuzz-snapshot-seeds"
mkdir -p "$dir/fuzz-snapshot-seeds"
"$dir/fuzz/snapshot_fuzz_seeds" "$dir/fuzz-snapshot-seeds"
fuzz snapshot "$snapshot_seconds" "$dir/fuzz-snapshot-seeds"
fuzz profile "$profile_seconds" fuzz/profile-seeds
