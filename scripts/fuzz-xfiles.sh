#!/usr/bin/env bash
# The model file reader of the 3D layer under libFuzzer
# (scripts/fuzz-common.sh) for a bounded number of inputs, starting from a
# small text model of tests/data and a small binary one that the script
# writes.
#   COLVEX_XFILE_FUZZ_RUNS=n      inputs to try (default 20000)
#   COLVEX_XFILE_FUZZ_SECONDS=n   and no longer than this (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/fuzz-common.sh

fuzz_build xfile_reader_fuzzer
fuzz_home

# Seeds: the textured, skinned, animated triangle of tests/data/xfile (the
# seeded driver starts from it too), and a one-vertex-list mesh as binary
# tokens, written from the format's description.
cp tests/data/xfile/animated.x "$seeds/a.x"
{
    printf 'xof 0303bin 0032'
    printf '\x01\0\x04\0\0\0Mesh\x0a\0'
    printf '\x06\0\x01\0\0\0\x03\0\0\0'
    printf '\x07\0\x09\0\0\0'; head -c 12 /dev/zero; printf '\0\0\x80\x3f\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0'
    printf '\x06\0\x05\0\0\0\x01\0\0\0\x03\0\0\0\0\0\0\0\x01\0\0\0\x02\0\0\0'
    printf '\x0b\0'
} >"$seeds/b.x"

fuzz_run xfile_reader_fuzzer "${COLVEX_XFILE_FUZZ_RUNS:-20000}" "${COLVEX_XFILE_FUZZ_SECONDS:-60}" "$seeds"
