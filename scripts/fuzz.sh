#!/usr/bin/env bash
# Builds the libFuzzer target of the snapshot with clang in build-fuzz and runs
# it for SECONDS seconds (default 60) on a copy of the seed corpus. Fails on a
# crash, a sanitizer report or an input that runs longer than 10 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
dir=build-fuzz

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKELMSORT_FUZZ=ON -DKELMSORT_TESTS=OFF -DKELMSORT_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target snapshot_fuzz snapshot_fuzz_seeds

seeds="$dir/fuzz-seeds"
corpus="$dir/fuzz-corpus"
artifacts="$dir/fuzz-artifacts"
rm -rf "$seeds" "$corpus" "$artifacts"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$dir/fuzz/snapshot_fuzz_seeds" "$seeds"
cp "$seeds"/* "$corpus"/

log="$dir/fuzz.log"
echo "fuzzing the snapshot for ${seconds}s (log: $log)"
# libFuzzer exits non-zero on a crash, a sanitizer report or a timeout; its
# progress goes to the log, and only the end of it to the terminal.
if ! "$dir/fuzz/snapshot_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
  tail -n 80 "$log"
  echo "fuzzing FAILED; the input that failed is in $artifacts/"
  exit 1
fi
grep -E '^(Done|stat::)' "$log"
