#pragma once
// The finite-element model tree keeps one 64-bit number per item; the
// properties bar decodes the kind of item and its list index from it.
#include <cstdint>

enum class FEItemKind { None, Node, Element, Material, Tracker, Constraint, Load, ControlSet, Part };

struct FEItem {
    FEItemKind kind = FEItemKind::None;
    int index = 0;
};

// Group headings (below 0x10000000) name no item. Part keys are built as
// -0x80000000 plus the index in 64 bits, so they lie above every other key.
FEItem DecodeFEItemKey(uint64_t key);
