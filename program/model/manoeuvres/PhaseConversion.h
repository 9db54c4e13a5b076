#pragma once
// Conversions of the phases of older project files.

// Builds the phase lists of all vehicles from the global phase table of the
// oldest projects, then empties the table.
void ConvertOldSeqTable();
// Moves values 6..18 of every phase of every vehicle to 26..38.
void ShiftOldSeqValues();
