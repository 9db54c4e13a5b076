/*
 * Adds the rows for states, sequences and parameter arrays. Most rows pass plain numbers through,
 * while the two array rows first build a ParameterArrays, which converts four client arrays to
 * typed vectors of one common length. Elements does the checking for all of them and throws an
 * error reply, so the document is not called with a list that is too short or of the wrong kind.
 * Setting also tests the values against their ranges before the document gets the list; reading
 * writes the results back into a copy of the client's array.
 */
#include "program/app/DocDispatchRows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace automation::rows {

namespace {

// The first count elements of a client's array, each converted to type; an
// error reply when it is not an array of numbers or holds fewer than count.
std::vector<Json> Elements(const Json& array, int count, AutoType type, const char* name)
{
    // A negative count is taken as 0: with -3, n is 0, an empty array is enough and the result is
    // empty. The cast to size_t would otherwise make it a huge number.
    const size_t n = static_cast<size_t>(std::max(count, 0));
    // ReadDocArray is used here only for its valid flag, which is tested before the size is
    // compared. With count 3, an array of two numbers is refused with "at least 3 numbers".
    if (!ReadDocArray(array).valid || array.size() < n)
        throw AutoError(kErrParams, std::string("parameter ") + name + ": expected an array of at least " +
                                        std::to_string(n) + " numbers");
    std::vector<Json> out;
    out.reserve(n);
    // Only the first n elements are converted; any further ones are left out. Each conversion gets
    // a label such as vCar[2], made from the argument's name and the index.
    for (size_t i = 0; i < n; ++i)
        out.push_back(ConvertArgument(array[i], type, std::string(name) + "[" + std::to_string(i) + "]"));
    return out;
}

std::vector<int16_t> Shorts(const Json& array, int count, const char* name)
{
    std::vector<int16_t> out;
    // The elements are already converted to kShort, so get only takes the value out. The loop
    // keeps the returned vector alive until it ends.
    for (const Json& v : Elements(array, count, kShort, name)) out.push_back(v.get<int16_t>());
    return out;
}

std::vector<double> Doubles(const Json& array, int count, const char* name)
{
    std::vector<double> out;
    for (const Json& v : Elements(array, count, kDouble, name)) out.push_back(v.get<double>());
    return out;
}

// The four arrays of an element list, all read before anything changes.
struct ParameterArrays {
    // Argument 0 is the count, so the arrays start at 1. The members are initialised in their
    // declaration order, so when several arrays are bad the error names the first of vCar, vCode,
    // vNumber and vVal.
    ParameterArrays(const AutoCall& c, int count)
        : cars(Shorts(c.Variant(1), count, "vCar")), codes(Shorts(c.Variant(2), count, "vCode")),
          numbers(Shorts(c.Variant(3), count, "vNumber")), values(Doubles(c.Variant(4), count, "vVal"))
    {}
    // All four vectors have the same length, the count or 0 if it is negative, so one index serves
    // for all of them.
    std::vector<int16_t> cars, codes, numbers;
    std::vector<double> values;
};

} // namespace

void AddStateRows(AutoTable& t, const DocFn& doc)
{
    const auto run = [doc](auto body) { return Run(doc, body); };
    const auto get = [doc](auto body) { return Get(doc, body); };

    t.Add(
        {15,
         "GetSequenceVal",
         {In("iCar", kShort), In("iSeq", kShort), In("iIndex", kShort), Out("iType", kShort), Out("pSeqData", kDouble)},
         kBool,
         get([](CColvexDoc& d, AutoCall& c) {
             // Both outs start with the values sent and are set even when nothing is found, so
             // anything the document leaves alone returns unchanged.
             int16_t type = c.Short(3);
             double value = c.Double(4);
             const bool found = d.GetSequenceVal(c.Short(0), c.Short(1), c.Short(2), &type, &value);
             c.SetOut(3, type);
             c.SetOut(4, value);
             return found;
         })});
    // Takes the same three inputs as GetSequenceVal but returns the number itself, with neither
    // the type nor a sign of whether it was found.
    t.Add({16,
           "GetSequenceVal_1",
           {In("iCar", kShort), In("iSeq", kShort), In("iIndex", kShort)},
           kDouble,
           get([](CColvexDoc& d, AutoCall& c) { return d.GetSequenceVal_1(c.Short(0), c.Short(1), c.Short(2)); })});
    t.Add({17,
           "SetSequenceVal",
           {In("iCar", kShort), In("iSeq", kShort), In("iIndex", kShort), In("iType", kShort), In("dVal", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               d.SetSequenceVal(c.Short(0), c.Short(1), c.Short(2), c.Short(3), c.Double(4));
           })});
    t.Add({22,
           "SetParameterArray2",
           {In("iCnt", kShort), In("vCar", kVariant), In("vCode", kVariant), In("vNumber", kVariant),
            In("vVal", kVariant), In("sWord", kShort), In("strText", kString), In("lWord", kLong)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               const ParameterArrays a(c, c.Short(0));
               // Code 0 sets a parameter by number: every value is checked before any is set.
               for (size_t i = 0; i < a.values.size(); ++i)
                   if (a.codes[i] == 0) RefuseOutOfRange("vVal", a.numbers[i], a.values[i], false);
               // Reached only when no check has thrown. With codes 0, 1, 0 the loop tests elements
               // 0 and 2, and a refused element 2 stops the call before element 0 is set. Elements
               // with other codes go on without a range check here.
               d.SetParameterArray2(c.Short(0), a.cars, a.codes, a.numbers, a.values, c.Short(5), c.String(6),
                                    c.Long(7));
           })});
    // The values come back in the array sent; elements from count on stay as sent.
    t.Add({23,
           "GetParameterArray2",
           {In("iCnt", kShort), In("vCar", kVariant), In("vCode", kVariant), In("vNumber", kVariant),
            Out("vVal", kVariant)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // vVal is an out, yet it is read like the inputs, so the client must send an array
               // of numbers with at least count elements. The object is not const because the
               // document writes its results into a.values.
               ParameterArrays a(c, c.Short(0));
               d.GetParameterArray2(c.Short(0), a.cars, a.codes, a.numbers, a.values);
               // Copies the whole array sent, then overwrites its start: with count 2 and [1, 2,
               // 3] sent, elements 0 and 1 get the results and the 3 stays.
               Json values = c.Variant(4);
               for (size_t i = 0; i < a.values.size(); ++i) values[i] = a.values[i];
               c.SetOut(4, std::move(values));
           })});
    t.Add({59,
           "SetState",
           {In("iCar", kShort), In("iIndex", kShort), In("dVal", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.SetState(c.Short(0), c.Short(1), c.Double(2)); })});
    t.Add({60,
           "SetSeqBrakingAccIntensity",
           {In("iCar", kShort), In("iSeq", kShort), In("dAcc", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.SetSeqBrakingAccIntensity(c.Short(0), c.Short(1), c.Double(2)); })});
    t.Add({61,
           "GetSeqBrakingAccIntensity",
           {In("iCar", kShort), In("iSeq", kShort)},
           kDouble,
           get([](CColvexDoc& d, AutoCall& c) { return d.GetSeqBrakingAccIntensity(c.Short(0), c.Short(1)); })});
    t.Add({73, "DeleteSequence", {In("iCar", kShort), In("iSeq", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.DeleteSequence(c.Short(0), c.Short(1));
           })});
    t.Add({83, "GetSequenceType", {In("iCar", kShort), In("iSeq", kShort)}, kShort, get([](CColvexDoc& d, AutoCall& c) {
               return d.GetSequenceType(c.Short(0), c.Short(1));
           })});
    t.Add({90, "GetState", {In("iCar", kShort), In("iIndex", kShort)}, kDouble, get([](CColvexDoc& d, AutoCall& c) {
               return d.GetState(c.Short(0), c.Short(1));
           })});
    t.Add({91, "GetSequenceCount", {In("iCar", kShort)}, kShort, get([](CColvexDoc& d, AutoCall& c) {
               return d.GetSequenceCount(c.Short(0));
           })});
    t.Add({92,
           "AddSequence",
           {In("iCar", kShort), In("iIndex", kShort), In("iSeqType", kShort)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.AddSequence(c.Short(0), c.Short(1), c.Short(2)); })});
}

} // namespace automation::rows
