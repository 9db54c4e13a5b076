/*
 * Translates between program state and what the main frame's combos, activation icon and
 * keep-results toggles show. SimButtonIconChange remembers the last mix in two globals, so it
 * returns an icon once per change and 0 after that.
 */
#include "program/windows/frame/FrameCommands.h"

#include "kzvlib/CLocaleText.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"

int32_t g_bSimBtnAllInactive = 0;
int32_t g_bSimBtnAllActive = 1;

int SaveInterItem(int32_t saveInter)
{
    if (saveInter == 4) return 1;
    if (saveInter == 20) return 2;
    return 0;
}

int32_t SaveInterFromItem(int item)
{
    if (item == 0) return 1;
    if (item == 2) return 20;
    return 4;
}

std::wstring CarComboText(int index, const std::wstring& name)
{
    // The number is padded to two places before the blank, so index 0 gives "1" and two blanks,
    // index 11 gives "12" and one.
    const std::string number = KZVLib::FormatC("%-2d ", index + 1);
    return std::wstring(number.begin(), number.end()) + name;
}

int SimButtonIconChange()
{
    bool allActive = true, allInactive = true;
    for (int i = 0; i < g_nCars; ++i) {
        if (g_Cars[i].GetSimStatus() != CCar::Active)
            allActive = false;
        else
            allInactive = false;
    }
    if (g_pMBSystem && !g_pMBSystem->m_Bodies.empty()) {
        if (g_pMBSystem->IsActive())
            allInactive = false;
        else
            allActive = false;
    }
    if (allInactive == (g_bSimBtnAllInactive != 0) && allActive == (g_bSimBtnAllActive != 0)) return 0;
    g_bSimBtnAllInactive = allInactive;
    g_bSimBtnAllActive = allActive;
    // Without vehicles and bodies both flags are still true; testing this one first shows the
    // inactive icon.
    if (allInactive) return kIconAllInactive;
    return allActive ? kIconAllActive : kIconMixed;
}

ToggleState KeepResultsState(int32_t& flag)
{
    if (g_nCars < 1) {
        // Clears the caller's flag itself, so the toggle stays off when vehicles are added later.
        flag = 0;
        return {};
    }
    return {true, flag != 0};
}
