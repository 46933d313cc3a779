#!/usr/bin/env bash
# Installs what is missing, checks that every source file keeps the tree's layout, builds
# the test tree (clang, AddressSanitizer and UndefinedBehaviorSanitizer, -Wall -Wextra
# -Werror) and runs every test through ctest,
# the bounded fuzz runs included; then builds the library and its threaded C test once more
# under ThreadSanitizer (a small tree of its own) and runs that test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_TEST_BUILD:-$root/build-test}
jobs=$(nproc)

"$root/scripts/install-deps.sh"
# Every C and C++ file keeps the tree's layout (.clang-format).
"$root/scripts/check-format.sh"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORA_TESTS=ON -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON \
    -DVELMORA_FUZZ=ON -DVELMORA_BENCH=ON
cmake --build "$build" -j "$jobs"
cd "$build"
# Functional tests first, on their own, so that timing-sensitive ones never share the cores
# with the fuzzers; then the bounded fuzz runs.
ctest --output-on-failure -j "$jobs" --timeout 900 -LE fuzz
ctest --output-on-failure -j "$jobs" --timeout 900 -L fuzz

# Race checks: only what the threaded test needs is built; any report fails it.
tsan=${VELMORA_TSAN_BUILD:-$build-tsan}
cmake -S "$root" -B "$tsan" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORA_TESTS=ON -DVELMORA_TSAN=ON -DVELMORA_WERROR=ON
cmake --build "$tsan" -j "$jobs" --target tst_libraryc
cd "$tsan"
ctest --output-on-failure --timeout 900 -R '^tst_libraryc$'
