/*
 * Adds the single row that reads traffic environment data from a named file and returns the
 * document's bool.
 */
#include "program/app/DocDispatchRows.h"

namespace automation::rows {

void AddTrafficRows(AutoTable& t, const DocFn& doc)
{
    t.Add({112, "ReadDynDataTrafficEnv", {In("FName", kString)}, kBool, Get(doc, [](CColvexDoc& d, AutoCall& c) {
               return d.ReadDynDataTrafficEnv(c.String(0));
           })});
}

} // namespace automation::rows
