#!/usr/bin/env bash
# Configures and builds one of the two builds, so that run.sh, test.sh and CI
# cannot drift apart:
#   scripts/build.sh run    the optimised program users run (build-run/)
#   scripts/build.sh bench  the benchmarks, in that very build (build-run/bin/*Bench)
#   scripts/build.sh test   every test, with AddressSanitizer and UBSan (build-test/)
# Under CI (CI=true) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
jobs=${COLVEX_JOBS:-$(nproc)}
flags=(-G Ninja)
[ "${CI:-}" = true ] && flags+=(-DCOLVEX_WERROR=ON)

# The program users run is optimised as far as the benches that measure it
# (-O3: at -O2 the screen clear stays a scalar loop), with debug information.
configure_run() {
    cmake -S . -B build-run "${flags[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O3 -g -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O3 -g -DNDEBUG" \
        -DCOLVEX_TESTS=OFF -DCOLVEX_BENCH=ON >/dev/null
}

case "$mode" in
run)
    configure_run
    cmake --build build-run -j "$jobs" --target colvex100 colvexctl colvex_resources
    ;;
bench)
    configure_run
    cmake --build build-run -j "$jobs"
    ;;
test)
    cmake -S . -B build-test "${flags[@]}" -DCMAKE_BUILD_TYPE=Debug -DCOLVEX_SANITIZE=ON >/dev/null
    cmake --build build-test -j "$jobs"
    ;;
*)
    echo "usage: scripts/build.sh run|bench|test" >&2
    exit 2
    ;;
esac
