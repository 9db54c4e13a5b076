/*
 * Adds the rows that load the user dynamics library and its configuration and that read and write
 * its parameters as numbers or texts. Each row has a result and so goes through Get; a false from
 * the document is the call's plain result, not an error reply.
 */
#include "program/app/DocDispatchRows.h"

namespace automation::rows {

void AddDynLibRows(AutoTable& t, const DocFn& doc)
{
    const auto get = [doc](auto body) { return Get(doc, body); };

    t.Add({84, "LoadDynDLL", {In("FName", kString)}, kBool, get([](CColvexDoc& d, AutoCall& c) {
               return d.LoadDynDLL(c.String(0));
           })});
    t.Add({96,
           "SetDynDLLParam",
           {In("iParam", kShort), In("iCar", kShort), In("dVal", kDouble)},
           kBool,
           get([](CColvexDoc& d, AutoCall& c) { return d.SetDynDLLParam(c.Short(0), c.Short(1), c.Double(2)); })});
    t.Add(
        {98, "GetDynDLLParam", {In("iParam", kShort), In("iCar", kShort)}, kDouble, get([](CColvexDoc& d, AutoCall& c) {
             return d.GetDynDLLParam(c.Short(0), c.Short(1));
         })});
    t.Add({99, "LoadDynDLLSystemConfig", {In("FName", kString)}, kBool, get([](CColvexDoc& d, AutoCall& c) {
               return d.LoadDynDLLSystemConfig(c.String(0));
           })});
    t.Add({113,
           "SetDynDLLParamStr",
           {In("iParam", kShort), In("iCar", kShort), In("strVal", kString)},
           kBool,
           get([](CColvexDoc& d, AutoCall& c) { return d.SetDynDLLParamStr(c.Short(0), c.Short(1), c.String(2)); })});
    // The text comes back as an out; without a library it stays as sent.
    t.Add({114,
           "GetDynDLLParamStr",
           {In("iParam", kShort), In("iCar", kShort), Out("pstrVal", kString)},
           kBool,
           get([](CColvexDoc& d, AutoCall& c) {
               // Starting from the sent text matters: SetOut below runs whatever the document
               // returns, so a text the document leaves alone goes back unchanged instead of
               // empty.
               std::string text = c.String(2);
               const bool ok = d.GetDynDLLParamStr(c.Short(0), c.Short(1), text);
               c.SetOut(2, text);
               return ok;
           })});
}

} // namespace automation::rows
