#!/usr/bin/env bash
# Builds the image readers of the 3D layer with clang, libFuzzer and
# AddressSanitizer in the fuzzing build (build-fuzz/) and fuzzes them for a
# bounded number of inputs, starting from a few small files of each kind that
# the script writes. A crash, a sanitizer report, a leak or a hang fails the
# run and leaves the input in build-fuzz/.
#   COLVEX_IMAGE_FUZZ_RUNS=n      inputs to try (default 20000)
#   COLVEX_IMAGE_FUZZ_SECONDS=n   and no longer than this (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${COLVEX_JOBS:-$(nproc)}
runs=${COLVEX_IMAGE_FUZZ_RUNS:-20000}
seconds=${COLVEX_IMAGE_FUZZ_SECONDS:-60}
out=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_C_FLAGS_FUZZ="-O1 -g1" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g1" \
    -DCOLVEX_TESTS=OFF -DCOLVEX_BENCH=OFF -DCOLVEX_LIBFUZZER=ON >/dev/null
cmake --build "$out" -j "$jobs" --target image_reader_fuzzer

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/tmp" "$out/image-corpus"
export HOME=$home TMPDIR=$home/tmp

# Seeds: a 2 x 2 picture as 24-bit BMP, 32-bit TGA and A8R8G8B8 DDS, written
# from the formats' descriptions.
seeds=$home/seeds
mkdir -p "$seeds"
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0\0\0\xff\xff\xff\xff\0\0' >"$seeds/a.bmp"
printf '\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x20\x28\xff\0\0\xff\0\xff\0\xff\0\0\xff\xff\xff\xff\xff\xff' >"$seeds/a.tga"
{
    printf 'DDS \x7c\0\0\0\x0f\x10\0\0\x02\0\0\0\x02\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0'
    head -c 44 /dev/zero
    printf '\x20\0\0\0\x41\0\0\0\0\0\0\0\x20\0\0\0\0\0\xff\0\0\xff\0\0\xff\0\0\0\0\0\0\xff\0\x10\0\0'
    head -c 16 /dev/zero
    printf '\xff\0\0\xff\0\xff\0\xff\0\0\xff\xff\xff\xff\xff\xff'
} >"$seeds/a.dds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
"$out/bin/image_reader_fuzzer" -runs="$runs" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -max_len=65536 -artifact_prefix="$out/" -print_final_stats=1 "$out/image-corpus" "$seeds"
