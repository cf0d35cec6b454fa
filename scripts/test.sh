#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and with warnings as errors, and runs every test.
# The OpenGL and end-to-end tests start an Xvfb display of their own for each
# test; the few other tests that open the game library with a display run on
# the Xvfb display started here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh

build=build/test
jobs=$(nproc)
# Ninja starts each file as soon as what it needs is built, where the
# Makefiles finish a library before the next one's files start, and left a
# core idle for about half a minute of a two-core build. A folder made by
# another generator is made anew.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
    rm -rf "$build"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGEARHAVEN_SANITIZE=ON \
    -DGEARHAVEN_TESTS=ON -DGEARHAVEN_WERROR=ON -DGEARHAVEN_UNITY_BUILD=ON
cmake --build "$build" -j "$jobs"

# Compiles each file of the test support library alone (the Makefile
# generator's per-file targets) in another configuration: seconds, where
# building the game a second time takes minutes. Its code takes other ways
# there (the GL fixture pauses the leak check only under AddressSanitizer,
# which GCC and clang announce differently).
compile_support_in() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -G "Unix Makefiles" -DGEARHAVEN_WERROR=ON "$@" > /dev/null
    local support="$folder/tests/support" objects
    objects=$(make -C "$support" help | sed -n 's/^\.\.\. \(.*\.o\)$/\1/p')
    [ -n "$objects" ] || { echo "No object files listed in $support"; return 1; }
    make -C "$support" -j "$jobs" $objects
}
# The default configuration, as a player's `cmake -S . -B build` makes it,
# and clang with the fuzz harnesses and the tests. The two run side by side:
# a configure, and the Makefiles' per-file targets, each keep one core busy.
# Each writes a log of its own, shown once both have ended.
compile_support_in build/default-config > build/default-config.log 2>&1 &
default_config=$!
compile_support_in build/clang-fuzz-config -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DGEARHAVEN_FUZZ=ON > build/clang-fuzz-config.log 2>&1 &
clang_fuzz_config=$!
support_failed=0
wait "$default_config" || support_failed=1
wait "$clang_fuzz_config" || support_failed=1
cat build/default-config.log build/clang-fuzz-config.log
[ "$support_failed" -eq 0 ] || { echo "The test support did not compile in another configuration"; exit 1; }

# The tests' environment (sanitizer options, leak suppressions, the software
# GL driver's settings, headless messages) is set on each test in CMake.
# One test more than there are cores: the end-to-end tests' programs pace
# their frames by watching the clock and offer the core to others meanwhile.
xvfb-run -a -s '-screen 0 1920x1080x24 -nolisten tcp' \
    ctest --test-dir "$build" --output-on-failure -j "$((jobs + 1))"

# The fuzz harnesses, a few seconds each on their seed corpora.
scripts/fuzz.sh
