/*
 * Gathers three drawing-option pages in one property sheet and remembers which was open last. The
 * caller's page index selects the first page shown and receives the active one when the sheet goes
 * away.
 */
#include "program/windows/planview/ui/DrawOptionsSheet.h"

#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawOptionsPages.h"
#include "program/windows/planview/ui/DrawOptionsPage.h"

#include <wx/window.h>

CDrawOptionsSheet::CDrawOptionsSheet(Zeichna::DrawHandler& handler, const wxString& caption, wxWindow* parent,
                                     int32_t* pageIndex)
    : ui::PropertySheet(caption, parent, pageIndex ? *pageIndex : 0),
      m_pSnapGridPage(CreateDrawOptionsPage(kSnapGridPage, GetBookCtrl(), handler)),
      m_pObjectSnapPage(CreateDrawOptionsPage(kObjectSnapPage, GetBookCtrl(), handler)),
      m_pDrawOptionsPage(new CDrawOptionsPage(GetBookCtrl(), handler)), m_pPageIndex(pageIndex)
{
    // The order fixes each page's index, and kObjectSnapPage is used as a start index, so it must
    // match.
    AddPage(m_pSnapGridPage);
    AddPage(m_pObjectSnapPage);
    AddPage(m_pDrawOptionsPage);
}

CDrawOptionsSheet::~CDrawOptionsSheet()
{
    // Writes through the caller's pointer, so the index must outlive the sheet.
    OnDestroy();
}

void CDrawOptionsSheet::OnDestroy()
{
    if (m_pPageIndex) *m_pPageIndex = GetActiveIndex();
}

void RunDrawOptionsSheet(wxWindow* parent, int32_t& pageIndex, bool objectSnapPage)
{
    ResetPickStates();
    if (objectSnapPage) pageIndex = kObjectSnapPage;
    CDrawOptionsSheet sheet(g_DrawHandler, DrawOptionsText(kDrawOptionsCaption), parent, &pageIndex);
    sheet.DoModal();
}

void CColvexView::OnDrawOptions(bool objectSnapPage)
{
    RunDrawOptionsSheet(dynamic_cast<wxWindow*>(m_pWindow), m_nDrawOptionsPage, objectSnapPage);
}
