/*
 * Holds the current key link; setting null brings back the default object.
 */
#include "program/planview/ViewKeyLink.h"

namespace {

PlanViewKeyLink g_none;
PlanViewKeyLink* g_link = &g_none;

} // namespace

PlanViewKeyLink& KeyLink() { return *g_link; }

void SetKeyLink(PlanViewKeyLink* link) { g_link = link ? link : &g_none; }
