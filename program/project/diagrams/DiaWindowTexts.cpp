/*
 * Supplies diagram curves with legend names, unit texts and conversion factors. The application
 * object is fetched anew on each call, so no unit setting is cached here, and without it the texts
 * stay as passed in and the factors take fixed defaults. Text and factor come from separate
 * functions, so a caller has to pair them itself, such as AccelUnit with AccelToDisplay.
 */
#include "program/project/diagrams/DiaWindowTexts.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cwchar>

namespace {
using Tensa::kRadToDeg;
}

std::wstring Format(const wchar_t* format, ...)
{
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    // The buffer holds 511 characters and the terminator. A longer result makes vswprintf return a
    // negative value, and the caller gets an empty string, not a cut one.
    const int n = std::vswprintf(buffer, 512, format, args);
    va_end(args);
    return n < 0 ? std::wstring() : std::wstring(buffer);
}

bool MabaOn()
{
    return (g_nMabaMode & 0x1) != 0;
}

double RadToDisplay()
{
    const KZVLib::CKZVWinApp* app = AppObject();
    return app ? app->GetRadps2Gradps() : kRadToDeg;
}

double AccelToDisplay()
{
    const KZVLib::CKZVWinApp* app = AppObject();
    return app ? app->GetMpss2G() : 1.0;
}

std::wstring AngVelUnit(std::wstring text)
{
    if (const KZVLib::CKZVWinApp* app = AppObject()) app->ReplaceAngVelUnitStringBr(text);
    return text;
}

std::wstring AccelUnit(std::wstring text)
{
    if (const KZVLib::CKZVWinApp* app = AppObject()) app->ReplaceAccelUnitString(text, 0);
    return text;
}

std::wstring AccelUnitBr(std::wstring text)
{
    if (const KZVLib::CKZVWinApp* app = AppObject()) app->ReplaceAccelUnitStringBr(text, 0);
    return text;
}

std::wstring VelUnit(std::wstring text)
{
    ReplaceVelUnitStringBr(text);
    return text;
}

std::wstring WayUnit(std::wstring text)
{
    ReplaceWayUnitStringBr(text);
    return text;
}

std::wstring ForceUnit()
{
    return AppUnitWay() != 0 ? L"klb" : L"kN";
}

// Languages whose degree is written "Grad".
std::wstring DegreeText()
{
    std::wstring file;
    if (const KZVLib::CKZVWinApp* app = AppObject())
        file = app->GetLangFile();
    else if (KZVLib::KZVResourceHandler::pKZVResourceHandler)
        file = KZVLib::KZVResourceHandler::pKZVResourceHandler->GetLangFile();
    // Only the file name in lower case is compared, so a path ending in "\GER64.DLL" matches
    // "ger64.dll".
    const size_t sep = file.find_last_of(L"/\\");
    if (sep != std::wstring::npos) file.erase(0, sep + 1);
    for (wchar_t& c : file)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    for (const wchar_t* g : {L"ger64.dll", L"slo64.dll", L"cze64.dll", L"hun64.dll"})
        if (file == g) return L"Grad";
    return L"Degree";
}

double WrapDegrees(double a)
{
    // fmod keeps the sign of its first argument, hence the correction below. For -190 it gives
    // -10, which becomes 350 and then 170; 180 gives 0 and so comes out as -180.
    double r = std::fmod(a + 180.0, 360.0);
    if (r < 0) r += 360.0;
    return r - 180.0;
}

// Wheels 0 to 3 have a string each. From 4 on, strings 5130 and 5131 alternate and j / 2 is
// appended, so wheel 5 is string 5131 followed by "2". Vehicle numbers are shown from 1.
std::wstring WheelName(int v, int j)
{
    std::wstring label;
    if (j <= 3)
        label = LoadAppString(5128 + j);
    else
        label = LoadAppString(5130 + (j % 2)) + Format(L"%d", j / 2);
    return Format(L"%d %ls", v + 1, label.c_str());
}

bool IsDiaPerWheelType(int32_t type)
{
    return (type >= 5 && type <= 10) || type == 16 || type == 17;
}

int WheelCount(const CCar& car)
{
    return std::min<int>(car.m_nWheels, kDataSetWheels);
}
