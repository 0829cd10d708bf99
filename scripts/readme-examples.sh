#!/usr/bin/env bash
# Runs the kelvo-make examples of README.md on the demo game (scripts/demo.sh) and checks
# that each prints what the manual shows. An example is a fenced block whose first line
# is "$ kelvo-make ...": each "$ " line is a command, the lines below it until the next
# one its output (standard output and error together). The blocks run in the README's
# order on one copy of the demo game, so a block sees what the ones before it changed.
# The demo game's folder is shown as /home/me/DemoGame; dates and times in the output
# may differ from the manual's.
#   scripts/readme-examples.sh [BIN_DIR]
# BIN_DIR (or KELVO_BIN_DIR, default build/default/bin) holds kelvo-make and
# kelvo-ucc-standin.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-${KELVO_BIN_DIR:-$root/build/default/bin}}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/kelvo-readme.XXXXXX")"
trap 'rm -rf "$work"' EXIT

KELVO_BIN_DIR=$bin KELVO_STANDIN_PACE=0 bash "$root/scripts/demo.sh" --prepare "$work" >/dev/null
# kelvo-make finds the demo's settings where it finds a user's, and keeps its cache there too.
mkdir -p "$work/config/kelvo" "$work/home"
cp "$work/settings/kelvo.ini" "$work/config/kelvo/kelvo.ini"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" HOME="$work/home"
game="$work/DemoGame"

kelvo-make() {
    "$bin/kelvo-make" "$@"
}
shown() {
    sed -e "s#$game#/home/me/DemoGame#g" \
        -e 's#[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]#MM/DD/YY hh:mm:ss#g'
}

commands=() outputs=()
in_block=0 example=0 output=''
while IFS= read -r line || [ -n "$line" ]; do
    if [ "$line" = '```' ] || [[ "$line" == '```'* && $in_block = 0 ]]; then
        if [ $in_block = 1 ] && [ $example = 1 ]; then
            outputs+=("$output")
        fi
        in_block=$((1 - in_block)) example=0 output=''
        continue
    fi
    [ $in_block = 1 ] || continue
    if [[ "$line" == '$ kelvo-make'* ]]; then
        [ $example = 1 ] && outputs+=("$output")
        example=1 output=''
        commands+=("${line#'$ '}")
    elif [ $example = 1 ]; then
        output+="$line"$'\n'
    fi
done < "$root/README.md"

if [ ${#commands[@]} -eq 0 ]; then
    echo "readme-examples: README.md shows no kelvo-make example" >&2
    exit 1
fi
failed=0
cd "$work"
for i in "${!commands[@]}"; do
    expected=$(printf '%s' "${outputs[$i]}" | shown)
    actual=$(eval "${commands[$i]}" 2>&1 | shown || true)
    if [ "$expected" != "$actual" ]; then
        echo "readme-examples: \"${commands[$i]}\" prints otherwise than README.md shows:"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed 's/^/  /' || true
        failed=1
    fi
done
[ $failed = 0 ] && echo "readme-examples: all ${#commands[@]} examples print what README.md shows"
exit $failed
