#pragma once
// How the object-properties grid paints its items, without windows: colours
// of read-only items, the check-box state of bool items (with the mixed
// state where the entities differ), and the precision choices of its
// settings dialog.
#include "zeichna/propui/PropGridModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zeichna {

class CPropertiesDlgTheme {
public:
    // The twelve check-box pictures, stacked: 0 unchecked, 4 checked, 8
    // mixed; each plus 3 when read-only.
    static constexpr int kCheckStates = 12;
    static int CheckBoxState(const PropGridItem& item);

    // Without an item, the grid's own colours.
    uint32_t ItemTextColour(const PropGridItem* item, uint32_t readOnlyText, uint32_t base) const;
    uint32_t ItemBackColour(const PropGridItem* item, uint32_t gridBack, uint32_t base) const;

    // Set by the dialog from the system's button face when the grid is made.
    uint32_t m_crReadOnlyBack = 0xF0F0F0;
};

// "0", "0.0", ... "0.0000": an entry's index is its number of decimals.
std::vector<std::wstring> PrecisionEntries();

} // namespace Zeichna
