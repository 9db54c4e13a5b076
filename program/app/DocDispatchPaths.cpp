/*
 * Adds the rows for tyre-mark targets, follow paths and wind forces. Inputs are read from the call
 * by position and handed straight to the document. The two rows with outs copy the sent values
 * into locals, let the document overwrite them and then set each out at the position it was read
 * from. Setters and deletions return an empty result, so a client learns the effect only by asking
 * again, for example for the number of points.
 */
#include "program/app/DocDispatchRows.h"

namespace automation::rows {

void AddPathRows(AutoTable& t, const DocFn& doc)
{
    // The wrappers hold their own copy of doc, and Run and Get copy it again into each handler, so
    // the handlers do not depend on this function's reference after it returns.
    const auto run = [doc](auto body) { return Run(doc, body); };
    const auto get = [doc](auto body) { return Get(doc, body); };

    t.Add({27,
           "AddOptTireMarkInfo",
           {In("iCar", kShort), In("dXPos", kDouble), In("dYPos", kDouble), In("iWheel", kShort), In("dDir", kDouble),
            In("dWeighting", kDouble), In("dThreshold", kDouble), In("dPenalty", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               d.AddOptTireMarkInfo(c.Short(0), c.Double(1), c.Double(2), c.Short(3), c.Double(4), c.Double(5),
                                    c.Double(6), c.Double(7));
           })});
    t.Add({28,
           "ChangeOptTireMarkInfo",
           {In("iCar", kShort), In("iIndex", kShort), In("dXPos", kDouble), In("dYPos", kDouble), In("iWheel", kShort),
            In("dDir", kDouble), In("dWeighting", kDouble), In("dThreshold", kDouble), In("dPenalty", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // The index at position 1 moves the later arguments up by one against
               // AddOptTireMarkInfo: dXPos is argument 2 here and 1 there, dPenalty 8 instead of
               // 7.
               d.ChangeOptTireMarkInfo(c.Short(0), c.Short(1), c.Double(2), c.Double(3), c.Short(4), c.Double(5),
                                       c.Double(6), c.Double(7), c.Double(8));
           })});
    t.Add({29, "GetNrOfOptTireMarkInfo", {In("iCar", kShort)}, kShort, get([](CColvexDoc& d, AutoCall& c) {
               return d.GetNrOfOptTireMarkInfo(c.Short(0));
           })});
    t.Add({30,
           "DeleteTireMarkInfo",
           {In("iCar", kShort), In("iIndex", kShort)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.DeleteTireMarkInfo(c.Short(0), c.Short(1)); })});
    t.Add({31,
           "GetOptTireMarkInfo",
           {In("iCar", kShort), In("iIndex", kShort), Out("pdXPos", kDouble), Out("pdYPos", kDouble),
            Out("piWheel", kShort), Out("pdDir", kDouble), Out("pdWeighting", kDouble), Out("pdThreshold", kDouble),
            Out("pdPenalty", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // Each local starts with the value sent, so one the document does not write goes
               // back as it came. The method has no result that could tell the client so.
               double x = c.Double(2), y = c.Double(3), dir = c.Double(5), weighting = c.Double(6),
                      threshold = c.Double(7), penalty = c.Double(8);
               // The wheel is a short among doubles: it sits at position 4, between y at 3 and dir
               // at 5, and keeps that place in the document's call.
               int16_t wheel = c.Short(4);
               d.GetOptTireMarkInfo(c.Short(0), c.Short(1), x, y, wheel, dir, weighting, threshold, penalty);
               c.SetOut(2, x);
               c.SetOut(3, y);
               c.SetOut(4, wheel);
               c.SetOut(5, dir);
               c.SetOut(6, weighting);
               c.SetOut(7, threshold);
               c.SetOut(8, penalty);
           })});
    t.Add(
        {49,
         "SetPathPoints",
         {In("sCar", kShort), In("sNrOfPoints", kShort), In("Points", kVariant)},
         kVoid,
         run([](CColvexDoc& d, AutoCall& c) { d.SetPathPoints(c.Short(0), c.Short(1), ReadDocArray(c.Variant(2))); })});
    t.Add({52,
           "MoveFollowPathXY",
           {In("sCarIndex", kShort), In("dx", kDouble), In("dy", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) { d.MoveFollowPathXY(c.Short(0), c.Double(1), c.Double(2)); })});
    t.Add({62, "GetNrOfPathPoints", {In("sCar", kShort)}, kShort, get([](CColvexDoc& d, AutoCall& c) {
               return d.GetNrOfPathPoints(c.Short(0));
           })});
    t.Add({63,
           "GetPathPoint",
           {In("sCar", kShort), In("sIndex", kShort), Out("pfx", kFloat), Out("pfy", kFloat)},
           kBool,
           get([](CColvexDoc& d, AutoCall& c) {
               float x = c.Float(2), y = c.Float(3);
               // The result is held until both outs are set. They are set on false too, unlike in
               // GetSolidCoordinates, and then carry the sent coordinates unless the document
               // changed them.
               const bool done = d.GetPathPoint(c.Short(0), c.Short(1), &x, &y);
               c.SetOut(2, x);
               c.SetOut(3, y);
               return done;
           })});
    t.Add({103, "ResetWindForceDef", {In("iCar", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.ResetWindForceDef(c.Short(0));
           })});
    t.Add({104,
           "AddWindForceDef",
           {In("iCar", kShort), In("dTime", kDouble), In("dFx", kDouble), In("dFy", kDouble), In("dFz", kDouble),
            In("dx", kDouble), In("dy", kDouble), In("dz", kDouble)},
           kVoid,
           run([](CColvexDoc& d, AutoCall& c) {
               // The order is the time, then the three force values at 2 to 4, then dx, dy, dz at
               // 5 to 7.
               d.AddWindForceDef(c.Short(0), c.Double(1), c.Double(2), c.Double(3), c.Double(4), c.Double(5),
                                 c.Double(6), c.Double(7));
           })});
    t.Add({118, "DeletePathPoints", {In("iCar", kShort)}, kVoid, run([](CColvexDoc& d, AutoCall& c) {
               d.DeletePathPoints(c.Short(0));
           })});
}

} // namespace automation::rows
