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
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DGEARHAVEN_SANITIZE=ON -DGEARHAVEN_TESTS=ON \
    -DGEARHAVEN_WERROR=ON
cmake --build "$build" -j "$jobs"

# The default configuration, as a player's `cmake -S . -B build` makes it:
# without the sanitizers the code of the test support library takes other
# ways (the GL fixture pauses the leak check only under AddressSanitizer).
# Each of its files is compiled alone (the generator's per-file targets),
# which takes seconds where building the game a second time takes minutes.
plain=build/default-config
cmake -S . -B "$plain" -G "Unix Makefiles" -DGEARHAVEN_WERROR=ON > /dev/null
support="$plain/tests/support"
objects=$(make -C "$support" help | sed -n 's/^\.\.\. \(.*\.o\)$/\1/p')
[ -n "$objects" ] || { echo "No object files listed in $support"; exit 1; }
make -C "$support" -j "$jobs" $objects

# The tests' environment (sanitizer options, leak suppressions, the software
# GL driver's settings, headless messages) is set on each test in CMake.
# One test more than there are cores: the end-to-end tests' programs pace
# their frames by watching the clock and offer the core to others meanwhile.
xvfb-run -a -s '-screen 0 1920x1080x24 -nolisten tcp' \
    ctest --test-dir "$build" --output-on-failure -j "$((jobs + 1))"

# The fuzz harnesses, a few seconds each on their seed corpora.
scripts/fuzz.sh
