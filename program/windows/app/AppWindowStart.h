#pragma once
// The window side of the program's start (ColvexMain.h): the toolkit, the
// main frame with the plan view, the main loop.
#include "program/app/ColvexMain.h"

class wxWindow;

ColvexWindowHooks WindowedStartHooks();
// The about command (57664) runs the about box over the main frame.
void InstallAboutBox();

// Gives the window the program's icon (icon 128) as its large icon; nothing
// without an application object or a window.
void SetDialogIcon(wxWindow* window);
