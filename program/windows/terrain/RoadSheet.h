#pragma once
// The road's property sheet: general settings, profile diagrams, markings
// and options. The pages write into the road as the user edits; the sheet
// builds the road anew in the terrain drawing once the last page with
// changes has been applied, and puts it back where it was.
#include "platform/tensa/Vector3.h"
#include "platform/ui/PropertySheet.h"

#include <cstdint>
#include <string>

class CRoadParams;
class CRoadPageGeneral;
class CRoadPageDiagr;
class CRoadPageMarking;
class CRoadPageOptions;
namespace Zeichna {
class CDxfDraw;
}

class CRoadSheet : public ui::PropertySheet {
public:
    // The string of the caption.
    static constexpr uint32_t kCaption = 155;

    // The road stays the caller's; a placed road's start trace gives the
    // place it is put back at.
    CRoadSheet(Zeichna::CDxfDraw* drawing, CRoadParams* road, wxWindow* parent);
    ~CRoadSheet() override;

    // Modal; a road still without id after OK is built once here.
    int DoModal();
    int OnInitDialog() override;
    void OnPageModified(int index, bool changed) override;

    uint32_t GetModifiedPages() const { return m_nModifiedPages; }
    const Tensa::Vector3f& GetStoredCentre() const { return m_vCentre; }
    double GetStoredDirection() const { return m_dDirection; }
    Zeichna::CDxfDraw* GetDrawing() const { return m_pDrawing; }
    CRoadParams* GetRoad() const { return m_pRoad; }

    CRoadPageGeneral* m_pPageGeneral;
    CRoadPageDiagr* m_pPageDiagr;
    CRoadPageMarking* m_pPageMarking;
    CRoadPageOptions* m_pPageOptions;

private:
    void PlaceRoad();

    Zeichna::CDxfDraw* m_pDrawing; // not owned
    CRoadParams* m_pRoad;          // not owned
    std::wstring m_strCaption;
    Tensa::Vector3f m_vCentre{0.0f, 0.0f, 0.0f}; // start trace when opened
    double m_dDirection = 0.0;                   // its direction [rad]
    uint32_t m_nModifiedPages = 0;               // bit i: page i holds changes not applied
};

// Runs the sheet on the road in the drawing, with the frame as parent.
void RunRoadSheet(CRoadParams& road, Zeichna::CDxfDraw& drawing, wxWindow* parent);
