/*
 * Creates the snap-grid or object-snap page for a page index, and gives null for any other index.
 */
#include "program/windows/planview/DrawOptionsPages.h"

#include "program/windows/frame/ui/SnapPages.h"

ui::PropertyPage* CreateDrawOptionsPage(int32_t index, wxWindow* parent, Zeichna::DrawHandler& handler)
{
    if (index == kSnapGridPage) return new CSnapGridPage(parent, handler);
    if (index == kObjectSnapPage) return new CObjectSnapPage(parent, handler);
    return nullptr;
}
