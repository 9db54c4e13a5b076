#!/usr/bin/env bash
# The picture readers of the image conversion library under libFuzzer
# (scripts/fuzz-common.sh): the TIFF reader, and the GIF, PCX and BMP readers
# each over every input, for a bounded number of inputs, starting from a
# small file of each kind that the script writes.
#   COLVEX_RASTEX_FUZZ_RUNS=n      inputs to try per target (default 20000)
#   COLVEX_RASTEX_FUZZ_SECONDS=n   and no longer than this per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/fuzz-common.sh

fuzz_build tiff_reader_fuzzer rastex_reader_fuzzer
fuzz_home

# Seeds written from the formats' descriptions, each a 2 x 2 picture: an
# uncompressed 8-bit grey TIFF strip; a GIF whose codes each follow a clear
# code, so that they stay 3 bits wide; a run-length PCX of 8 bits with its
# palette; a 24-bit BMP.
mkdir -p "$seeds/tiff" "$seeds/other"
{
    printf 'II*\0\x08\0\0\0\x09\0'
    printf '\0\x01\x03\0\x01\0\0\0\x02\0\0\0\x01\x01\x03\0\x01\0\0\0\x02\0\0\0'
    printf '\x02\x01\x03\0\x01\0\0\0\x08\0\0\0\x03\x01\x03\0\x01\0\0\0\x01\0\0\0'
    printf '\x06\x01\x03\0\x01\0\0\0\x01\0\0\0\x11\x01\x04\0\x01\0\0\0\x7a\0\0\0'
    printf '\x15\x01\x03\0\x01\0\0\0\x01\0\0\0\x16\x01\x03\0\x01\0\0\0\x02\0\0\0'
    printf '\x17\x01\x04\0\x01\0\0\0\x04\0\0\0\0\0\0\0'
    printf '\0\x55\xaa\xff'
} >"$seeds/tiff/a.tif"
printf 'GIF87a\x02\0\x02\0\x80\0\0\0\0\0\xff\xff\xff\x2c\0\0\0\0\x02\0\x02\0\0\x02\x04\x04\xc3\x10\x05\0\x3b' \
    >"$seeds/other/a.gif"
{
    printf '\x0a\x05\x01\x08\0\0\0\0\x01\0\x01\0\x48\0\x48\0'
    head -c 48 /dev/zero
    printf '\0\x01\x02\0\x01\0'
    head -c 58 /dev/zero
    printf '\x01\x02\x03\x04\x0c'
    # A grey ramp.
    for i in $(seq 0 255); do
        x=$(printf '\\x%02x' "$i")
        printf '%b%b%b' "$x" "$x" "$x"
    done
} >"$seeds/other/a.pcx"
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0\0\0\xff\xff\xff\xff\0\0' \
    >"$seeds/other/a.bmp"

runs=${COLVEX_RASTEX_FUZZ_RUNS:-20000}
seconds=${COLVEX_RASTEX_FUZZ_SECONDS:-60}
fuzz_run tiff_reader_fuzzer "$runs" "$seconds" "$seeds/tiff"
fuzz_run rastex_reader_fuzzer "$runs" "$seconds" "$seeds/other"
