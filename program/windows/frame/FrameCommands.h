#pragma once
// The state behind the main frame's own toolbar controls and commands: the
// storage-interval combo, the vehicle combo's texts, the activation icon
// and the two keep-results toggles.
#include <cstdint>
#include <string>

// The combo's item for g_SaveInter: 4 item 1, 20 item 2, any other item 0.
int SaveInterItem(int32_t saveInter);
// g_SaveInter for a chosen item: 0 → 1, 2 → 20, any other → 4.
int32_t SaveInterFromItem(int item);

// "%-2d %s" of the vehicle's number from 1 and its name.
std::wstring CarComboText(int index, const std::wstring& name);

// The activation command's icon as last shown: all participants deactivated
// or all active. The toolbar's own image stands for all active at first.
extern int32_t g_bSimBtnAllInactive;
extern int32_t g_bSimBtnAllActive;
enum : int { kIconAllActive = 381, kIconMixed = 1097, kIconAllInactive = 1098 };
// The icon to show now, from the vehicles' simulation status and the
// multibody system (one participant when it has bodies); 0 when the mix has
// not changed since it was last shown.
int SimButtonIconChange();

// The keep-results toggles need vehicles: without any both read 0.
struct ToggleState {
    bool enabled = false;
    bool checked = false;
};
ToggleState KeepResultsState(int32_t& flag);
