#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the user's
# display. The program keeps its settings in kelmsort.ini in the directory
# from which this script is started.
# KELMSORT_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
here="$(pwd)"
cd "$(dirname "$0")/.."
root="$(pwd)"
./scripts/install-deps.sh
dir="${KELMSORT_BUILD_DIR:-build}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"$(nproc)" --target kelmsort
if [ -z "${DISPLAY:-}" ]; then
  echo "No display (DISPLAY is empty): start it in a virtual X server with  xvfb-run -a ./scripts/run.sh" >&2
  exit 1
fi
case "$dir" in
  /*) program="$dir/window/kelmsort" ;;
  *) program="$root/$dir/window/kelmsort" ;;
esac
cd "$here"
exec "$program"
