#!/usr/bin/env bash
# The Windows check: compiles every source file of src/ for Windows with mingw-w64 in
# syntax-only mode, against Debian's Qt headers (which then define Q_OS_WIN, so the
# Windows branches are the ones compiled), with the ui_*.h headers and the definitions
# of the Linux build in BUILD_DIR; then compiles the Windows resource scripts of
# BUILD_DIR/windows with windres. Fails on any error. It proves that the Windows code
# compiles: nothing is linked or run.
#   scripts/windows-check.sh BUILD_DIR [FILE...]   (ctest runs it as windows.compile;
#   FILEs, paths under src/, check only those)
# Exits 77 (ctest: skipped) when the compiler is missing; JOBS sets the parallel runs;
# WINDOWS_CHECK_WERROR=1 (a KELVO_WERROR build) fails on warnings too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: windows-check.sh BUILD_DIR}" && pwd)"
cxx=x86_64-w64-mingw32-g++-posix
windres=x86_64-w64-mingw32-windres
qt=/usr/include/x86_64-linux-gnu/qt6

if ! command -v "$cxx" >/dev/null || ! command -v "$windres" >/dev/null; then
    echo "windows-check: $cxx or $windres is missing; install g++-mingw-w64-x86-64-posix (scripts/setup.sh does)"
    exit 77
fi
if [ ! -f "$build/windows/definitions.txt" ]; then
    echo "windows-check: $build/windows/definitions.txt is missing; configure the build first"
    exit 1
fi

# ui_*.h come from the Linux build's uic runs: each .ui needs its header.
autogen=()
for dir in "$build"/src/*/*_autogen/include; do
    [ -d "$dir" ] && autogen+=("-I$dir")
done
for ui in "$root"/src/*/*.ui; do
    name="ui_$(basename "${ui%.ui}").h"
    if ! compgen -G "$build/src/*/*_autogen/include/$name" >/dev/null; then
        echo "windows-check: $name is missing; build the Linux targets first (cmake --build)"
        exit 1
    fi
done

flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic
       -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets"
       -I"$root/src" "${autogen[@]}")
if [ "${WINDOWS_CHECK_WERROR:-0}" = 1 ]; then
    flags+=(-Werror)
fi
while IFS= read -r definition; do
    [ -n "$definition" ] && flags+=("-D$definition")
done < "$build/windows/definitions.txt"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
shift
if [ $# -gt 0 ]; then
    sources=("$@")
else
    mapfile -t sources < <(cd "$root" && find src -name '*.cpp' | sort)
fi
if [ ${#sources[@]} -eq 0 ]; then
    echo "windows-check: no source files under $root/src"
    exit 1
fi

check() {
    local log="$out/$(echo "$1" | tr / _).log"
    if ! (cd "$root" && "$cxx" "${flags[@]}" "$1") >"$log" 2>&1; then
        echo "$1" >> "$log.failed"
    fi
}
jobs=${JOBS:-2}
running=0
for src in "${sources[@]}"; do
    check "$src" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

# The resource scripts: the icon, version information and manifest they name must
# exist and parse.
resources=0
for rc in "$build"/windows/*.rc; do
    [ -f "$rc" ] || continue
    resources=$((resources + 1))
    log="$out/$(basename "$rc").log"
    if ! "$windres" -I"$build/windows" -O coff -i "$rc" -o "$out/$(basename "$rc").o" >"$log" 2>&1; then
        echo "$rc" >> "$log.failed"
    fi
done

failed=0
warnings=0
for log in "$out"/*.log; do
    if [ -s "$log" ]; then
        cat "$log"
        grep -q "warning:" "$log" && warnings=$((warnings + 1))
    fi
    [ -f "$log.failed" ] && failed=$((failed + 1))
done
echo "windows-check: ${#sources[@]} source files and $resources resource scripts compiled for Windows;" \
     "$failed failed, $warnings with warnings"
[ "$failed" -eq 0 ] && [ "$resources" -gt 0 ]
