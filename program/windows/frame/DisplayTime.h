#pragma once
// The program's display time: the time in seconds that the main frame's time
// edit and slider show and at which the vehicles stand for viewing. The
// arithmetic of the slider and the edit, and the positioning of the
// vehicles, without windows.
#include <functional>
#include <string>

// The edit's text: "%.3f s" in the C locale.
std::wstring FormatTimeText(double t);
// A typed time: every "," read as ".", the first number of the text; 0 for a
// text without one.
double ParseTimeText(const std::wstring& text);
// Seconds to the slider's milliseconds, to the nearest integer.
int TimeToSliderUnits(double t);

// The slider as last set; the range follows the stored results.
struct TimeSliderState {
    int min = 0, max = 100, pos = 0;
};
// What SetTimeSlider does to the slider for time t within the results'
// range [tmin, tmax]: t limited to the range (first raised, then lowered),
// the range to set when it changed (the position is then always sent), the
// position to set when it changed. The state takes the new values.
struct TimeSliderUpdate {
    double t = 0;
    bool setRange = false;
    bool setPos = false;
};
TimeSliderUpdate UpdateTimeSlider(TimeSliderState& state, double t, double tmin, double tmax);

// Scroll codes of the slider's notifications.
enum : int { SB_PAGELEFT = 2, SB_PAGERIGHT = 3, SB_THUMBTRACK = 5 };

// What follows the display time besides the vehicles and the plan view: the
// base-values dialog, the values window, the forward impact dialog, the 3D
// window and the diagram cursors (time, phase 0 first move, 1 drag, 2
// release). The tool-window table fills the slots of the windows it holds;
// an empty slot is skipped.
struct DisplayTimeFollowers {
    std::function<void()> updateBaseValues;
    std::function<void()> updateValues;
    std::function<void()> updateForwardImpact;
    std::function<void()> redraw3D;
    std::function<void(double t, int phase)> setDiagramCursors;
};
DisplayTimeFollowers& GetDisplayTimeFollowers();

// Puts every vehicle of the list at time t; a deactivated one only when
// inactive vehicles are updated too (check box 1506).
struct CarsAtTime {
    bool positioned = false; // a vehicle was put at the time
    bool moved = false;      // and one of them moved
};
CarsAtTime PositionCarsAtTime(double t);

// The diagram cursors' phase for a scroll code while the thumb is dragged;
// -1 when the cursors do not follow (no drag, or another code).
int DiagramCursorPhase(int scrollCode, bool tracking, bool firstMove);
