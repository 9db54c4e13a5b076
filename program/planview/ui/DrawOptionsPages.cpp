/*
 * Makes a placeholder page with its title from the page table for the snap grid and object snap;
 * other indices give null.
 */
#include "program/planview/DrawOptionsPages.h"

#include "program/planview/ui/DrawOptionsPage.h"
#include "program/planview/ui/standin/DrawOptionsPlaceholderPage.h"

ui::PropertyPage* CreateDrawOptionsPage(int32_t index, wxWindow* parent, Zeichna::DrawHandler&)
{
    if (index != kSnapGridPage && index != kObjectSnapPage) return nullptr;
    return new CDrawOptionsPlaceholderPage(parent, DrawOptionsText(kDrawOptionsPageTitles[index]));
}
