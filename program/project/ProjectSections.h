#pragma once
// The sections that later releases appended behind the legacy vehicle
// records, in three groups as the file holds them: from the default road
// friction to the axle steering table, from the multibody block to the
// vehicles' paths, and from the RUROV3 records to the vehicles' own records. Each section is present from its
// version word on; a reader of an older file sets the section's defaults.
#include "program/core/ProjectRead.h"

#include <cstdint>
#include <functional>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

// Sections from the default road friction to the axle steering table.
// withHistories: whether the file held the vehicles' data sets, which the
// phase marks name.
void WriteProjectSectionsA(Zeichna::CBinOutputFile& file, int32_t version);
void ReadProjectSectionsA(Zeichna::CBinInputFile& file, int32_t version, bool withHistories = true);

// Sections from the multibody block to the path section.
void WriteProjectSectionsB1(Zeichna::CBinOutputFile& file, int32_t version);
void ReadProjectSectionsB1(Zeichna::CBinInputFile& file, int32_t version);

// Sections from the RUROV3 records to the vehicles' own records. Returns
// false when the file's version ends the body early (the settings chunks
// follow at once).
void WriteProjectSectionsB2(Zeichna::CBinOutputFile& file, int32_t version);
bool ReadProjectSectionsB2(Zeichna::CBinInputFile& file, int32_t version);

// Each group's globals outside the vehicle records, taken before an open; the
// returned function puts them back when the open fails, so that a damaged
// file leaves the project as the reset before the open made it.
std::function<void()> KeepProjectSectionsAState();
std::function<void()> KeepProjectSectionsB1State();
std::function<void()> KeepProjectSectionsB2State();
