#!/usr/bin/env bash
# The format check on a copy of a tree with no .git and no git on the PATH,
# as a source archive unpacked on a fresh machine: it finds the tree's C and
# C++ files itself, leaves build trees alone, and names the file that is not
# laid out as .clang-format says.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/scripts" "$tree/game" "$tree/build/gen" "$tree/out/CMakeFiles"
cp "$root/scripts/check-format.sh" "$tree/scripts/"
cp "$root/.clang-format" "$tree/"
printf 'int Answer() { return 42; }\n' > "$tree/game/answer.cpp"
printf '#pragma once\n\nint Answer();\n' > "$tree/game/answer.h"
# Build trees: the ignored folder at the top, and one elsewhere that CMake
# marks with its cache.
printf 'int  generated ( ) ;\n' > "$tree/build/gen/made.cpp"
touch "$tree/out/CMakeCache.txt"
printf 'int  generated ( ) ;\n' > "$tree/out/CMakeFiles/made.cpp"

# A git that is not there: the shell's answer for a missing command.
mkdir -p "$tree/no-git"
printf '#!/bin/sh\necho "git: command not found" >&2\nexit 127\n' > "$tree/no-git/git"
chmod +x "$tree/no-git/git"
check() { PATH="$tree/no-git:$PATH" "$tree/scripts/check-format.sh"; }

fail() { echo "FAILED: $*"; exit 1; }

output=$(check 2>&1) || fail "a formatted tree was refused: $output"
grep -q "all 2 files are formatted" <<< "$output" || fail "expected 2 files, got: $output"

printf 'int  Unformatted ( ) ;\n' > "$tree/game/unformatted.cpp"
if output=$(check 2>&1); then
    fail "an unformatted file passed: $output"
fi
grep -q "game/unformatted.cpp" <<< "$output" || fail "the file is not named: $output"
grep -q "1 of 3 files differ" <<< "$output" || fail "expected 1 of 3 files, got: $output"
echo "check-format on a copy without git: passed"
