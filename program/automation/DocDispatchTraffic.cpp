/*
 * Takes a table and adds no rows, leaving it unchanged.
 */
#include "program/automation/DocDispatchRows.h"

namespace automation::rows {

void AddTrafficRows(AutoTable& t, const DocFn& doc)
{
    (void)t;
    (void)doc;
}

} // namespace automation::rows
