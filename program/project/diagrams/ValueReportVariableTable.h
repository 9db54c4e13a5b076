#pragma once
// The vocabulary of the report variables: every name with the object it
// reads, the value it takes from that object and how the value is written.
#include "program/project/diagrams/ValuesWnd.h"

#include <string>
#include <string_view>

class CCar;
struct CDataSet;
struct CMBBodyState;
struct CRurovData;

namespace report_variables {

// What a name reads. Data sets, bodies and collisions are looked up (and
// checked) before the name is, by the prefix their names share.
enum class Source {
    Global,
    Vehicle,    // the indexed vehicle's record
    Pedestrian, // the one pedestrian-accident record; the index is not used
    StartSet,   // the indexed vehicle's initial data set
    EndSet,     // its last data set
    CurrentSet, // its state at its display time, and the vehicle itself
    Body,       // a body of the multibody system
    Collision,  // a stored collision
};

enum class Form { Text, OneDecimal, TwoDecimals, ThreeDecimals, Integer };

// The objects a name may read; each is there when its source needs it.
struct Objects {
    const CCar* car = nullptr;
    const CDataSet* set = nullptr;
    const CMBBodyState* body = nullptr;
    const CRurovData* collision = nullptr;
};

struct Variable {
    std::wstring_view name;
    Source source;
    Form form;
    ReportUnit unit;                      // applied to value
    double (*value)(const Objects&);      // numbers
    std::wstring (*text)(const Objects&); // texts, "?" when the object is missing
};

// The entry of an upper-case name; null for a name outside the vocabulary.
const Variable* FindVariable(std::wstring_view name);

} // namespace report_variables
