/*
 * Adds the rows for solid corners, friction polygons, DXF lines, points and circles, MBDef values,
 * the camera and the sensor cone. Each lambda reads its arguments by zero-based position with the
 * getter of the declared type, so a parameter list and its body have to change together. Rows with
 * a result are wrapped by Get, the others by Run.
 */
#include "program/app/DocDispatchRows.h"

#include <utility>

namespace automation::rows {

void AddDrawingRows(AutoTable& t, const DocFn& doc)
{
    // The corners come back in the array sent, which keeps its length.
    t.Add({24, "GetSolidCoordinates", {Out("pArray", kVariant)}, kBool, Get(doc, [](CColvexDoc& d, AutoCall& c) {
               // The document works on this local DocArray. An argument that is no array of
               // numbers is not refused here but arrives there with valid false.
               DocArray corners = ReadDocArray(c.Variant(0));
               const bool found = d.GetSolidCoordinates(corners);
               // With false, SetOut is skipped and the local array is dropped. The move is fine
               // because corners is not used again.
               if (found) c.SetOut(0, Json(std::move(corners.values)));
               return found;
           })});
    t.Add({47,
           "AddFrictionPoly",
           {In("dFriction", kDouble), In("sPointCnt", kShort), In("dPointArr", kVariant)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) {
               d.AddFrictionPoly(c.Double(0), c.Short(1), ReadDocArray(c.Variant(2)));
           })});
    t.Add({50,
           "AddDxfLine",
           {In("scm1", kShort), In("scm2", kShort), In("fx1", kFloat), In("fy1", kFloat), In("fx2", kFloat),
            In("fy2", kFloat), In("fz1", kFloat), In("fz2", kFloat)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) {
               // The z values come last: fx1, fy1, fx2, fy2 are arguments 2 to 5, and fz1, fz2 are
               // 6 and 7. The document takes them in this same order, not point by point.
               d.AddDxfLine(c.Short(0), c.Short(1), c.Float(2), c.Float(3), c.Float(4), c.Float(5), c.Float(6),
                            c.Float(7));
           })});
    t.Add({51,
           "GetMBDefVal",
           {In("dTime", kDouble), In("sBody", kShort), In("sVal", kShort)},
           kDouble,
           Get(doc, [](CColvexDoc& d, AutoCall& c) { return d.GetMBDefVal(c.Double(0), c.Short(1), c.Short(2)); })});
    t.Add({54,
           "SetCameraParameters",
           {In("fPosX", kFloat), In("fPosY", kFloat), In("fPosZ", kFloat), In("fRotX", kFloat), In("fRotY", kFloat),
            In("fFocalLength", kFloat), In("sRelMode", kShort)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) {
               d.SetCameraParameters(c.Float(0), c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Float(5),
                                     c.Short(6));
           })});
    t.Add({105,
           "AddDxfPoint",
           {In("lColor", kLong), In("fx", kFloat), In("fy", kFloat), In("fz", kFloat)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) { d.AddDxfPoint(c.Long(0), c.Float(1), c.Float(2), c.Float(3)); })});
    t.Add({111,
           "Set3DSensorCone",
           {In("iCar", kShort), In("fx", kFloat), In("fy", kFloat), In("fz", kFloat), In("fPhi", kFloat),
            In("fDist", kFloat), In("rgba", kLong), In("bEnabled", kShort)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) {
               // The colour is a long at position 6, between the five floats and the closing
               // short.
               d.Set3DSensorCone(c.Short(0), c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Float(5), c.Long(6),
                                 c.Short(7));
           })});
    t.Add({115,
           "AddDxfCircle",
           {In("lColor", kLong), In("fx", kFloat), In("fy", kFloat), In("fz", kFloat), In("fRadius", kFloat)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) {
               d.AddDxfCircle(c.Long(0), c.Float(1), c.Float(2), c.Float(3), c.Float(4));
           })});
    // The setter takes no time, so its positions differ from those of GetMBDefVal: the body is
    // argument 0 here and argument 1 there.
    t.Add({120,
           "SetMBDefVal",
           {In("sBody", kShort), In("sIndex", kShort), In("dVal", kDouble)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) { d.SetMBDefVal(c.Short(0), c.Short(1), c.Double(2)); })});
}

} // namespace automation::rows
