/*
 * Builds the automation table of the document, which ties numbers, names and argument types to
 * calls on CColvexDoc. BuildDocumentTable wraps the source of the document in one function that is
 * asked at call time, adds its own rows, lets the Add...Rows functions add theirs, and finishes
 * with the enumerations and the identity. A row's body reads its arguments by position from the
 * AutoCall, calls the document, and hands results back as the return value or through SetOut.
 * Input that cannot be used is reported by throwing AutoError.
 */
#include "program/app/DocDispatch.h"

#include "program/app/ColvexDoc.h"
#include "program/app/DocDispatchRows.h"
#include "program/automation/ParameterNames.h"
#include "program/automation/ParameterRanges.h"

#include <string>
#include <utility>

namespace automation {

using namespace rows;

namespace {

// Fixed once for the program; clients may keep them.
constexpr const char* kInterfaceId = "2B736B90-08C7-4601-BB32-EE9266327C2B";
constexpr const char* kClassId = "96FD9D57-9EC5-47C9-AF7C-3389ADF1E325";
constexpr const char* kLibraryId = "B4E89EC8-54FE-402C-8D2B-86BD8FE87B94";

// The record of SetParameterArray: three integers and a double, as values.
struct ParameterRecord {
    // The order of the members is the order of the elements in the client's array.
    int32_t a = 0, b = 0, c = 0;
    double value = 0.0;
};

// Turns [0, 2, 5, 12.5] into a = 0, b = 2, c = 5 and value = 12.5.
ParameterRecord ReadParameterRecord(const Json& array)
{
    // The length must be exactly four; a shorter or longer array is refused as a whole before any
    // element is read.
    if (!array.is_array() || array.size() != 4)
        throw AutoError(kErrParams, "parameter ParamArray: expected [long, long, long, double]");
    ParameterRecord r;
    // The conversion to kLong comes before the narrowing, so the cast relies on ConvertArgument
    // having brought the value into the range of a long. The element's own name goes along to
    // identify it.
    r.a = static_cast<int32_t>(ConvertArgument(array[0], kLong, "ParamArray[0]").get<int64_t>());
    r.b = static_cast<int32_t>(ConvertArgument(array[1], kLong, "ParamArray[1]").get<int64_t>());
    r.c = static_cast<int32_t>(ConvertArgument(array[2], kLong, "ParamArray[2]").get<int64_t>());
    r.value = ConvertArgument(array[3], kDouble, "ParamArray[3]").get<double>();
    return r;
}

// Publishes named constants for clients. The rows themselves take plain numbers, so these values
// must agree with what the document's methods expect.
void AddEnumerations(AutoTable& table)
{
    table.AddEnum("GetSetStateIndex", {{"STATE_COG_X", 0},
                                       {"STATE_COG_Y", 1},
                                       {"STATE_VEL", 2},
                                       {"STATE_VELDIR", 3},
                                       {"STATE_ACCBRAKING", 4},
                                       {"STATE_STEERING_LF", 5},
                                       {"STATE_STEERING_RF", 6},
                                       {"STATE_ACCEL", 7}});
    EnumValues mbdef;
    const char* const names[] = {
        "COGPOS_X",   "COGPOS_Y", "COGPOS_Z", "ORIENT_X", "ORIENT_Y", "ORIENT_Z", "FRICT2CAR", "FRICT2GND", "STIFFNESS",
        "HYSTERESIS", "MASS",     "A",        "B",        "C",        "N",        "VEL_X",     "VEL_Y",     "VEL_Z",
        "ACC_X",      "ACC_Y",    "ACC_Z",    "AVEL_X",   "AVEL_Y",   "AVEL_Z",   "AACC_X",    "AACC_Y",    "AACC_Z"};
    // Values follow from the position in the list: COGPOS_X is 100, MASS is 110 and the last name,
    // AACC_Z, is 126. Inserting or moving a name shifts the ones behind it and breaks clients that
    // use the numbers, so new names belong at the end.
    int32_t value = 100;
    for (const char* name : names) mbdef.emplace_back(std::string("MBDEF_") + name, value++);
    table.AddEnum("GetMBDefVal", std::move(mbdef));
    table.AddEnum("ParameterDouble", ParameterDoubleNames());
    table.AddEnum("GetImpactParameterIndex", ImpactParameterNames());
    table.AddEnum("ParameterStr", {{"PROGRAM_VERSION", 1}});
}

} // namespace

// Reads an array of numbers as a whole or not at all. An empty array is valid and has no values;
// something that is not an array comes back without the valid mark. No exception is thrown here,
// so the caller has to look at valid.
DocArray rows::ReadDocArray(const Json& value)
{
    DocArray array;
    if (!value.is_array()) return array;
    array.values.reserve(value.size());
    for (const Json& v : value) {
        // One entry that is not a number discards the values read so far: [1, 2.5] gives two
        // values, [1, "x"] gives none.
        if (!v.is_number()) return DocArray{};
        array.values.push_back(v.get<double>());
    }
    // Set last, so that valid stands for a complete conversion.
    array.valid = true;
    return array;
}

// Must run before the value is handed to the document, because the exception is what keeps a
// refused value from being stored. The argument's name only serves the message.
void rows::RefuseOutOfRange(const char* argument, int number, double value, bool indexed)
{
    // An empty reason means that the value is accepted; the text otherwise becomes the end of the
    // error message.
    const std::string why = RefusedParameterValue(number, value, indexed);
    if (!why.empty()) throw AutoError(kErrParams, std::string("parameter ") + argument + ": " + why);
}

// The table keeps a way to find the document, not the document itself, so it can be built before
// one exists and stays usable when the current document changes.
AutoTable BuildDocumentTable(std::function<CColvexDoc*()> document)
{
    // Asked again on calls into the table. A missing function and a null result both end in the
    // same "no document" error, so the bodies below can take a valid reference for granted.
    const DocFn doc = [document]() -> CColvexDoc& {
        CColvexDoc* d = document ? document() : nullptr;
        if (!d) throw AutoError(kErrFailed, "no document");
        return *d;
    };
    // The captures are by value because the handlers outlive this function. In the rows below, run
    // wraps bodies without a result, which are the kVoid methods and the property setters, and get
    // wraps those that return one.
    const auto run = [doc](auto body) { return Run(doc, body); };
    const auto get = [doc](auto body) { return Get(doc, body); };

    AutoTable t;
    // A property has two bodies, the first for reading and the second for writing; when writing,
    // the new value is argument 0.
    t.Add(AutoRow::Property(1, "strTest", kString, get([](CColvexDoc& d, AutoCall&) { return d.strTest; }),
                            run([](CColvexDoc& d, AutoCall& c) { d.strTest = c.String(0); })));
    t.Add(AutoRow::Property(2, "strRequestVal", kString, get([](CColvexDoc& d, AutoCall&) { return d.strRequestVal; }),
                            run([](CColvexDoc& d, AutoCall& c) { d.strRequestVal = c.String(0); })));
    // The number is given explicitly and does not follow from the position in the list; there are
    // gaps, such as from 14 to 18. A new row needs a number that no other row uses, including
    // those added by the Add...Rows functions.
    t.Add({3, "ShowWindow", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.ShowWindow(); })});
    t.Add({4, "Execute", {In("pStrCmd", kString)}, kBool, get([](CColvexDoc& d, AutoCall& c) {
               return d.Execute(c.String(0));
           })});
    t.Add({5, "Request", {In("strWhat", kString)}, kBool, get([](CColvexDoc& d, AutoCall& c) {
               return d.Request(c.String(0));
           })});
    t.Add({6, "OpenDocument", {In("FName", kString)}, kBool, get([](CColvexDoc& d, AutoCall& c) {
               return d.OpenDocument(c.String(0));
           })});
    t.Add({7, "OpenDocumentBmp", {In("FName", kString)}, kBool, get([](CColvexDoc& d, AutoCall& c) {
               return d.OpenDocumentBmp(c.String(0));
           })});
    t.Add({8, "Close", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.Close(); })});
    t.Add({9, "HideWindow", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.HideWindow(); })});
    // Arguments are counted from 0 in the order of the declared list, and the accessor has to fit
    // the declared type: kShort goes with Short, kDouble with Double. Changing the list means
    // changing the indices in the body.
    t.Add({10, "GetPolyFriction", {In("iWhich", kShort)}, kDouble, get([](CColvexDoc& d, AutoCall& c) {
               return d.GetPolyFriction(c.Short(0));
           })});
    t.Add(
        {11, "SetPolyFriction", {In("iWhich", kShort), In("dVal", kDouble)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
             d.SetPolyFriction(c.Short(0), c.Double(1));
         })});
    t.Add({12, "GetNrOfFrictionPolys", {}, kShort, get([](CColvexDoc& d, AutoCall&) {
               return d.GetNrOfFrictionPolys();
           })});
    t.Add({13,
           "SetParameterDouble",
           {In("iCar", kShort), In("iParam", kShort), In("dVal", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // The permitted range depends on the parameter number, so both are passed. The last
               // argument is false here because this form carries no index; SetParameterDouble_2
               // passes true.
               RefuseOutOfRange("dVal", c.Short(1), c.Double(2), false);
               d.SetParameterDouble(c.Short(0), c.Short(1), c.Double(2));
           })});
    t.Add({14,
           "GetParameterDouble",
           {In("iCar", kShort), In("iParam", kShort)},
           kDouble,
           get([](CColvexDoc& d, AutoCall& c) { return d.GetParameterDouble(c.Short(0), c.Short(1)); })});
    t.Add({18, "EvaluateSolution", {}, kDouble, get([](CColvexDoc& d, AutoCall&) { return d.EvaluateSolution(); })});
    t.Add({19, "EvaluateSolutionFullRotation", {}, kDouble, get([](CColvexDoc& d, AutoCall&) {
               return d.EvaluateSolutionFullRotation();
           })});
    // The record comes as values: [long, long, long, double].
    t.Add({20,
           "SetParameterArray",
           {In("iCnt", kShort), In("ParamArray", kVariant)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // A count below 1 or a null array is quietly a call without effect, not an error. A
               // badly formed record is therefore reported only when the count is at least 1.
               if (c.Short(0) < 1 || c.Variant(1).is_null()) return;
               const ParameterRecord r = ReadParameterRecord(c.Variant(1));
               // The count is passed on unchanged, while a single record is read whatever its
               // value.
               d.SetParameterArray(c.Short(0), r.a, r.b, r.c, r.value);
           })});
    t.Add({21,
           "SetParameterArray1",
           {In("iCnt", kShort), Out("iCar", kVariant), Out("iCode1", kShort), Out("iCode2", kShort),
            Out("dVal", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // Starts as zeros, so entries that the document does not fill reach the client as
               // 0.
               int16_t cars[3] = {};
               d.SetParameterArray1(c.Short(0), cars);
               // A caller's array with at least three elements is kept and only its first three
               // are replaced; anything else gives way to a new array of three. With vehicles 1, 2
               // and 0, [9, 9, 9, 7] becomes [1, 2, 0, 7].
               Json array = c.Variant(1).is_array() && c.Variant(1).size() >= 3 ? c.Variant(1) : Json::array({0, 0, 0});
               for (size_t i = 0; i < 3; ++i) array[i] = cars[i];
               c.SetOut(1, std::move(array));
           })});
    t.Add({25,
           "SetTargetPos",
           {In("dx", kDouble), In("dy", kDouble), In("dz", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.SetTargetPos(c.Double(0), c.Double(1), c.Double(2)); })});
    t.Add({26, "SetMessageLevel", {In("lMsgLevel", kLong)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.SetMessageLevel(c.Long(0));
           })});
    t.Add({32, "Simulate", {In("dMaxTime", kDouble)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.Simulate(c.Double(0));
           })});
    t.Add({33, "GetTime", {}, kDouble, get([](CColvexDoc& d, AutoCall&) { return d.GetTime(); })});
    t.Add({34,
           "GetCollidedObjects",
           {Out("iCar1", kShort), Out("iCar2", kShort)},
           kBool,
           get([](CColvexDoc& d, AutoCall& c) {
               // The variables start with the caller's values, so whatever the document leaves
               // untouched goes back unchanged.
               int16_t car1 = c.Short(0), car2 = c.Short(1);
               const bool found = d.GetCollidedObjects(car1, car2);
               // Both numbers are written back whether or not a collision was found; the client
               // has to look at the result to know if they count.
               c.SetOut(0, car1);
               c.SetOut(1, car2);
               return found;
           })});
    t.Add({35, "GetObjectsCount", {}, kShort, get([](CColvexDoc& d, AutoCall&) { return d.GetObjectsCount(); })});
    t.Add({36, "GetTColl", {}, kDouble, get([](CColvexDoc& d, AutoCall&) { return d.GetTColl(); })});
    t.Add({37, "GetDT", {}, kDouble, get([](CColvexDoc& d, AutoCall&) { return d.GetDT(); })});
    t.Add({38, "SetDriverModel", {In("iModel", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.SetDriverModel(c.Short(0));
           })});
    t.Add({39, "GetDriverModel", {}, kShort, get([](CColvexDoc& d, AutoCall&) { return d.GetDriverModel(); })});
    t.Add({40,
           "GetPIDValues",
           {Out("dP", kDouble), Out("dI", kDouble), Out("dD", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // Seeded from the call as in GetCollidedObjects; the three values are then written
               // back to the positions they came from.
               double p = c.Double(0), i = c.Double(1), dd = c.Double(2);
               d.GetPIDValues(p, i, dd);
               c.SetOut(0, p);
               c.SetOut(1, i);
               c.SetOut(2, dd);
           })});
    t.Add({41,
           "SetPIDValues",
           {In("dP", kDouble), In("dI", kDouble), In("dD", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.SetPIDValues(c.Double(0), c.Double(1), c.Double(2)); })});
    t.Add({42, "FileNew", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.FileNew(); })});
    t.Add({43, "ReadDxf", {In("FName", kString)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.ReadDxf(c.String(0));
           })});
    t.Add({44, "SaveProjectAs", {In("FName", kString)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.SaveProjectAs(c.String(0));
           })});
    t.Add({45, "DxfSelectAll", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.DxfSelectAll(); })});
    t.Add({46,
           "DxfRotateSel",
           {In("dPhiX", kDouble), In("dPhiY", kDouble), In("dPhiZ", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.DxfRotateSel(c.Double(0), c.Double(1), c.Double(2)); })});
    t.Add({48, "DeleteAllFrictionPolygons", {}, kVoid, run([](CColvexDoc& d, AutoCall&) {
               d.DeleteAllFrictionPolygons();
           })});
    t.Add({53,
           "GetImpactParameter",
           {In("sImpact", kShort), In("sParameter", kShort)},
           kDouble,
           get([](CColvexDoc& d, AutoCall& c) { return d.GetImpactParameter(c.Short(0), c.Short(1)); })});
    t.Add({55,
           "GetCameraParameters",
           {Out("pfPosX", kFloat), Out("pfPosY", kFloat), Out("pfPosZ", kFloat), Out("pfRotX", kFloat),
            Out("pfRotY", kFloat), Out("pfFocalLength", kFloat), Out("psRelMode", kShort)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // The six floats share their index with the argument list, position x, y, z at 0 to
               // 2, the two rotations at 3 and 4 and the focal length at 5, which lets both loops
               // run over i. The mode is a short and is handled apart at index 6.
               float v[6];
               for (size_t i = 0; i < 6; ++i) v[i] = c.Float(i);
               int16_t mode = c.Short(6);
               d.GetCameraParameters(v[0], v[1], v[2], v[3], v[4], v[5], mode);
               for (size_t i = 0; i < 6; ++i) c.SetOut(i, v[i]);
               c.SetOut(6, mode);
           })});
    t.Add({56, "SetDefaultImpactParameters", {}, kBool, get([](CColvexDoc& d, AutoCall&) {
               return d.SetDefaultImpactParameters();
           })});
    t.Add({57, "CalcCollision", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.CalcCollision(); })});
    t.Add({58,
           "LoadCarDefinition",
           {In("sCar", kShort), In("FName", kString)},
           kBool,
           get([](CColvexDoc& d, AutoCall& c) { return d.LoadCarDefinition(c.Short(0), c.String(1)); })});
    // A file that would be replaced or leave the folder is an error: nothing is renamed then.
    t.Add(
        {65, "NumRenameAllFiles", {In("Path", kString), In("ext", kString)}, kBool, get([](CColvexDoc& d, AutoCall& c) {
             std::string why;
             // The document explains a failure through why, and the text goes to the client as the
             // error. That is why the result is true whenever the call returns at all.
             if (!d.NumRenameAllFiles(c.String(0), c.String(1), &why)) throw AutoError(kErrFailed, why);
             return true;
         })});
    t.Add({67, "GotoPos", {In("dTime", kDouble)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.GotoPos(c.Double(0));
           })});
    t.Add({68, "SimForward", {In("bBlocking", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.SimForward(c.Short(0));
           })});
    t.Add({69, "SimForward_1", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.SimForward_1(); })});
    t.Add({70, "SimBackward", {In("bBlocking", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.SimBackward(c.Short(0));
           })});
    t.Add({71, "SimBackward_1", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.SimBackward_1(); })});
    t.Add({72,
           "SetParameterDouble_2",
           {In("iCar", kShort), In("iParam", kShort), In("iIndex", kShort), In("dVal", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // The value is argument 3 here, since the index takes position 2; true selects the
               // check for indexed parameters. A refused value ends the call before the document
               // is changed.
               RefuseOutOfRange("dVal", c.Short(1), c.Double(3), true);
               d.SetParameterDouble_2(c.Short(0), c.Short(1), c.Short(2), c.Double(3));
           })});
    t.Add({74,
           "RunOptimizer",
           {In("dVelIncLarge", kDouble), In("dVelIncSmall", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.RunOptimizer(c.Double(0), c.Double(1)); })});
    t.Add({75, "ResetUndo", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.ResetUndo(); })});
    t.Add({76, "GotoColl", {In("iWhich", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.GotoColl(c.Short(0));
           })});
    t.Add({77, "SetBusy", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.SetBusy(); })});
    t.Add({78, "CalculateSolution", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.CalculateSolution(); })});
    t.Add({79, "StartPosNewSim", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.StartPosNewSim(); })});
    t.Add({80, "StartPos", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.StartPos(); })});
    t.Add({81, "NewSim", {}, kVoid, run([](CColvexDoc& d, AutoCall&) { d.NewSim(); })});
    t.Add({82,
           "GetParameterDouble_2",
           {In("iCar", kShort), In("iParam", kShort), In("iIndex", kShort)},
           kDouble,
           get([](CColvexDoc& d, AutoCall& c) { return d.GetParameterDouble_2(c.Short(0), c.Short(1), c.Short(2)); })});
    t.Add({85, "GetCollidedObjects_1", {In("iIndex", kShort)}, kShort, get([](CColvexDoc& d, AutoCall& c) {
               return d.GetCollidedObjects_1(c.Short(0));
           })});
    t.Add({86,
           "SetDriverModelCar",
           {In("sCar", kShort), In("iModel", kShort)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.SetDriverModelCar(c.Short(0), c.Short(1)); })});
    t.Add({87, "GetPIDValues_1", {In("iWhich", kShort)}, kDouble, get([](CColvexDoc& d, AutoCall& c) {
               return d.GetPIDValues_1(c.Short(0));
           })});
    t.Add({88,
           "GetPIDValuesCar",
           {In("iCar", kShort), In("iWhich", kShort)},
           kDouble,
           get([](CColvexDoc& d, AutoCall& c) { return d.GetPIDValuesCar(c.Short(0), c.Short(1)); })});
    t.Add({89,
           "SetPIDValuesCar",
           {In("iCar", kShort), In("dP", kDouble), In("dI", kDouble), In("dD", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // Position 0 is the vehicle, so the three values start at 1, one further than in
               // SetPIDValues.
               d.SetPIDValuesCar(c.Short(0), c.Double(1), c.Double(2), c.Double(3));
           })});
    t.Add({93, "ModelToUser", {In("iCar", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.ModelToUser(c.Short(0));
           })});
    t.Add({94, "WriteDataSet", {In("iCar", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.WriteDataSet(c.Short(0));
           })});
    t.Add({95, "SaveDxf", {In("FName", kString)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.SaveDxf(c.String(0));
           })});
    // The document's value is a number; the comparison makes it the Boolean that the row declares,
    // with anything other than 0 counting as busy.
    t.Add({97, "GetBusy", {}, kBool, get([](CColvexDoc& d, AutoCall&) { return d.GetBusy() != 0; })});
    t.Add({107, "CalculateCRC", {In("FName", kString)}, kULong, get([](CColvexDoc& d, AutoCall& c) {
               return d.CalculateCRC(c.String(0));
           })});
    t.Add({108,
           "LongLatToUTM",
           {In("dLong", kDouble), In("dLat", kDouble), Out("dUTM_X", kDouble), Out("dUTM_Y", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // The results are arguments 2 and 3, behind the two coordinates. LongLatToUTM_X and
               // LongLatToUTM_Y give the same kind of result one at a time as return values,
               // without Out arguments.
               double x = c.Double(2), y = c.Double(3);
               d.LongLatToUTM(c.Double(0), c.Double(1), x, y);
               c.SetOut(2, x);
               c.SetOut(3, y);
           })});
    t.Add({109,
           "LongLatToUTM_X",
           {In("dLong", kDouble), In("dLat", kDouble)},
           kDouble,
           get([](CColvexDoc& d, AutoCall& c) { return d.LongLatToUTM_X(c.Double(0), c.Double(1)); })});
    t.Add({110,
           "LongLatToUTM_Y",
           {In("dLong", kDouble), In("dLat", kDouble)},
           kDouble,
           get([](CColvexDoc& d, AutoCall& c) { return d.LongLatToUTM_Y(c.Double(0), c.Double(1)); })});
    t.Add({116,
           "LoadCarRolloverDefinition",
           {In("sCar", kShort), In("FName", kString)},
           kBool,
           get([](CColvexDoc& d, AutoCall& c) { return d.LoadCarRolloverDefinition(c.Short(0), c.String(1)); })});
    t.Add({117,
           "GetParameterStr",
           {In("iCar", kShort), In("iParam", kShort)},
           kString,
           get([](CColvexDoc& d, AutoCall& c) { return d.GetParameterStr(c.Short(0), c.Short(1)); })});
    t.Add({119, "GetNrOfSlopePolys", {}, kShort, get([](CColvexDoc& d, AutoCall&) { return d.GetNrOfSlopePolys(); })});

    // These functions get the same doc, so their rows can look up the document at call time and
    // fail with the same error when there is none.
    AddStateRows(t, doc);
    AddPathRows(t, doc);
    AddDrawingRows(t, doc);
    AddDynLibRows(t, doc);
    AddTrafficRows(t, doc);
    AddAnimationRows(t, doc);

    AddEnumerations(t);
    // Describes the table to clients with its program name and the three fixed identifiers above.
    // A change here affects clients that look the interface up by name or identifier, even when
    // the rows stay the same.
    t.SetIdentity({{"progid", "Colvex.Document"},
                   {"interface", {{"name", "IColvex"}, {"iid", kInterfaceId}}},
                   {"class", {{"name", "Document"}, {"clsid", kClassId}}},
                   {"library", {{"name", "Colvex"}, {"libid", kLibraryId}, {"version", "1.0"}, {"lcid", 1033}}}});
    return t;
}

} // namespace automation
