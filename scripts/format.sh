#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format, in place.
#   scripts/format.sh [--check] [file ...]
# --check changes nothing: it lists each file whose formatting differs and exits with 1
# when there is one. Without files it covers every .cpp and .h under src, tests, bench,
# tools and fuzz. Versions of clang-format lay code out differently, so only the one
# Debian 12 ships (14, installed by scripts/setup.sh) is used: another would report
# files that are fine.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi

wanted=14
tool=""
for candidate in "${CLANG_FORMAT:-}" clang-format-$wanted clang-format; do
    if [ -n "$candidate" ] && command -v "$candidate" >/dev/null; then
        tool=$candidate
        break
    fi
done
if [ -z "$tool" ]; then
    echo "format: clang-format $wanted is not installed (bash scripts/setup.sh installs it)" >&2
    exit 2
fi
version=$("$tool" --version | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p')
if [ "$version" != "$wanted" ]; then
    echo "format: $tool is version ${version:-unknown}; the project's layout is clang-format $wanted's" >&2
    exit 2
fi

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    dirs=(src tests bench tools fuzz)
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git ls-files -- "${dirs[@]/%//*.cpp}" "${dirs[@]/%//*.h}")
    else
        mapfile -t files < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
    fi
fi

if [ $check = 0 ]; then
    "$tool" -i --style=file "${files[@]}"
    exit 0
fi

differ=0
for f in "${files[@]}"; do
    if ! "$tool" --style=file "$f" | cmp -s - "$f"; then
        echo "$f"
        differ=$((differ + 1))
    fi
done
if [ $differ -gt 0 ]; then
    echo "format: $differ file(s) differ from .clang-format; scripts/format.sh formats them" >&2
    exit 1
fi
