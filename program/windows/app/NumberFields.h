#pragma once
// Whole and decimal number fields of dialogs, exchanged with the framework's
// messages: a text that is no number, or a value out of range, is refused
// and the exchange stops at that field.
#include <cstdint>

namespace ui {
class DataExchange;
}

void DDX_IntRange(ui::DataExchange* pDX, int id, int32_t& value, int32_t min, int32_t max);
// Shown with `decimals` decimals.
void DDX_DoubleRange(ui::DataExchange* pDX, int id, double& value, double min, double max, int decimals);
