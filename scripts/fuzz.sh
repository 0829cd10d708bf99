#!/usr/bin/env bash
# Builds the libFuzzer targets (in the "asan" preset's build, clang) and runs each for a while
# on a seed corpus of real game files and the small seeds in fuzz/seeds/.
#   scripts/fuzz.sh [seconds per target, default 20] [target ...]
# FUZZ_MAX_LEN (default 16384) is the largest input tried; real files are cut to it.
# FUZZ_SEED fixes libFuzzer's random seed (QT_HASH_SEED=0 fixes Qt's hash order, which
# otherwise changes the coverage the fuzzer follows, and -reload=0 stops libFuzzer re-reading
# its corpus folder on a clock, which shifts its count of inputs from run to run; addresses are
# not randomised where the system allows, since a pointer's hash or order can steer the
# coverage too); FUZZ_RUNS sets the number of inputs tried and
# then no time limit applies, so a run tries exactly the same inputs on every machine,
# however fast (./test sets both). Without FUZZ_RUNS each target explores for the given
# seconds: that is for people hunting faults, never for the gate.
# A target that finds a crash or a broken property stops the script with status 1;
# the failing input is kept in build/asan/findings/. Copy it to fuzz/regressions/<target>/
# and the test suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(linefile inistore settings editpackages logparser wineregistry compiledpackage)
fi

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed; fuzz runs skipped"
    exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    echo "fuzz: clang has no libFuzzer (package libclang-rt-dev); fuzz runs skipped"
    exit 0
fi

cmake --preset asan >/dev/null
cmake --build --preset asan --target kelvo_fuzz

realworld="${KELVO_REALWORLD_DIR:-$(cd .. && pwd)/shared/realworld}"
findings=build/asan/findings
mkdir -p "$findings"

# Real files worth starting from, per target.
seed_dirs() {
    case "$1" in
        linefile)     echo ini int logs stdout upkg ;;
        inistore)     echo ini int upkg ;;
        settings)     echo ini ;;
        editpackages) echo ini ;;
        logparser)    echo logs stdout ;;
        wineregistry) echo "" ;;
        compiledpackage) echo "" ;;
    esac
}

norandom=()
if command -v setarch >/dev/null && setarch -R true 2>/dev/null; then
    norandom=(setarch -R)
fi

status=0
printf '%-14s %8s %12s %10s %8s\n' target took executions exec/s corpus
for t in "${targets[@]}"; do
    corpus="$probe/corpus_$t"
    mkdir -p "$corpus"
    cp fuzz/seeds/"$t"/* "$corpus"/ 2>/dev/null || true
    if [ -d "$realworld" ]; then
        for d in $(seed_dirs "$t"); do
            cp "$realworld/$d"/* "$corpus"/ 2>/dev/null || true
        done
    fi
    cp fuzz/regressions/"$t"/* "$corpus"/ 2>/dev/null || true
    if [ -n "${FUZZ_RUNS:-}" ]; then
        limit="-runs=$FUZZ_RUNS"
    else
        limit="-max_total_time=$seconds"
    fi
    log="build/asan/fuzz_$t.log"
    started=$SECONDS
    set +e
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:allocator_may_return_null=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    QT_LOGGING_RULES="*.debug=false" \
    QT_HASH_SEED=0 \
    "${norandom[@]}" "build/asan/bin/fuzz_$t" ${FUZZ_SEED:+-seed="$FUZZ_SEED"} $limit -reload=0 -timeout=30 -rss_limit_mb=2048 \
        -max_len="${FUZZ_MAX_LEN:-16384}" -print_final_stats=1 -artifact_prefix="$findings/${t}-" "$corpus" >"$log" 2>&1
    rc=$?
    set -e
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    rate=$(grep -o 'exec/s: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo '?')
    files=$(ls "$corpus" | wc -l)
    printf '%-14s %7ss %12s %10s %8s\n' "$t" "$((SECONDS - started))" "$runs" "$rate" "$files"
    if [ $rc -ne 0 ]; then
        echo "fuzz_$t FAILED (status $rc); log: $log; input kept in $findings/"
        grep -E 'property failed|ERROR: |SUMMARY' "$log" | head -5
        status=1
    fi
done
# Exploring, not gating: long random sequences of a user's actions in the real window.
if [ -z "${FUZZ_RUNS:-}" ] && [ -x build/default/bin/tst_sequences ]; then
    echo "sequences: $((seconds * 5)) seeds of 80 steps"
    if ! KELVO_SEQUENCE_SEEDS=$((seconds * 5)) KELVO_SEQUENCE_STEPS=80 QT_QPA_PLATFORM=offscreen \
        build/default/bin/tst_sequences >build/asan/sequences.log 2>&1; then
        echo "sequences FAILED; log: build/asan/sequences.log (the failing seed and its steps are in it)"
        status=1
    fi
fi
exit $status
