/*
 * Returns an automation table with no rows and does not call the document callback.
 */
#include "program/automation/DocDispatch.h"

#include "program/app/ColvexDoc.h"

namespace automation {

AutoTable BuildDocumentTable(std::function<CColvexDoc*()> document)
{
    (void)document;
    AutoTable table;
    return table;
}

} // namespace automation
