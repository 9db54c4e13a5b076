#!/usr/bin/env bash
# Every libFuzzer target, built once in build-fuzz/ and each run for a bounded
# number of inputs and seconds: the DXF reader for up to a minute, the image,
# model-file and picture readers for about a minute together. Each script's
# own variables (COLVEX_DXF_FUZZ_SECONDS, ...) still override the bounds; a
# failing target fails the run after the others have run too.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/fuzz-common.sh

fuzz_build dxf_reader_fuzzer image_reader_fuzzer xfile_reader_fuzzer tiff_reader_fuzzer rastex_reader_fuzzer
export COLVEX_FUZZ_BUILT=1
export COLVEX_IMAGE_FUZZ_SECONDS=${COLVEX_IMAGE_FUZZ_SECONDS:-15}
export COLVEX_XFILE_FUZZ_SECONDS=${COLVEX_XFILE_FUZZ_SECONDS:-15}
# Two targets.
export COLVEX_RASTEX_FUZZ_SECONDS=${COLVEX_RASTEX_FUZZ_SECONDS:-15}

status=0
for script in fuzz-dxf.sh fuzz-images.sh fuzz-xfiles.sh fuzz-rastex.sh; do
    echo "== scripts/$script"
    ./scripts/"$script" || { echo "== scripts/$script failed"; status=1; }
done
exit $status
