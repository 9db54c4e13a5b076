#pragma once
// The side view's values that a project keeps: its view rectangle (left,
// right, top, bottom in metres of the view plane, so that a reopened project
// shows the side where it was) and further values that are only carried
// along. The side-view window, once made, owns the rectangle and answers for
// it through the link; the rest is kept here for it.
#include <cstdint>

struct SideViewValues {
    double range[4] = {-20, 20, 5, -0.2}; // left, right, top, bottom [m]
    double length = 0;                    // [m]
    double value = 0;
    double further[2] = {};
    int32_t furtherInt = 0;
};

// The window that shows the rectangle.
class SideViewRangeLink {
public:
    virtual ~SideViewRangeLink() = default;
    virtual void GetRange(double range[4]) const = 0;
    virtual void SetRange(const double range[4]) = 0;
};

// Null takes the link back; the kept rectangle then holds the window's last one.
void SetSideViewRangeLink(SideViewRangeLink* link);
SideViewRangeLink* GetSideViewRangeLink();

SideViewValues GetSideViewValues();
void SetSideViewValues(const SideViewValues& values);
