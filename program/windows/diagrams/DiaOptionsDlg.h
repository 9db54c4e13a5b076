#pragma once
// The options of one diagram window: the curves shown and their colours, the
// x axis, the ranges, the grid, the phase lines, the filter class and the
// export step. The caller fills the members, runs the dialog and takes them
// back after OK.
#include "kzvlib/ui/KZVDialog.h"
#include "program/project/diagrams/DiaCurve.h"
#include "program/project/diagrams/DiaDialogValues.h"

#include <cstdint>

class wxCheckListBox;
class wxChoice;
class wxColourPickerCtrl;
struct DiaOptions;

class CDiaOptionsDlg : public KZVLib::CKZVDialog {
public:
    static constexpr int IDD = 161;
    enum : int {
        IDC_CURVES = 1021,
        IDC_COLOR = 1029,
        IDC_XAXIS = 1053,
        IDC_FILTER = 1061,
        IDC_STEP = 1202,
        IDC_XMIN = 1054,
        IDC_XMAX = 1055,
        IDC_YMIN = 1056,
        IDC_YMAX = 1058,
        IDC_SEQLINES = 1063,
        IDC_VEHICLE_COLORS = 1634,
        IDC_AUTOX = 1057,
        IDC_AUTOY = 1062,
        IDC_GRID = 1377,
        IDC_UNIT = 300,
        IDC_RANGE_GROUP = 1736,
        IDC_CURVE_GROUP = 1737,
        ID_SHOW_ALL = 7026,
        ID_HIDE_ALL = 7027,
        IDR_CONTEXT = 263,
    };

    explicit CDiaOptionsDlg(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;

    void EnableControls();
    void OnSelectCurve();
    void OnColorChosen(uint32_t color);
    // 7026 checks, 7027 unchecks every listed curve.
    void CheckAll(bool check);

    double m_dStepWidth = 0.5;
    int32_t m_bMultibody = 0;
    int32_t m_bImported = 0;
    int32_t m_nCurves = 0;
    CDiaCurveArray* m_pCurves = nullptr;
    int32_t m_DiaXAxis = 0; // 1 distance, 0 time
    int32_t m_bSeqLines = 0;
    int32_t m_nFontSize = 0;
    uint32_t m_CurveColors[kDiaCurveColorCount] = {};
    int32_t m_bTakeVehicleColors = 0;
    int32_t m_bAutoX = 0, m_bAutoY = 0;
    float m_fXMin = 0, m_fXMax = 0, m_fYMin = 0, m_fYMax = 0;
    int32_t m_bGrid = 0;
    int32_t m_nCFCClass = 0;

private:
    void BuildControls();
    void OnContextMenu(wxContextMenuEvent& event);
    bool OverTimeOnly() const { return m_bMultibody || m_bImported; }

    wxCheckListBox* m_pCurveList = nullptr;
    wxColourPickerCtrl* m_pColor = nullptr;
    wxChoice* m_pXAxis = nullptr;
    wxChoice* m_pFilter = nullptr;
};

// The options command of a diagram window: fills the dialog from the
// window's options, the curve colours and the grid flag and takes them back on OK.
bool RunDiaOptionsDlg(wxWindow* parent, DiaOptions& options);
// The diagram windows' options dialog over the parent.
void InstallDiagramDialogs(wxWindow* parent);
void RemoveDiagramDialogs();
