/*
 * Adds the table rows for video frames, 2D animation files and small pictures. A call reaches its
 * lambda through Run or Get, which fetch the document first and then pass on the call, whose
 * arguments are read by position. Document methods that report failure by a bool and a text go
 * through Check, which turns false into an error reply carrying that text.
 */
#include "program/app/DocDispatchRows.h"

#include <string>

namespace automation::rows {

namespace {

// A copy or frame the document could not write is the call's error reply.
void Check(bool done, const std::string& why)
{
    if (!done) throw AutoError(kErrFailed, why);
}

} // namespace

void AddAnimationRows(AutoTable& t, const DocFn& doc)
{
    t.Add({66,
           "SaveVideoFrame",
           {In("VideoFName", kString), In("ImgFName", kString)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) {
               std::string why;
               // Check takes why by reference, so it sees the text the document wrote, whichever
               // of the two arguments is evaluated first.
               Check(d.SaveVideoFrame(c.String(0), c.String(1), &why), why);
           })});
    // The frame rate has no name in the type library.
    t.Add(
        {100, "Open2DAnimFile", {In("FName", kString), In("", kShort)}, kBool, Get(doc, [](CColvexDoc& d, AutoCall& c) {
             return d.Open2DAnimFile(c.String(0), c.Short(1));
         })});
    t.Add({101, "Close2DAnimFile", {}, kVoid, Run(doc, [](CColvexDoc& d, AutoCall&) { d.Close2DAnimFile(); })});
    t.Add({102, "Save2DAnimFrame", {}, kVoid, Run(doc, [](CColvexDoc& d, AutoCall&) {
               std::string why;
               Check(d.Save2DAnimFrame(&why), why);
           })});
    t.Add({106,
           "MakeSmallPict",
           {In("FName", kString), In("sWidth", kShort)},
           kVoid,
           Run(doc, [](CColvexDoc& d, AutoCall& c) {
               std::string why;
               Check(d.MakeSmallPict(c.String(0), c.Short(1), &why), why);
           })});
}

} // namespace automation::rows
