#!/usr/bin/env bash
# The DXF reader under libFuzzer (scripts/fuzz-common.sh) for a bounded number
# of inputs, starting from the DXF files under tests/data.
#   COLVEX_DXF_FUZZ_RUNS=n      inputs to try (default 20000)
#   COLVEX_DXF_FUZZ_SECONDS=n   and no longer than this (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/fuzz-common.sh

fuzz_build dxf_reader_fuzzer
fuzz_home
fuzz_run dxf_reader_fuzzer "${COLVEX_DXF_FUZZ_RUNS:-20000}" "${COLVEX_DXF_FUZZ_SECONDS:-60}" tests/data/dxf
