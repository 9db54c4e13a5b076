#pragma once
// Building blocks of the document's table, shared by the files that add its
// rows family by family.
#include "program/app/ColvexDoc.h"
#include "program/automation/AutoTable.h"

#include <functional>
#include <utility>

namespace automation::rows {

constexpr AutoType kVoid = AutoType::Void;
constexpr AutoType kShort = AutoType::Short;
constexpr AutoType kLong = AutoType::Long;
constexpr AutoType kULong = AutoType::ULong;
constexpr AutoType kFloat = AutoType::Float;
constexpr AutoType kDouble = AutoType::Double;
constexpr AutoType kBool = AutoType::Bool;
constexpr AutoType kString = AutoType::String;
constexpr AutoType kVariant = AutoType::Variant;

inline AutoParam In(const char* name, AutoType type)
{
    return AutoParam{name, type, false};
}
inline AutoParam Out(const char* name, AutoType type)
{
    return AutoParam{name, type, true};
}

// The document a call works on; an error reply when there is none.
using DocFn = std::function<CColvexDoc&()>;

// A handler for a method without result.
template <class Body>
AutoHandler Run(const DocFn& doc, Body body)
{
    return [doc, body](AutoCall& c) {
        body(doc(), c);
        return Json();
    };
}

// A handler whose result is the method's.
template <class Body>
AutoHandler Get(const DocFn& doc, Body body)
{
    return [doc, body](AutoCall& c) { return Json(body(doc(), c)); };
}

// A VARIANT that should hold an array of numbers; `valid` false when it does not.
DocArray ReadDocArray(const Json& value);

// An error reply (and no change) for a value of ParameterDouble number
// `number` that the windows keep out; `argument` names the value's argument.
void RefuseOutOfRange(const char* argument, int number, double value, bool indexed);

// The families of rows, each in a file of its own.
void AddStateRows(AutoTable& t, const DocFn& doc);     // states, parameter arrays, phases
void AddPathRows(AutoTable& t, const DocFn& doc);      // paths, tyre-mark targets, wind
void AddDrawingRows(AutoTable& t, const DocFn& doc);   // drawing objects, polygons, multibody, camera, sensor
void AddDynLibRows(AutoTable& t, const DocFn& doc);    // the user dynamics library
void AddTrafficRows(AutoTable& t, const DocFn& doc);   // traffic environment data
void AddAnimationRows(AutoTable& t, const DocFn& doc); // animation frames and pictures

} // namespace automation::rows
