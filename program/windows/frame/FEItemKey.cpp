/*
 * Splits a tree item's key into kind and index by range: part keys first, as they would also pass
 * the control-set test, then the high nibble, so 0x20000005 is element 5.
 */
#include "program/windows/frame/FEItemKey.h"

FEItem DecodeFEItemKey(uint64_t key)
{
    constexpr uint64_t kFirstPart = 0xFFFFFFFF80000000ull;
    const int index = static_cast<int>(key & 0x0FFFFFFFu);
    if (key >= kFirstPart) return {FEItemKind::Part, index};
    if (key >= 0x70000000u) return {FEItemKind::ControlSet, 0};
    static constexpr FEItemKind kByHighNibble[] = {
        FEItemKind::None,    FEItemKind::Node,       FEItemKind::Element, FEItemKind::Material,
        FEItemKind::Tracker, FEItemKind::Constraint, FEItemKind::Load,
    };
    // The key is below 0x70000000 here, so the shift gives 0 to 6 and stays inside the table.
    const FEItemKind kind = kByHighNibble[key >> 28];
    if (kind == FEItemKind::None) return {};
    return {kind, index};
}
