/*
 * Stores one marking value in the application's profile as text with six decimals, so that 0.15 is
 * written as 0.150000.
 */
#include "program/windows/terrain/RoadPageSupport.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVHelp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"

#include <wx/cshelp.h>
#include <wx/window.h>

void WriteMarkingDefault(const wchar_t* key, float metres)
{
    fw::AppProfile().WriteString(L"MARKING", key, fw::FromUtf8(KZVLib::FormatC("%f", static_cast<double>(metres))));
}
