#pragma once
// Stand-in for the kinematics values of a vehicle until the kinematics
// subsystem builds them: the text part as its arrays of wide strings.
#include <string>

struct CarKinParams {
    std::wstring texts[8 + 8 + 8 + 9 + 9 + 9 + 8 + 8];
    std::wstring singleTexts[3];
    double values[5] = {};
};
