/*
 * Holds one replaceable link pointer, never null, so callers need not test it.
 */
#include "program/project/View3DProjectLink.h"

namespace {

View3DProjectLink g_none;
View3DProjectLink* g_link = &g_none;

} // namespace

void SetView3DProjectLink(View3DProjectLink* link)
{
    g_link = link ? link : &g_none;
}

View3DProjectLink& View3DProject()
{
    return *g_link;
}
