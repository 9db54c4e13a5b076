/*
 * Holds one set of side-view values for the program; while a window is linked, reads take the
 * rectangle from it and writes reach both.
 */
#include "program/model/vehicledata/SideViewValues.h"

#include <algorithm>

namespace {

SideViewValues s_kept;
SideViewRangeLink* s_pLink = nullptr;

} // namespace

void SetSideViewRangeLink(SideViewRangeLink* link)
{
    // Must come before the link is replaced.
    if (!link && s_pLink) s_pLink->GetRange(s_kept.range);
    s_pLink = link;
}

SideViewRangeLink* GetSideViewRangeLink()
{
    return s_pLink;
}

SideViewValues GetSideViewValues()
{
    SideViewValues values = s_kept;
    if (s_pLink) s_pLink->GetRange(values.range);
    return values;
}

void SetSideViewValues(const SideViewValues& values)
{
    s_kept = values;
    if (s_pLink) s_pLink->SetRange(values.range);
}
