#!/usr/bin/env bash
# Configures and builds one of the two builds, so that run.sh, test.sh and CI
# cannot drift apart:
#   scripts/build.sh run    the optimised program users run (build-run/)
#   scripts/build.sh test   every test, with AddressSanitizer and UBSan (build-test/)
# Under CI (CI=true) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
jobs=${COLVEX_JOBS:-$(nproc)}
flags=(-G Ninja)
[ "${CI:-}" = true ] && flags+=(-DCOLVEX_WERROR=ON)

case "$mode" in
run)
    cmake -S . -B build-run "${flags[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCOLVEX_TESTS=OFF -DCOLVEX_BENCH=OFF >/dev/null
    cmake --build build-run -j "$jobs" --target colvex100 colvexctl colvex_resources
    ;;
test)
    cmake -S . -B build-test "${flags[@]}" -DCMAKE_BUILD_TYPE=Debug -DCOLVEX_SANITIZE=ON >/dev/null
    cmake --build build-test -j "$jobs"
    ;;
*)
    echo "usage: scripts/build.sh run|test" >&2
    exit 2
    ;;
esac
