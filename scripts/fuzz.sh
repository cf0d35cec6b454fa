#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang and runs each on its
# corpus for a few seconds (the first argument, default 3). New inputs that
# reach further go to build/fuzz/corpus/, never into the seeds under fuzz/.
# A harness that finds a fault stops, leaves the input as build/fuzz/crash-*
# and fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-3}

build="$root/build/fuzz"
# Line tables only, not full debug information: a fault's report still names
# file and line, and the game's libraries compile about a third faster. A
# unity build of the libraries takes less than half the time again.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
    -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DGEARHAVEN_FUZZ=ON -DGEARHAVEN_TESTS=OFF \
    -DGEARHAVEN_UNITY_BUILD=ON > /dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# Runs one harness on its corpus; a fault leaves the end of its log.
fuzz_one() {
    local harness=$1 seeds=$2
    local corpus="$build/corpus/$harness"
    local log="$build/$harness.log"
    mkdir -p "$corpus"
    if ! "$build/fuzz/fuzz_$harness" -max_total_time="$seconds" -max_len=16384 \
        -rss_limit_mb=2048 -artifact_prefix="$build/crash-$harness-" "$corpus" "$seeds" \
        > "$log" 2>&1; then
        echo "Fuzzing $harness found a fault:"
        tail -n 60 "$log"
        return 1
    fi
    echo "Fuzzed $harness for $seconds s: $(grep -E '^Done ' "$log" || echo 'no summary')"
}

# As many harnesses at once as there are cores, each for its seconds on a
# core of its own; they all take the same time, so the oldest is waited for.
jobs=$(nproc)
pids=()
failed=0
for seeds in "$root"/fuzz/corpus/*/; do
    if [ ${#pids[@]} -ge "$jobs" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
    fuzz_one "$(basename "$seeds")" "$seeds" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit $failed
