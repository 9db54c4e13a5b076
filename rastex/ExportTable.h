#pragma once
// The library's exports in the order of their ordinals. Other programs bound
// them by number; here they are found by name, and the numbers stay as data.
#include <cstddef>

namespace rastex {

enum class Binding {
    Exported,      // a C function of this name is in the library
    Pending,       // a function of a format or operation still to come
    NoCounterpart, // a dialog procedure: its dialog is a model with a view here
};

enum Importers : unsigned { kNone = 0, kProgram = 1, kDrawing = 2 };

struct ExportEntry {
    int ordinal;
    const char* name;
    unsigned importers;
    Binding binding;
};

extern const ExportEntry kExportTable[];
extern const size_t kExportCount;

} // namespace rastex
