#!/usr/bin/env bash
# The image readers of the 3D layer under libFuzzer (scripts/fuzz-common.sh)
# for a bounded number of inputs, starting from a few small files of each
# kind that the script writes.
#   COLVEX_IMAGE_FUZZ_RUNS=n      inputs to try (default 20000)
#   COLVEX_IMAGE_FUZZ_SECONDS=n   and no longer than this (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/fuzz-common.sh

fuzz_build image_reader_fuzzer
fuzz_home

# Seeds: a 2 x 2 picture as 24-bit BMP, 32-bit TGA and A8R8G8B8 DDS, written
# from the formats' descriptions.
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0\0\0\xff\xff\xff\xff\0\0' >"$seeds/a.bmp"
printf '\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x20\x28\xff\0\0\xff\0\xff\0\xff\0\0\xff\xff\xff\xff\xff\xff' >"$seeds/a.tga"
{
    printf 'DDS \x7c\0\0\0\x0f\x10\0\0\x02\0\0\0\x02\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0'
    head -c 44 /dev/zero
    printf '\x20\0\0\0\x41\0\0\0\0\0\0\0\x20\0\0\0\0\0\xff\0\0\xff\0\0\xff\0\0\0\0\0\0\xff\0\x10\0\0'
    head -c 16 /dev/zero
    printf '\xff\0\0\xff\0\xff\0\xff\0\0\xff\xff\xff\xff\xff\xff'
} >"$seeds/a.dds"

fuzz_run image_reader_fuzzer "${COLVEX_IMAGE_FUZZ_RUNS:-20000}" "${COLVEX_IMAGE_FUZZ_SECONDS:-60}" "$seeds"
