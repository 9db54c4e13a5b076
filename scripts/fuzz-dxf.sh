#!/usr/bin/env bash
# Builds the DXF reader with clang, libFuzzer and AddressSanitizer in a folder
# of its own (build-fuzz/) and fuzzes it for a bounded number of inputs,
# starting from the DXF files under tests/data. A crash, a sanitizer report,
# a leak or a hang fails the run and leaves the input in build-fuzz/.
#   COLVEX_DXF_FUZZ_RUNS=n      inputs to try (default 20000)
#   COLVEX_DXF_FUZZ_SECONDS=n   and no longer than this (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${COLVEX_JOBS:-$(nproc)}
runs=${COLVEX_DXF_FUZZ_RUNS:-20000}
seconds=${COLVEX_DXF_FUZZ_SECONDS:-60}
out=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_C_FLAGS_FUZZ="-O1 -g1" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g1" \
    -DCOLVEX_TESTS=OFF -DCOLVEX_BENCH=OFF -DCOLVEX_LIBFUZZER=ON >/dev/null
cmake --build "$out" -j "$jobs" --target dxf_reader_fuzzer

# New inputs the fuzzer keeps go to a corpus of the build, never into the sources.
mkdir -p "$out/dxf-corpus"
# Like every test program, the fuzzer runs in a home of its own: what the
# reader and the font libraries keep goes with it, not into the user's folders.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/tmp"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache TMPDIR=$home/tmp
unset COLVEX_CONFIG_DIR
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
"$out/bin/dxf_reader_fuzzer" -runs="$runs" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix="$out/" -print_final_stats=1 "$out/dxf-corpus" tests/data/dxf
