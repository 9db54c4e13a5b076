#pragma once
// The manoeuvre windows' links: what the sequence editor needs of the phase
// dialogs, and the installation of every manoeuvre window's hooks once the
// frame exists.
#include <functional>

class wxWindow;
struct CNewSeq50;

// How the sequence editor's double click opens a phase's own dialog. Before
// the call the editor has put the vehicle into g_SeqDlgCar and the phase into
// g_SeqHelper (the geometry-change dialog takes both as arguments, for it
// writes its fields back to the old phase first). An opener shows its window,
// creating it beside the editor, and reloads it from the phase. Each dialog
// fills its entry when the windows start, so the editor needs none of their
// headers; an empty entry opens nothing.
using OpenPhaseDialog = std::function<void(wxWindow* editor, int car, CNewSeq50* phase)>;

struct PhaseDialogOpeners {
    OpenPhaseDialog brakingForces;  // phase types 10, 12 and 30
    OpenPhaseDialog wheelFriction;  // type 20
    OpenPhaseDialog wetFriction;    // type 25
    OpenPhaseDialog speedLimits;    // type 29
    OpenPhaseDialog geometryChange; // type 31
};

PhaseDialogOpeners& ThePhaseDialogOpeners();

// Installs the links of the manoeuvre windows; the frame is every window's parent.
void InstallManoeuvreWindows(wxWindow* frame);
void RemoveManoeuvreWindows();
