#!/usr/bin/env bash
# Sets up what is missing, builds, runs every test, then the sanitizer build of the headless tests.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
./setup.sh
jobs=$(nproc)
status=0
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 || status=1

# AddressSanitizer + UndefinedBehaviorSanitizer: engine, ravu, online.
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKORA_SANITIZE=ON
fi
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 || status=1

if [ "$status" -ne 0 ]; then
  echo "test.sh: some tests failed" >&2
fi
exit "$status"
