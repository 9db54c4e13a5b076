#pragma once
// The throw-distance page: the collision speed of a vehicle that struck a
// pedestrian from its braking distance, read against the throw-distance
// curves drawn beside it. The values live in the first vehicle's record.
#include "platform/ui/Dialog.h"
#include "program/model/kinematics/ThrowDistance.h"
#include "zeichna/render/DrawContextGDI.h"

namespace ui {
class DrawingSurface;
}

class CPKinPedDist : public ui::PropertyPage {
public:
    enum : int {
        IDD = 7323,
        IDC_BRAKED_AT = 1627,
        IDC_BRAKED_AFTER = 1628,
        IDC_DIAGRAM = 1037,
        IDC_LOWER_TOLERANCE = 1638,
        IDC_UPPER_TOLERANCE = 1639,
    };
    // The value fields in the order of ThrowValue.
    static constexpr int kValueIds[ThrowValueCount] = {1068, 1067, 1630, 1069, 1071, 1070, 1072,
                                                       1074, 1075, 1076, 1077, 1078, 1079, 1073};
    static constexpr int kXLabels[6] = {301, 302, 303, 304, 1109, 1631};
    static constexpr int kYLabels[5] = {201, 202, 203, 204, 1632};

    CPKinPedDist(wxWindow* parent, const wxString& caption);
    ~CPKinPedDist() override;
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // Reads the page, calculates, keeps the values in vehicle 0's record and
    // redraws the diagram.
    void Calculate();
    const ThrowPage& Page() const { return m_page; }
    ui::DrawingSurface* Diagram() const { return m_pDiagram; }

private:
    void Paint(CDC& dc, const RECT& client);

    ThrowPage m_page;
    ui::DrawingSurface* m_pDiagram = nullptr;
    Zeichna::DrawContextGDI m_dc;
    bool m_bBusy = false;
};
