#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every source file of src/ (and the
# headers beside them), using the compile commands of a CMake build.
#   scripts/lint.sh [file ...]
# Prints each finding once (a header included by many files is reported once), then the
# number of findings by check; exits with 1 when there is one. LINT_JOBS (default 2) is
# the number of files checked at a time; LINT_PRESET (default "default") names the preset
# whose build gives the compile commands. Only the clang-tidy Debian 12 ships (14,
# installed by scripts/setup.sh) is used: each version has its own set of checks.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

wanted=14
tool=""
for candidate in "${CLANG_TIDY:-}" clang-tidy-$wanted clang-tidy; do
    if [ -n "$candidate" ] && command -v "$candidate" >/dev/null; then
        tool=$candidate
        break
    fi
done
if [ -z "$tool" ]; then
    echo "lint: clang-tidy $wanted is not installed (bash scripts/setup.sh installs it)" >&2
    exit 2
fi
version=$("$tool" --version | sed -n 's/.*LLVM version \([0-9]*\).*/\1/p')
if [ "$version" != "$wanted" ]; then
    echo "lint: $tool is version ${version:-unknown}; the project's checks are clang-tidy $wanted's" >&2
    exit 2
fi

# The compile commands, and the headers uic and moc generate, come from the build.
preset=${LINT_PRESET:-default}
build=build/$preset
if [ ! -f "$build/compile_commands.json" ]; then
    cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" -j"${LINT_JOBS:-2}" --target \
    kelvo_core_autogen kelvo_packages_autogen kelvo_compiler_autogen kelvo_games_autogen \
    kelvo_ui_autogen kelvo_autogen kelvo-make_autogen >/dev/null

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    mapfile -t files < <(find src -name '*.cpp' | sort)
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Findings in the project's own headers count; those in Qt's and in generated files do not.
# The libraries include each other from src/, so a header shows as src/ui/../core/X.h.
header_filter="^$root/src/[a-z]+/(\.\./[a-z]+/)?[^/]*\.h$"
printf '%s\n' "${files[@]}" | xargs -P "${LINT_JOBS:-2}" -I{} sh -c \
    'name=$(echo "$4" | tr / _); "$1" -p "$2" --quiet --header-filter="$3" "$4" >"$5/$name.txt" 2>"$5/$name.err" || echo "$4" >>"$5/failed"' \
    sh "$tool" "$build" "$header_filter" {} "$out"

# A finding is its "file:line:col: warning: text [check]" line and the lines that show it.
findings=$out/findings.out
awk -v root="$root/" '
    function shown(text) {
        if (index(text, root) == 1)
            text = substr(text, length(root) + 1)
        gsub(/[a-z]+\/\.\.\//, "", text)
        return text
    }
    FNR == 1 { keep = 0 }
    /^[^ ].*:[0-9]+:[0-9]+: (warning|error): / {
        line = shown($0)
        keep = !(line in seen)
        seen[line] = 1
        if (keep) print line
        next
    }
    /^[^ ].*:[0-9]+:[0-9]+: note: / { if (keep) print shown($0); next }
    { if (keep) print }
' "$out"/*.txt >"$findings"
cat "$findings"

# clang-tidy also fails on a file it cannot parse; what it said goes to the output.
if [ -s "$out/failed" ] && [ ! -s "$findings" ]; then
    while read -r f; do
        echo "lint: clang-tidy failed on $f:" >&2
        cat "$out/$(echo "$f" | tr / _).err" >&2
    done <"$out/failed"
    exit 2
fi

count=$(grep -cE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "$findings" || true)
if [ "$count" -gt 0 ]; then
    echo
    echo "lint: $count finding(s) by check:"
    grep -oE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): .*\[[a-z0-9.,-]+\]$' "$findings" \
        | sed -E 's/.*\[([a-z0-9.,-]+)\]$/\1/' | sort | uniq -c | sort -rn
    exit 1
fi
echo "lint: no findings in ${#files[@]} file(s)"
