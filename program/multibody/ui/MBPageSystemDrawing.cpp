#include "program/multibody/ui/MBPage.h"

#include "program/multibody/MBSystem.h"

// The system's own drawing and extents are not there yet: the preview stays
// blank and spans the unit square.
void CMBPageBase::ViewExtents(int, float extents[4], Tensa::Vector3d*, Tensa::Vector3d*) const
{
    extents[0] = 0;
    extents[1] = 1;
    extents[2] = 1;
    extents[3] = 0;
}

void CMBPageBase::DrawShownBodies(Zeichna::DrawContext&) const {}

int CMBPageBase::PickBodyAt(Zeichna::DrawContext&, int) const { return -1; }
