#!/usr/bin/env bash
# Fails when a C or C++ file of the source tree differs from what
# clang-format makes of it with the project's .clang-format, and prints each
# place that differs. The files are found by walking the tree, not by asking
# git, so that a copy of the tree without git or .git is checked the same.
# Other versions of clang-format lay some code out differently, so the check
# runs the one of Debian 12 (version 14, package clang-format) and refuses
# any other. `clang-format -i <file>` mends a file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
version=$("$format" --version)
case "$version" in
    *"version 14."*) ;;
    *) echo "check-format: needs clang-format 14, found: $version" >&2; exit 2 ;;
esac

# Build trees hold files that CMake and the tools made: the ignored build
# folders at the top, and any folder with a CMakeCache.txt wherever a
# developer put it.
mapfile -d '' files < <(find . \( -name .git -o -path ./build -o -path './build-*' \
    -o \( -type d -exec test -e '{}/CMakeCache.txt' \; \) \) -prune -o -type f \
    \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.h' \
    -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' \) -print0 | sort -z)
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C or C++ files under $root" >&2
    exit 2
fi

# One run over every file; clang-format reports each place that differs as
# "<file>:<line>:<column>: error: code should be clang-formatted".
report=$("$format" --dry-run --Werror "${files[@]}" 2>&1) && status=0 || status=$?
if [ "$status" -eq 0 ]; then
    echo "check-format: all ${#files[@]} files are formatted"
    exit 0
fi
echo "$report"
marker=': error: code should be clang-formatted'
places=$(grep -c -- "$marker" <<< "$report" || true)
unformatted=$(grep -- "$marker" <<< "$report" | cut -d: -f1 | sort -u | wc -l)
echo "check-format: $unformatted of ${#files[@]} files differ from .clang-format;" \
     "places that differ: $places; clang-format -i <file> mends a file"
exit 1
