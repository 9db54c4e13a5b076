#pragma once
// The numbers and switches of the diagram's sheet, page by page: which
// member each edits, in what unit and range, and how a page's values go
// into and out of the diagram's values.
#include "zeichna/survey/LimitMethodObject.h"

#include <vector>

namespace Zeichna {

// One edited number of the diagram, in stored units.
struct LimitField {
    enum Unit { Length, Speed, Accel, Degrees };
    int id;
    const char* label;
    double LimitMethodValues::*dmember; // at most one is set; neither: the page's own
    float LimitMethodValues::*fmember;
    Unit unit;
    double minimum, maximum;
    int decimals;
    bool negated; // shown as a position before the vehicle's rest
};

// A check box for one display flag, and the two fields it enables.
struct LimitFlag {
    int id;
    const char* label;
    uint32_t flag;
    int enables[2];
};

std::vector<LimitField> LimitSettingFields();
std::vector<LimitFlag> LimitSettingFlags();
std::vector<LimitField> LimitLimitsFields();
std::vector<LimitFlag> LimitLimitsFlags();
std::vector<LimitField> LimitDiagFields();

// The value the field shows, and the member it stores; fields of the page's own are left alone.
double LoadLimitField(const LimitMethodValues& v, const LimitField& field);
void StoreLimitField(LimitMethodValues& v, const LimitField& field, double value);
// Sets or clears the flag alone.
void StoreLimitFlag(LimitMethodValues& v, const LimitFlag& flag, bool on);

} // namespace Zeichna
