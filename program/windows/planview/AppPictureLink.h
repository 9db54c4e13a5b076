#pragma once
// The program's picture link: a click of the plan view selects background
// pictures. The colour probe's dialog is a window; the windowed start's link
// adds it.
#include "program/windows/planview/PlanViewLinks.h"

class AppPictureLink : public PlanViewPictureLink {
public:
    // The device point through the plan view's current mapping; false
    // without a plan view or a picture list.
    bool SelectAt(POINT pt, bool toggle, bool pickAdd) override;
};
