#!/usr/bin/env bash
# Installs what Kelvo needs to build and test on Debian 12, when it is missing.
set -euo pipefail

packages=(cmake ninja-build ccache g++ qt6-base-dev qt6-base-dev-tools libgl-dev
          clang libclang-rt-dev clang-format clang-tidy libbenchmark-dev xvfb xauth dpkg-dev appstream
          g++-mingw-w64-x86-64-posix dbus)
if [ "${KELVO_WITH_WINE:-1}" = 1 ]; then
    packages+=(wine wine64)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" != 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
