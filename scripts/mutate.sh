#!/usr/bin/env bash
# Makes each one-line fault listed in scripts/mutations.txt in a scratch copy of the
# sources, one at a time, rebuilds the tests named for it, runs them and prints the
# faults that no test noticed. Run it after changing a core file; it is not part of
# ./test and there is no score to reach: a fault that survives is a test to write.
#   scripts/mutate.sh [--check] [-f list] [word ...]
# --check only confirms that each entry's old text is in its file once, and builds nothing.
# With words, only the entries whose description or file holds one of them are made.
# MUTATE_JOBS (default 2) is the number of build jobs. The scratch copy, its build and
# the output of every run are kept in build/mutate/; the working tree is never touched.
set -euo pipefail
shopt -u patsub_replacement 2>/dev/null || true # "&" in a new text stays "&"
cd "$(dirname "$0")/.."
root=$PWD

list=scripts/mutations.txt
check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
if [ "${1:-}" = -f ]; then
    list=$2
    shift 2
fi
words=("$@")
jobs=${MUTATE_JOBS:-2}
scratch=$root/build/mutate
src=$scratch/src
bld=$scratch/build
logs=$scratch/logs
realworld=${KELVO_REALWORLD_DIR:-$(cd .. && pwd)/shared/realworld}

# --- the list -----------------------------------------------------------------------
names=() files=() olds=() news=() regexes=()
name='' file='' old='' new='' tests=''
flush() {
    if [ -n "$file" ]; then
        if [ -z "$old" ] || [ -z "$tests" ]; then
            echo "mutate: the entry \"$name\" in $list lacks old: or tests:" >&2
            exit 2
        fi
        local keep=1 w
        if [ ${#words[@]} -gt 0 ]; then
            keep=0
            for w in "${words[@]}"; do
                [[ "$name $file" == *"$w"* ]] && keep=1
            done
        fi
        if [ $keep = 1 ]; then
            names+=("$name") files+=("$file") olds+=("$old") news+=("$new") regexes+=("$tests")
        fi
    fi
    name='' file='' old='' new='' tests=''
}
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
        '') flush ;;
        '# '*) name=${line#'# '} ;;
        'file: '*) file=${line#'file: '} ;;
        'old: '*) old=${line#'old: '} ;;
        'new: '*) new=${line#'new: '} ;;
        'new:') new='' ;;
        'tests: '*) tests=${line#'tests: '} ;;
        *)
            echo "mutate: cannot read this line of $list: $line" >&2
            exit 2
            ;;
    esac
done < "$list"
flush
if [ ${#names[@]} -eq 0 ]; then
    echo "mutate: no entry to make" >&2
    exit 2
fi

# --- --check: every entry can be made (./test runs this, so the table follows the code) ---
if [ $check = 1 ]; then
    stale=0
    for i in "${!names[@]}"; do
        count=0
        [ -f "${files[$i]}" ] && count=$(grep -cF -- "${olds[$i]}" "${files[$i]}" || true)
        if [ "$count" != 1 ]; then
            echo "mutate: \"${names[$i]}\": its old text is on $count lines of ${files[$i]}" >&2
            stale=1
        fi
    done
    [ $stale = 0 ] && echo "mutate: all ${#names[@]} entries of $list can be made"
    exit $stale
fi

# --- the scratch copy -----------------------------------------------------------------
# Only files whose bytes differ are copied, so unchanged files keep their times and the
# build stays incremental between runs.
mkdir -p "$src" "$logs"
mapfile -d '' tracked < <(git ls-files -z --cached --others --exclude-standard)
declare -A wanted=()
for f in "${tracked[@]}"; do
    [ -f "$f" ] || continue
    wanted["$f"]=1
    if ! cmp -s "$f" "$src/$f"; then
        mkdir -p "$(dirname "$src/$f")"
        cp "$f" "$src/$f"
    fi
done
while IFS= read -r -d '' f; do
    rel=${f#"$src/"}
    [ -n "${wanted[$rel]:-}" ] || rm -f "$f"
done < <(find "$src" -type f -print0)

# A fault is undone however the script ends.
current=''
restore() {
    if [ -n "$current" ]; then
        cp "$root/$current" "$src/$current"
        current=''
    fi
}
trap restore EXIT
trap 'restore; exit 130' INT TERM

cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_BENCH=OFF \
    -DKELVO_REALWORLD_DIR="$realworld" > "$logs/configure.log" 2>&1 \
    || { echo "mutate: configuring the scratch copy failed, see $logs/configure.log" >&2; exit 2; }
if [ ! -d "$realworld" ]; then
    echo "mutate: note: $realworld is missing; the real-data tests skip and notice nothing"
fi

# The test programs a ctest expression runs (test "area.tst_x" is program "tst_x").
targetsOf() {
    ctest --test-dir "$bld" -N -R "$1" | sed -n 's/^ *Test *#[0-9]*: [^.]*\.\(.*\)$/\1/p'
}

buildAndRun() { # regex log -> 0 all pass, 1 a test failed, 2 not built, 3 no test
    local regex=$1 log=$2 targets
    mapfile -t targets < <(targetsOf "$regex")
    [ ${#targets[@]} -gt 0 ] || return 3
    cmake --build "$bld" -j "$jobs" --target "${targets[@]}" > "$log" 2>&1 || return 2
    ctest --test-dir "$bld" -R "$regex" --output-on-failure >> "$log" 2>&1 || return 1
    return 0
}

# --- the tests without any fault must pass ------------------------------------------
all=$(printf '%s|' "${regexes[@]}")
all=${all%|}
echo "mutate: building and running the tests unchanged"
set +e
buildAndRun "$all" "$logs/unchanged.log"
status=$?
set -e
if [ $status -ne 0 ]; then
    echo "mutate: the tests fail or do not build without any change; see $logs/unchanged.log" >&2
    exit 2
fi

# --- one fault at a time ------------------------------------------------------------
survived=()
for i in "${!names[@]}"; do
    n=$((i + 1))
    label="${names[$i]} (${files[$i]})"
    target="$src/${files[$i]}"
    if [ ! -f "$target" ]; then
        printf '%-12s %s: no such file\n' "not made" "$label"
        continue
    fi
    count=$(grep -cF -- "${olds[$i]}" "$target" || true)
    if [ "$count" != 1 ]; then
        printf '%-12s %s: the old text is on %s lines\n' "not made" "$label" "$count"
        continue
    fi
    content=$(cat "$target"; printf x)
    content=${content%x}
    current=${files[$i]}
    printf '%s' "${content/"${olds[$i]}"/"${news[$i]}"}" > "$target"
    set +e
    buildAndRun "${regexes[$i]}" "$logs/$n.log"
    status=$?
    set -e
    restore
    case $status in
        0) printf '%-12s %s\n' "SURVIVED" "$label"; survived+=("$label") ;;
        1) printf '%-12s %s\n' "caught" "$label" ;;
        2) printf '%-12s %s\n' "not built" "$label (the compiler refused it; see $logs/$n.log)" ;;
        3) printf '%-12s %s\n' "no test" "$label: nothing matches ${regexes[$i]}" ;;
    esac
done

echo
if [ ${#survived[@]} -eq 0 ]; then
    echo "mutate: every fault made was caught"
else
    echo "mutate: no test noticed:"
    printf '  %s\n' "${survived[@]}"
fi
