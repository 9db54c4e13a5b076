/*
 * Leaves the table it is given unchanged and adds no rows.
 */
#include "program/automation/DocDispatchRows.h"

namespace automation::rows {

void AddStateRows(AutoTable& t, const DocFn& doc)
{
    (void)t;
    (void)doc;
}

} // namespace automation::rows
