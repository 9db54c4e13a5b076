#pragma once
// Small services of the application object that many subsystems share: the
// user's units and the conversion factors derived from them, the message pump
// for waiting, the 3D part colours, the caption text and the program's
// message output (status bar or pop-up notification).
#include <cstdint>
#include <string>

namespace KZVLib {
class CKZVWinApp;
}

// The application object whose unit settings and language strings the shared
// helpers use (the application base registers itself for its lifetime). Null
// before that: the helpers then use metric units and the resource handler alone.
KZVLib::CKZVWinApp* AppObject();

// Text n of the language library; empty when it is missing.
std::wstring LoadAppString(uint32_t number);

// The unit settings of the application object (0 without one).
int16_t AppUnitV();
int16_t AppUnitWay();

// From SI to the display unit and back; all 1 in the metric system.
extern double g_Mps2Vel, g_Vel2Mps;
extern double g_m2Ft, g_Ft2m;
extern double g_m2In, g_In2m;
extern double g_kg2Lb, g_Lb2kg;
extern double g_Nm2Ftlb, g_Ftlb2Nm;
extern double g_Npm2Lbpin, g_Lbpin2Npm;
extern double g_kg2Slug, g_Slug2kg;
extern double g_N2Lbf, g_Lbf2N;

// The length, mass and force factors of the unit system: all 1 for metric.
void SetLengthUnitFactors(bool imperial);

// Reads PARAMETERS/UNITV and UNITWAY into the application object (when given),
// sets the factors and switches the drawing library to the units.
void ReadUnitSettings(KZVLib::CKZVWinApp* app);

// Dispatches pending window events for the given time; the last tick count.
uint32_t PumpMessages(uint32_t milliseconds);

// The colours of vehicle lamps and parts in 3D, RGB with red in the low byte.
struct Colors3D {
    uint32_t signal = 0;
    uint32_t lights = 0;
    uint32_t brake = 0;
    uint32_t bumper = 0;
    uint32_t window = 0;
    uint32_t white = 0;
};
// Reads the six colours from 3DCOLORS and writes the reduced components back;
// the result of the last profile write (1 written, 0 failed).
int ReadColors3D(Colors3D& colors);

// The caption the active document gets: the text, or, without one, the
// application title, " - " and the project file name.
std::wstring DocumentTitle(const wchar_t* text, const std::wstring& appTitle);

// Where the program's messages go. The main frame installs its status bar
// and pop-up notification; without one the messages are dropped, as they are
// when no main frame exists.
class AppMessageOutput {
public:
    virtual ~AppMessageOutput() = default;
    // Puts the text into pane 0 of the status bar and repaints it at once;
    // false when there is no status bar.
    virtual bool SetStatusText(const std::wstring& text) = 0;
    // Shows the text as a pop-up notification over the main frame.
    virtual void ShowPopup(const std::wstring& text) = 0;
};
// Installs an output (not owned); null removes it.
void SetAppMessageOutput(AppMessageOutput* output);
AppMessageOutput* GetAppMessageOutput();

// Message output: the status bar, or a pop-up notification when popup is set.
void ShowAppMessage(const std::wstring& text, bool popup);
