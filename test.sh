#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test; window tests run under Xvfb, every libFuzzer target for a
# bounded time. COLVEX_FUZZ_LONG=1 makes both fuzz runs long ones.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check-layers.sh
./scripts/build.sh test

jobs=${COLVEX_JOBS:-$(nproc)}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-test
status=0
ctest --output-on-failure -j "$jobs" -LE gui || status=1
# The cases test_fuzz gave each reader.
grep -h '^fuzz: ' Testing/Temporary/LastTest.log || true
# Each window test program starts an Xvfb of its own, so they run side by side.
gui_tests=$(ctest -N -L gui)
if grep -q "Test *#" <<<"$gui_tests"; then
  ctest --output-on-failure -j "$jobs" -L gui || status=1
fi
# The readers under libFuzzer, bounded runs in a clang build of their own.
(cd .. && ./scripts/fuzz-all.sh) || status=1
exit $status
