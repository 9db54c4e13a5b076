#pragma once
// The vehicle database records that need the program's tables: the current
// passenger-car row and a row of the Japanese table into a vehicle slot, and
// the choice of reader by the kind of the open database.
#include <string>

class CDaoKZVDBase;

// The current row of the table into the vehicle of that slot.
void ApplyKZVRecord(const CDaoKZVDBase& table, int slot);

// The row with that number of the remembered Japanese database; the vehicle
// keeps what was read when the table cannot be queried.
void ReadJapanRecord(void* owner, const std::wstring& text, int slot, int recordNumber, int quiet);

// The reader of the database kind (2 Selvan, 4 ADAC, 6 Japanese, any other
// the dBASE reader of kinds 1 and 3).
void ReadRecordByKind(int kind, void* owner, const std::wstring& text, int slot, int recordNumber, int quiet);
