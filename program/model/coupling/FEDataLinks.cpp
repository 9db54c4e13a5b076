/*
 * Keeps one replaceable link and one redraw callback; a null link falls back to a default object,
 * while the callback may be null.
 */
#include "program/model/coupling/FEDataLinks.h"

namespace {
FEDataLink s_noLink;
FEDataLink* s_link = &s_noLink;
FE3DWindowRedraw s_redraw = nullptr;
} // namespace

FEDataLink& TheFEDataLink()
{
    return *s_link;
}

void SetFEDataLink(FEDataLink* link)
{
    s_link = link ? link : &s_noLink;
}

void SetFE3DWindowRedraw(FE3DWindowRedraw redraw)
{
    s_redraw = redraw;
}

FE3DWindowRedraw InstalledFE3DWindowRedraw()
{
    return s_redraw;
}
