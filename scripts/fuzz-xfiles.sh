#!/usr/bin/env bash
# The model file reader of the 3D layer under libFuzzer
# (scripts/fuzz-common.sh) for a bounded number of inputs, starting from a
# small text and a small binary model that the script writes.
#   COLVEX_XFILE_FUZZ_RUNS=n      inputs to try (default 20000)
#   COLVEX_XFILE_FUZZ_SECONDS=n   and no longer than this (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/fuzz-common.sh

fuzz_build xfile_reader_fuzzer
fuzz_home

# Seeds written from the format's description: a textured, skinned, animated
# triangle as text, and a one-vertex-list mesh as binary tokens.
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

fuzz_run xfile_reader_fuzzer "${COLVEX_XFILE_FUZZ_RUNS:-20000}" "${COLVEX_XFILE_FUZZ_SECONDS:-60}" "$seeds"
