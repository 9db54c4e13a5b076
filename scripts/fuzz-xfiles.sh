#!/usr/bin/env bash
# Builds the model file reader of the 3D layer with clang, libFuzzer and
# AddressSanitizer in the fuzzing build (build-fuzz/) and fuzzes it for a
# bounded number of inputs, starting from a small text and a small binary
# model that the script writes. A crash, a sanitizer report, a leak or a hang
# fails the run and leaves the input in build-fuzz/.
#   COLVEX_XFILE_FUZZ_RUNS=n      inputs to try (default 20000)
#   COLVEX_XFILE_FUZZ_SECONDS=n   and no longer than this (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${COLVEX_JOBS:-$(nproc)}
runs=${COLVEX_XFILE_FUZZ_RUNS:-20000}
seconds=${COLVEX_XFILE_FUZZ_SECONDS:-60}
out=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_C_FLAGS_FUZZ="-O1 -g1" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g1" \
    -DCOLVEX_TESTS=OFF -DCOLVEX_BENCH=OFF -DCOLVEX_LIBFUZZER=ON >/dev/null
cmake --build "$out" -j "$jobs" --target xfile_reader_fuzzer

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/tmp" "$out/xfile-corpus"
export HOME=$home TMPDIR=$home/tmp

# Seeds written from the format's description: a textured, skinned, animated
# triangle as text, and a one-vertex-list mesh as binary tokens.
seeds=$home/seeds
mkdir -p "$seeds"
cat >"$seeds/a.x" <<'X'
xof 0303txt 0032
template T { <01234567-89ab-cdef-0123-456789abcdef> DWORD a; array float b[a]; }
AnimTicksPerSecond { 4800; }
Material M { 1;0;0;1;; 5; 1;1;1;; 0;0;0;; TextureFilename { "t\\a.png"; } }
Frame root { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Frame arm { Mesh tri { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
    MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; }
    MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; }
    MeshVertexColors { 1; 0; 1;0;0;1;; }
    MeshMaterialList { 1; 1; 0; { M } }
    XSkinMeshHeader { 1; 3; 1; }
    SkinWeights { "arm"; 3; 0,1,2; 1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } } } }
AnimationSet s { Animation { { arm } AnimationOptions { 1; 0; }
  AnimationKey { 0; 1; 0; 4; 1,0,0,0;;; } AnimationKey { 4; 1; 0; 16; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;; } } }
X
{
    printf 'xof 0303bin 0032'
    printf '\x01\0\x04\0\0\0Mesh\x0a\0'
    printf '\x06\0\x01\0\0\0\x03\0\0\0'
    printf '\x07\0\x09\0\0\0'; head -c 12 /dev/zero; printf '\0\0\x80\x3f\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0'
    printf '\x06\0\x05\0\0\0\x01\0\0\0\x03\0\0\0\0\0\0\0\x01\0\0\0\x02\0\0\0'
    printf '\x0b\0'
} >"$seeds/b.x"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
"$out/bin/xfile_reader_fuzzer" -runs="$runs" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -max_len=65536 -artifact_prefix="$out/" -print_final_stats=1 "$out/xfile-corpus" "$seeds"
