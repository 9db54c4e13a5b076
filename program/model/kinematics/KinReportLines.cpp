/*
 * Builds single report lines by filling a format with numbers and putting the display units into
 * the text, each helper returning a new string to its caller.
 */
#include "program/model/kinematics/KinReportLines.h"

#include "kzvlib/CLocaleText.h"
#include "program/core/UnitTexts.h"

namespace KinReport {

std::wstring Line(const wchar_t* format, std::initializer_list<double> values)
{
    std::wstring out;
    KZVLib::FormatDoubles(format, values, out);
    return out;
}

std::wstring WithSpeedUnit(std::wstring line)
{
    ReplaceVelUnitText(line);
    return line;
}

std::wstring LengthUnitWord()
{
    std::wstring word = L"m";
    ReplaceWayUnitString(word);
    return word;
}

} // namespace KinReport
