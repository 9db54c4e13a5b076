#!/usr/bin/env bash
# Fails when the source tree breaks its layering:
#  - a file includes a header of a higher layer (bottom to top: platform/util,
#    fw, tensa, markup, elastra, d3d, gdi, ui, then rastex, kzvlib, tavlin,
#    zeichna, fuzzy, program);
#  - inside the program, a file includes a header of a higher program layer;
#    the first folder below program/ is the layer (bottom to top: core, scene,
#    model, project, automation, app, windows, then the client ctl), and a
#    folder of another name belongs to no layer;
#  - headless code includes window code. Window code is a file in a folder
#    named ui/, a test named *_gui.cpp, program/main.cpp, and a file of a family of
#    program/windows/ that has no ui/ folder; in a family that has one, the
#    files beside it are window-layer code without the toolkit. No other file
#    includes wx or window code (the program's headless folders not even
#    platform/ui's);
#  - two paths differ only in letter case (case-insensitive file systems and
#    archives merge them).
# Usage: scripts/check-layers.sh [ROOT]   (default: the repository)
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || { echo "check-layers: no folder $root"; exit 2; }

layers=(platform/util platform/fw platform/tensa platform/markup platform/elastra platform/d3d platform/gdi
        platform/ui rastex kzvlib tavlin zeichna fuzzy program)
# The program's layers, bottom to top: the first folder below program/.
prog_layers=(core scene model project automation app windows ctl)
# The families of the windows layer whose files are all window code.
window_families=$(cd "$root" && for d in program/windows/*/; do [ -d "$d" ] && [ ! -d "${d}ui" ] && basename "$d"; done | tr '\n' ' ')
failed=0
fail() { echo "check-layers: $*"; failed=1; }

sources() {
    find . -path './build*' -prune -o -path './.git' -prune -o \
        -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.cpp' -o -name '*.c' \) -print |
        sed 's#^\./##' | sort
}

# One awk over every file's include lines.
problems=$(sources | tr '\n' '\0' | xargs -0 -r awk -v order="${layers[*]}" -v progorder="${prog_layers[*]}" -v families="$window_families" '
    BEGIN {
        n = split(order, layer, " ")
        m = split(progorder, prog, " ")
        for (i = 1; i <= m; ++i) rank[prog[i]] = i
        nf = split(families, fam, " ")
        for (i = 1; i <= nf; ++i) whole[fam[i]] = 1
    }
    function layer_of(path,   i) {
        for (i = n; i >= 1; --i) if (index(path, layer[i] "/") == 1) return i
        return 0
    }
    # The program layer of a path under program/, 0 outside it and for
    # main.cpp, -1 for a folder of no layer.
    function prog_layer_of(path,   parts) {
        if (index(path, "program/") != 1) return 0
        if (split(path, parts, "/") < 3) return 0
        return (parts[2] in rank) ? rank[parts[2]] : -1
    }
    function is_window_code(path,   parts) {
        if (path ~ /(^|\/)ui\// || path ~ /_gui\.cpp$/ || path == "program/main.cpp") return 1
        sub(/^tests\//, "", path)
        return split(path, parts, "/") > 3 && parts[1] == "program" && parts[2] == "windows" && (parts[3] in whole)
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
        if (is_window_code(file)) next
        if (inc ~ /^wx\//)
            print file " is headless but includes the window toolkit'"'"'s " inc
        else if (inc ~ /^platform\/ui\//) {
            if (file ~ /^(tests\/)?program\//)
                print file " is headless program code but includes window code " inc
        } else if (is_window_code(inc))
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

[ "$failed" = 0 ] && echo "check-layers: layers point one way; the program's, bottom to top: ${prog_layers[*]}"
exit "$failed"
