#include "program/windows/terrain/RoadSheet.h"

#include "platform/ui/DialogPlacement.h"
#include "program/core/AppHelpers.h"
#include "program/model/terrain/RoadParams.h"
#include "program/windows/terrain/RoadPageDiagr.h"
#include "program/windows/terrain/RoadPageGeneral.h"
#include "program/windows/terrain/RoadPageMarking.h"
#include "program/windows/terrain/RoadPageOptions.h"

#include <wx/notebook.h>

namespace {
// Small enough for a laptop screen, large enough for the diagram page.
const wxSize kMinimumSize(480, 420);
} // namespace

CRoadSheet::CRoadSheet(Zeichna::CDxfDraw* drawing, CRoadParams* road, wxWindow* parent)
    : ui::PropertySheet("xx", parent), m_pPageGeneral(new CRoadPageGeneral(GetBookCtrl())),
      m_pPageDiagr(new CRoadPageDiagr(GetBookCtrl())), m_pPageMarking(new CRoadPageMarking(GetBookCtrl())),
      m_pPageOptions(new CRoadPageOptions(GetBookCtrl())), m_pDrawing(drawing), m_pRoad(road)
{
    m_strCaption = LoadAppString(kCaption);
    SetTitle(m_strCaption);
    // Help comes per control (F1, or the caption's question mark where the desktop offers it).
    SetExtraStyle(GetExtraStyle() | wxWS_EX_CONTEXTHELP);
    if (m_pRoad && m_pRoad->m_nRoadId != 0 && m_pDrawing)
        CRoadParams::FindStartTrace(*m_pDrawing, m_pRoad->m_nRoadId, m_vCentre, m_dDirection);
    m_pPageGeneral->m_pRoad = road;
    m_pPageGeneral->m_pSheet = this;
    m_pPageDiagr->m_pRoad = road;
    m_pPageMarking->m_pRoad = road;
    m_pPageOptions->m_pRoad = road;
    AddPage(m_pPageGeneral);
    AddPage(m_pPageDiagr);
    AddPage(m_pPageMarking);
    AddPage(m_pPageOptions);
    // Large enough for every page before it is first shown: a squeezed page
    // would be laid out at a size its controls cannot take.
    SetMinSize(kMinimumSize);
    Fit();
}

CRoadSheet::~CRoadSheet() = default;

int CRoadSheet::OnInitDialog()
{
    const int result = ui::PropertySheet::OnInitDialog();
    // The notebook and the pages follow the frame; the buttons keep to the
    // lower right (the base's sizer).
    SetMinSize(kMinimumSize);
    wxSize size = GetSize();
    size.IncTo(kMinimumSize);
    SetSize(size);
    ui::KeepPlacement(this, "CRoadSheet");
    return result;
}

int CRoadSheet::DoModal()
{
    const int result = ui::PropertySheet::DoModal();
    if (result == ui::IDOK && m_pRoad && m_pRoad->m_nRoadId == 0) PlaceRoad();
    return result;
}

void CRoadSheet::OnPageModified(int index, bool changed)
{
    if (index < 0 || index >= 32) return;
    const uint32_t bit = 1u << index;
    if (changed) {
        m_nModifiedPages |= bit;
        return;
    }
    if (m_nModifiedPages == 0) return;
    m_nModifiedPages &= ~bit;
    if (m_nModifiedPages == 0) PlaceRoad();
}

void CRoadSheet::PlaceRoad()
{
    if (m_pRoad && m_pDrawing) m_pRoad->PlaceInDrawing(m_pDrawing, m_dDirection, m_vCentre);
}

void RunRoadSheet(CRoadParams& road, Zeichna::CDxfDraw& drawing, wxWindow* parent)
{
    CRoadSheet sheet(&drawing, &road, parent);
    sheet.DoModal();
}
