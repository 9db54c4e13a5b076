#pragma once
// The stiffness database dialog: the crash tests of a make, the measured
// force over deflection of the chosen test, and each vehicle's ten-point
// characteristic fitted to it or dragged by hand. Modal; it edits the
// records it is handed, which the caller keeps only on OK.
#include "kzvlib/ui/KZVDialog.h"
#include "program/model/collision/StiffnessFit.h"
#include "program/model/collision/StiffnessGraph.h"
#include "program/windows/collision/StiffnessDatabase.h"

#include <vector>

namespace KZVLib {
class CKZVListCtrl;
}
namespace ui {
class DrawingSurface;
}
class CFzCombo;
class CDC;
class wxChoice;

class CStiffnessDlg : public KZVLib::CKZVDialog {
public:
    static constexpr int kTemplate = 317;
    enum : int {
        kCar = 1544,
        kMake = 1545,
        kTests = 1596,
        kGraph = 1600,
        kPicture = 1615,
        kHysteresis = 1612,
        kSpin = 1613,
        kFit = 1614,
        kXLabel1 = 1601,
        kYLabel1 = 1606,
        kForceUnit = 1641,
        kDeflectionUnit = 1642,
    };

    // curves: one record per vehicle, edited in place.
    CStiffnessDlg(wxWindow* parent, std::vector<CarStiffnessCurve>& curves);
    ~CStiffnessDlg() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void FillMakes();
    void FillTests();
    void OnTestChanged(int row);
    void OnCarChanged();
    void OnChangeHysteresis();
    void OnFitCurve();

    // The current vehicle's record; null without vehicles.
    CarStiffnessCurve* Current() const { return m_pCurrent; }
    const std::vector<float>& TestDeflections() const { return m_TestW; }
    StiffnessGraphRange GraphRange() const;
    // The world range on the graph's pixels.
    StiffnessGraph::Mapping GraphMapping() const;
    wxPoint ToPixel(double deflection, double force) const;
    ui::DrawingSurface* Graph() const { return m_pGraph; }
    ui::DrawingSurface* Picture() const { return m_pPicture; }
    // The graph and the picture are drawn again at their next paint.
    void Repaint();
    // The drag of the mouse, as the graph's events give it.
    void OnGraphDown(const wxPoint& p);
    void OnGraphMove(const wxPoint& p);
    void OnGraphUp();
    int DragState() const { return m_nDragState; }

private:
    void BuildControls();
    void PaintGraph(CDC& dc, const RECT& client);
    void PaintPicture(CDC& dc, const RECT& client);
    void DrawDragFeedback();
    void EndDrag();
    void UpdateLabels();

    KZVLib::CKZVListCtrl* m_pTests = nullptr;
    wxChoice* m_pMakes = nullptr;
    CFzCombo* m_pCars = nullptr;
    ui::DrawingSurface* m_pGraph = nullptr;
    ui::DrawingSurface* m_pPicture = nullptr;
    int m_nDragIndex = 0;
    int m_nDragState = 0;    // 0 idle, 1 picked, 2 dragging
    bool m_bClipped = false; // the graph holds the mouse
    std::vector<float> m_TestW, m_TestF;
    CarStiffnessCurve* m_pCurrent = nullptr;
    CDaoStiffnessVehicle m_Vehicles;
    CDaoStiffness m_Samples;
    std::vector<StiffnessTestRow> m_Rows;
    std::vector<CarStiffnessCurve>& m_Curves;
    double m_dPdof = 0; // principal direction of force of the test [deg]
};

// The plan view's stiffness command runs the dialog over the frame.
void InstallStiffnessDialog(wxWindow* frame);
void RemoveStiffnessDialog();
