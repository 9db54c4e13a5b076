#!/usr/bin/env bash
# Fails when the source tree breaks its layering:
#  - a file includes a header of a higher layer (bottom to top: platform/util,
#    fw, tensa, markup, elastra, d3d, gdi, ui, then rastex, kzvlib, tavlin,
#    zeichna, fuzzy, program);
#  - inside the program, a file includes a header of a higher program layer
#    (bottom to top: core, scene, model, project, automation, app, windows; the
#    folders of each are in prog_layers below, every ui/ folder is windows),
#    or a program folder belongs to no layer;
#  - headless code includes window code: outside folders named ui/ and tests
#    named *_gui.cpp no file includes wx or a header from a ui/ folder (the
#    program's headless folders not even platform/ui's);
#  - two paths differ only in letter case (case-insensitive file systems and
#    archives merge them).
# Usage: scripts/check-layers.sh [ROOT]   (default: the repository)
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || { echo "check-layers: no folder $root"; exit 2; }

layers=(platform/util platform/fw platform/tensa platform/markup platform/elastra platform/d3d platform/gdi
        platform/ui rastex kzvlib tavlin zeichna fuzzy program)
# The program's layers and their folders under program/, bottom to top.
prog_layers=(
    "core:core"
    "scene:scene"
    "model:terrain vehicle manoeuvres kinematics multibody collision vehicledata render3d"
    "project:project diagrams"
    "automation:automation"
    "app:app"
    "windows:frame planview view3d coupling ui ctl"
)
failed=0
fail() { echo "check-layers: $*"; failed=1; }

sources() {
    find . -path './build*' -prune -o -path './.git' -prune -o \
        -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.cpp' -o -name '*.c' \) -print |
        sed 's#^\./##' | sort
}

# One awk over every file's include lines.
problems=$(sources | tr '\n' '\0' | xargs -0 -r awk -v order="${layers[*]}" -v progorder="${prog_layers[*]}" '
    BEGIN {
        n = split(order, layer, " ")
        np = split(progorder, entries, " ")
        m = 0
        for (i = 1; i <= np; ++i) {
            if (split(entries[i], kv, ":") == 2) { prog[++m] = kv[1]; folder_of[kv[2]] = m }
            else folder_of[entries[i]] = m
        }
    }
    function layer_of(path,   i) {
        for (i = n; i >= 1; --i) if (index(path, layer[i] "/") == 1) return i
        return 0
    }
    # The program layer of a path under program/, 0 outside it, -1 for a
    # folder of no layer.
    function prog_layer_of(path,   parts) {
        if (index(path, "program/") != 1) return 0
        if (path ~ /^program\/.*\/ui\//) return m
        if (split(path, parts, "/") < 3) return 0
        return (parts[2] in folder_of) ? folder_of[parts[2]] : -1
    }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
        file = FILENAME; inc = $0
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", inc); sub(/[>"].*$/, "", inc)
        own = layer_of(file); other = layer_of(inc)
        if (own > 0 && other > own)
            print file " (" layer[own] ") includes " inc " of the higher layer " layer[other]
        pown = prog_layer_of(file); pother = prog_layer_of(inc)
        if (pown < 0 && !(file in noted)) { noted[file] = 1; print file " lies in a program folder of no layer" }
        if (pown > 0 && pother > pown)
            print file " (program layer " prog[pown] ") includes " inc " of the higher program layer " prog[pother]
        if (file ~ /(^|\/)ui\// || file ~ /_gui\.cpp$/) next
        if (inc ~ /^wx\//)
            print file " is headless but includes the window toolkit'"'"'s " inc
        else if (inc ~ /^platform\/ui\//) {
            if (file ~ /^(tests\/)?program\//)
                print file " is headless program code but includes window code " inc
        } else if (inc ~ /(^|\/)ui\//)
            print file " is headless but includes window code " inc
    }')
if [ -n "$problems" ]; then
    while IFS= read -r line; do fail "$line"; done <<<"$problems"
fi

twins=$(find . -path './build*' -prune -o -path './.git' -prune -o -print | sed 's#^\./##' |
        awk '{ low = tolower($0); if (low in seen && seen[low] != $0) print seen[low] " and " $0; else seen[low] = $0 }')
if [ -n "$twins" ]; then
    while IFS= read -r pair; do fail "paths differ only in letter case: $pair"; done <<<"$twins"
fi

[ "$failed" = 0 ] && echo "check-layers: layers point one way; the program's, bottom to top: ${prog_layers[*]%%:*}"
exit "$failed"
