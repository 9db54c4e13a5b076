#!/usr/bin/env bash
# The layer check on small trees made here: each broken rule fails it, the
# clean tree passes. Prints the plain "N passed, N failed" line.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

# A tree whose includes all point down.
clean_tree() {
    rm -rf "$work/tree"; mkdir -p "$work/tree"; cd "$work/tree" || exit 1
    mkdir -p platform/fw platform/ui zeichna/render kzvlib/ui program/windows/app program/model/vehicle program/core \
        program/app program/windows/frame program/windows/planview/ui tests/program
    echo '#include <string>' > platform/fw/Profile.h
    echo '#include "platform/fw/Profile.h"' > zeichna/render/DrawContext.h
    echo '#include "platform/ui/CommandRouter.h"' > kzvlib/KZVWinApp.cpp
    echo '#include <wx/dialog.h>' > kzvlib/ui/KZVDialog.h
    printf '#include "kzvlib/ui/KZVDialog.h"\n#include "platform/ui/Dialog.h"\n' > program/windows/app/Popup.cpp
    echo '#include "zeichna/render/DrawContext.h"' > program/model/vehicle/Car.cpp
    echo '#include <string>' > program/core/ProgramState.h
    printf '#include "program/core/ProgramState.h"\n#include "program/model/vehicle/Car.h"\n' > program/app/ColvexDoc.h
    echo '#include "program/app/ColvexDoc.h"' > program/windows/frame/MainFrame.cpp
    echo '#include "program/app/ColvexDoc.h"' > program/windows/planview/ColvexView.h
    echo '#include <wx/window.h>' > program/windows/planview/ui/PlanViewWnd.cpp
    echo '#include "program/windows/app/Popup.h"' > program/main.cpp
    echo '#include <wx/frame.h>' > tests/program/Start_gui.cpp
}

expect() { # expect pass|fail NAME [TEXT the report must hold]
    local want=$1 name=$2 text=${3:-} got
    if bash "$script" "$work/tree" >"$work/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" = "$want" ] && { [ -z "$text" ] || grep -qF "$text" "$work/out"; }; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1)); echo "FAILED: $name (wanted $want)"; cat "$work/out"
    fi
}

clean_tree; expect pass "a tree whose includes point down"
clean_tree; echo '#include "zeichna/render/DrawContext.h"' >> platform/fw/Profile.h
expect fail "platform includes a drawing-library header"
clean_tree; echo '#include "program/model/vehicle/Car.h"' >> kzvlib/KZVWinApp.cpp
expect fail "a library includes the program"
clean_tree; mkdir -p platform/Tensa platform/tensa; touch platform/Tensa/A.h platform/tensa/B.h
expect fail "two folders differ only in letter case"
clean_tree; touch program/model/vehicle/car.cpp
expect fail "two files differ only in letter case"
clean_tree; echo '#include <wx/window.h>' >> program/model/vehicle/Car.cpp
expect fail "headless code includes wx"
clean_tree; echo '#include "platform/ui/CommandRouter.h"' >> program/model/vehicle/Car.cpp
expect fail "headless program code includes the window layer"
clean_tree; echo '#include "kzvlib/ui/KZVDialog.h"' >> zeichna/render/DrawContext.h
expect fail "a headless library file includes a window header"

clean_tree; echo '#include "program/app/ColvexDoc.h"' >> program/model/vehicle/Car.cpp
expect fail "the model includes an application header" \
    "program/model/vehicle/Car.cpp (program layer model) includes program/app/ColvexDoc.h of the higher program layer app"
clean_tree; echo '#include "program/windows/frame/MainFrame.h"' >> program/model/vehicle/Car.cpp
expect fail "the model includes a window header" \
    "program/model/vehicle/Car.cpp (program layer model) includes program/windows/frame/MainFrame.h of the higher program layer windows"
clean_tree; echo '#include "program/model/vehicle/Car.h"' >> program/core/ProgramState.h
expect fail "the core includes the model" "program layer core"
clean_tree; echo '#include "program/windows/frame/MainFrame.h"' >> program/app/ColvexDoc.h
expect fail "the application includes the windows" "higher program layer windows"
clean_tree; echo '#include <wx/frame.h>' >> program/windows/frame/MainFrame.cpp
expect pass "a windows family without a ui/ folder is window code"
clean_tree; echo '#include <wx/frame.h>' >> program/windows/planview/ColvexView.h
expect fail "the headless files beside a family's ui/ folder include wx" \
    "program/windows/planview/ColvexView.h is headless but includes the window toolkit's wx/frame.h"
clean_tree; echo '#include "program/windows/planview/ui/PlanViewWnd.h"' >> program/windows/planview/ColvexView.h
expect fail "the headless files beside a family's ui/ folder include window code"
clean_tree; mkdir -p tests/program/model; echo '#include "program/windows/app/Popup.h"' > tests/program/model/CarTest.cpp
expect fail "a headless test includes window code" "tests/program/model/CarTest.cpp is headless but includes window code"
clean_tree; mkdir -p program/misc; echo '#include <string>' > program/misc/Stray.cpp
expect fail "a program folder of no layer" "program/misc/Stray.cpp lies in a program folder of no layer"
clean_tree; mkdir -p program/vehicle; echo '#include <string>' > program/vehicle/Car.cpp
expect fail "a model folder outside program/model" "program/vehicle/Car.cpp lies in a program folder of no layer"

echo "check-layers: $passed passed, $failed failed"
[ "$failed" = 0 ]
