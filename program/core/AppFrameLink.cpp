/*
 * Keeps the current frame link, which is never null because g_noFrame stands in.
 */
#include "program/core/AppFrameLink.h"

namespace {

AppFrameLink g_noFrame;
AppFrameLink* g_link = &g_noFrame;

} // namespace

AppFrameLink& FrameLink()
{
    return *g_link;
}

void SetFrameLink(AppFrameLink* link)
{
    g_link = link ? link : &g_noFrame;
}
