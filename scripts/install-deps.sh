#!/usr/bin/env bash
# Installs the host packages that building, running and testing need, when
# any of them is missing. Debian/Ubuntu only; needs root or sudo.
set -euo pipefail

build=(cmake g++ pkg-config qt6-base-dev qt6-svg-dev libelf-dev libx11-dev libxres-dev libgtest-dev libgmock-dev libbenchmark-dev)
run=(libqt6svg6 fonts-dejavu-core)
tests=(xvfb xauth xdotool x11-utils imagemagick openbox fluxbox twm wmctrl procps psmisc clang libclang-rt-14-dev acl)

want=("${build[@]}" "${run[@]}")
if [ "${1:-}" = "--tests" ]; then want+=("${tests[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
