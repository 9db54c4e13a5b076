#pragma once
// The list boxes of the joint and spring-damper pages: entries with their
// item data, looked up by that data.
#include "program/model/multibody/MBElementEdits.h"

#include <cstdint>
#include <vector>

class wxWindow;

// Replaces the entries of a combo box (a window without entries does nothing).
void MBFillCombo(wxWindow* combo, const std::vector<MBListEntry>& entries);
// Selects the entry with the data; false, the selection kept, when none has it.
bool MBSelectComboData(wxWindow* combo, int32_t data);
// The data of the selected entry, or fallback when nothing is selected.
int32_t MBSelectedComboData(wxWindow* combo, int32_t fallback = -1);
// The entries as listed, for the selection after a delete.
std::vector<MBListEntry> MBComboEntries(wxWindow* combo);
