#!/usr/bin/env bash
# Builds the benchmarks (RelWithDebInfo, in build/bench) and runs them: the suite
# (log to screen, waiting, start-up, rewriting, memory, kelvo-make against grep), each
# figure next to its floor from the same run, the package order check against grep,
# then the log parser benchmark.
#   scripts/bench.sh [--figures 1,2,3,4,5,6] [--runs N]
# BENCH_BUILD_DIR and BENCH_BUILD_TYPE choose another build. Figures taken while the
# machine is busy are not worth keeping: the script warns when the load is high.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BENCH_BUILD_DIR:-build/bench}"
type="${BENCH_BUILD_TYPE:-RelWithDebInfo}"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="$type" -DKELVO_BUILD_TESTS=OFF -DKELVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_suite bench_order bench_order_window
logparser=1
cmake --build "$build" --target bench_logparser >/dev/null 2>&1 || logparser=0

load=$(cut -d' ' -f1 /proc/loadavg)
if awk -v l="$load" 'BEGIN { exit !(l > 1.5) }'; then
    echo "bench: the 1-minute load average is $load; the figures will be slower than on a quiet machine" >&2
fi

export QT_QPA_PLATFORM=offscreen
"$build/bin/bench_suite" "$@"
echo
"$build/bin/bench_order"
echo
"$build/bin/bench_order_window"
if [ "$logparser" = 1 ]; then
    echo
    "$build/bin/bench_logparser" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
else
    echo "bench: Google Benchmark (libbenchmark-dev) is missing; bench_logparser skipped"
fi
