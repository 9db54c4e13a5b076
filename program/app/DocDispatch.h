#pragma once
// The document's automation interface: every method and property of the
// document as one row of one table, with the enumerations and the fixed
// identity that "$describe" gives.
#include "program/automation/AutoTable.h"

#include <functional>

class CColvexDoc;

namespace automation {

// The table over the document the function gives; a call while it gives
// none gets an error reply.
AutoTable BuildDocumentTable(std::function<CColvexDoc*()> document);

} // namespace automation
