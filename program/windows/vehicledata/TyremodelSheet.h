#pragma once
// The tyre sheet: every vehicle's tyre model, wheel sizes and maximum slip
// angles, and the TMEasy characteristics of the vehicles that use them. Each
// page edits copies of all vehicles; OK writes them, Cancel drops them.
#include "platform/ui/PropertySheet.h"
#include "program/model/vehicledata/TireSizeList.h"
#include "program/model/vehicledata/TyreSheetData.h"

#include <vector>

class CFzCombo;
class wxChoice;
class wxStaticBitmap;
class CTyremodelSheet;

enum : int {
    IDC_TYRE_CAR = 1134,
    IDC_TYRE_MODEL = 1142,
    IDC_TYRE_SLIP_PICTURE = 1158,
    IDC_TMEASY_WHEEL = 1182,
    IDC_TMEASY_DIRECTION = 1185,
    IDC_TMEASY_FMAX = 1177,
    IDC_TMEASY_FSLIDE = 1178,
    IDC_TMEASY_DF0 = 1179,
    IDC_TMEASY_SMAX = 1180,
    IDC_TMEASY_SSLIDE = 1181,
    IDC_TMEASY_INERTIA = 1186,
    IDC_TMEASY_EQUAL = 1184,
    IDC_TMEASY_CURVE = 1183,
};

// One row per axle, front first.
inline constexpr int kTyreAxleLabels[kTyreSheetAxles] = {401, 1153, 1154, 1155, 1156};
inline constexpr int kTyreSizeLists[kTyreSheetAxles] = {201, 202, 203, 204, 205};
inline constexpr int kTyreCalcButtons[kTyreSheetAxles] = {1744, 1745, 1746, 1747, 1748};
inline constexpr int kTyreDiameters[kTyreSheetAxles] = {301, 302, 303, 305, 306};
inline constexpr int kTyreWidths[kTyreSheetAxles] = {1091, 1093, 1100, 1102, 1095};
inline constexpr int kTyreDuals[kTyreSheetAxles] = {1159, 1160, 1161, 1162, 1163};
inline constexpr int kTyreSpacings[kTyreSheetAxles] = {304, 1259, 1260, 1261, 1262};
constexpr int kTyreUnitLabels = 1201; // three per row: diameter, width, spacing
// Left and right wheel of each axle.
inline constexpr int kSlipAngleEdits[2][kTyreSheetAxles] = {{1146, 1148, 1070, 1072, 1074},
                                                            {1147, 1149, 1071, 1073, 1075}};

class CTyreModelGeneral : public ui::PropertyPage {
public:
    CTyreModelGeneral(wxWindow* parent, CTyremodelSheet* sheet);

    int OnInitDialog() override;
    void OnSetActive() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

    void WriteCopies() const;
    int GetModel(int car) const;

private:
    void FillSizeLists();
    void SelectNearestSizes();
    void ShowAxleRows();
    void EnableSpacings();
    TyreDimensions& Shown() { return m_copies[size_t(m_nCar)]; }

    CTyremodelSheet* m_pSheet;
    CFzCombo* m_pCombo = nullptr;
    wxChoice* m_pModel = nullptr;
    std::vector<TyreDimensions> m_copies;
    std::vector<TireSizeEntry> m_sizes;
    int m_nCar = 0;
};

class CTyreModelDefault : public ui::PropertyPage {
public:
    CTyreModelDefault(wxWindow* parent, CTyremodelSheet* sheet);

    int OnInitDialog() override;
    void OnSetActive() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnApply() override;

    void WriteCopies() const;

private:
    void ShowRows();

    CTyremodelSheet* m_pSheet;
    wxStaticBitmap* m_pPicture = nullptr;
    std::vector<SlipAngles> m_copies;
    int m_nCar = 0;
};

class CTyreModelTMEasy : public ui::PropertyPage {
public:
    CTyreModelTMEasy(wxWindow* parent, CTyremodelSheet* sheet);

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

    void WriteCopies() const;
    int GetDirection() const { return m_nDirection; }
    // The curve as last drawn, in the page's own values.
    std::vector<Tensa::Vector2d> CurvePoints() const;

private:
    // Reads the edits under the wheel and direction shown, then the lists.
    bool ReadControls();
    void PaintCurve();

    CTyremodelSheet* m_pSheet;
    wxChoice* m_pWheels = nullptr;
    wxChoice* m_pDirections = nullptr;
    wxWindow* m_pCurve = nullptr;
    std::vector<TMEasyCopy> m_copies;
    int m_nCar = 0;
    int m_nWheel = -1;
    int m_nDirection = 0;
};

class CTyremodelSheet : public ui::PropertySheet {
public:
    explicit CTyremodelSheet(wxWindow* parent);
    ~CTyremodelSheet() override;

    // The slip-angle page or the TMEasy page, as the dimension page holds the
    // model of the vehicle shown.
    void UpdateModelPages();

    void OnOK() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    int m_nCar = 0; // the vehicle shown
    CTyreModelGeneral* m_pGeneral;
    CTyreModelDefault* m_pDefault;
    CTyreModelTMEasy* m_pTMEasy;

private:
    // The model page taken out keeps its copies; they are written too, so
    // that what was edited on it is not lost.
    void WriteRemovedModelPage();

    bool m_bTMEasyShown = false;
};

// Runs the sheet modally and redraws afterwards; IDOK or IDCANCEL.
int RunTyremodelSheet(wxWindow* parent);
