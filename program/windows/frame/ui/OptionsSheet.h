#pragma once
// The options sheet: the program's lasting working settings on seven pages.
// The pages edit the program's globals directly; OK applies every page that
// was shown, Cancel none (a unit system chosen on the defaults page has
// acted already).
#include "platform/ui/PropertySheet.h"
#include "program/windows/frame/OptionPages.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OptionGrid;
class wxScrollBar;
class wxSizer;
namespace KZVLib {
class CLanguageSelCombo;
}

// The pattern every page of the sheet follows: its title from a numbered
// placeholder, the sheet marked changed on set-up and activation, the window
// texts from the language file, help on a control as its context pop-up.
class COptionPage : public ui::PropertyPage {
public:
    COptionPage(wxWindow* parent, const wchar_t* caption);

    int OnInitDialog() override;
    void OnSetActive() override;

protected:
    // Controls made on the page itself, so radio groups stay siblings.
    wxWindow* AddCheck(wxSizer* sizer, int id, const wchar_t* text);
    wxWindow* AddRadio(wxSizer* sizer, int id, const wchar_t* text, bool first);
    wxWindow* AddChoice(wxSizer* sizer, int id, const std::vector<std::wstring>& items);
    wxWindow* AddEdit(wxSizer* sizer, int id, int width = 80);
    wxWindow* AddNumEdit(wxSizer* sizer, int id);
    wxWindow* AddLabel(wxSizer* sizer, const wchar_t* text, int id = -1);
    wxWindow* AddButton(wxSizer* sizer, int id, const wchar_t* text);
    void Enable(int id, bool on);
    void ShowControl(int id, bool on);
};

// Language string n with its one "%d" replaced by the number.
std::wstring FormatCountText(uint32_t n, int number);

class CPageDirectories : public COptionPage {
public:
    enum : int { IDD = 148, IDC_DBDIR = 1025, IDC_CHANGE = 1027, IDC_CONVERT = 1623, IDC_COMMENTS = 1790 };
    explicit CPageDirectories(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

    // The folder chooser of the convert button; empty when cancelled.
    static std::wstring (*s_ChooseFolder)(wxWindow* parent, const std::wstring& title);

    std::wstring m_strDBDir;
    std::wstring m_strComments;
};

class CPageColors : public COptionPage {
public:
    enum : int { IDD = 154, IDC_SLOT = 1032 };
    static constexpr int kWheels = 40;
    explicit CPageColors(wxWindow* parent);
    ~CPageColors() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;
    // Shows another slot; its edits stay in the copy.
    void ShowSlot(int slot);
    int GetShownSlot() const { return m_nSlot; }
    OptionGrid& Grid() { return *m_pGrid; }

    // The copy of every slot's display values.
    struct Slot {
        uint32_t front = 0, rear = 0, impact = 0, cogTrace = 0, cornerTrace = 0;
        uint32_t target = 0, restTarget = 0;
        std::array<uint32_t, kWheels> wheels{};
        std::array<int32_t, kWheels> tireMarks{};
    };
    std::array<Slot, OptionPages::kColourSlots> m_Slots{};

private:
    void FillGrid();
    std::unique_ptr<OptionGrid> m_pGrid;
    int m_nSlot = 0;
};

class CPageSimulation : public COptionPage {
public:
    enum : int {
        IDD = 149,
        IDC_ENDSIM = 1022,
        IDC_CLIPCOL = 1023,
        IDC_DETECT = 1056,
        IDC_PENETRATION = 1024,
        IDC_INTEGR = 1025,
        IDC_SAVEINTER = 1006,
        IDC_TMAX = 1057,
        IDC_AUTO = 1160,
        IDC_ASPRIMARY = 1171,
        IDC_USEK = 1172,
        IDC_USEVSEP = 1173,
        IDC_K = 1174,
        IDC_VSEP = 1175,
        IDC_VELUNIT = 101,
    };
    explicit CPageSimulation(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

    int m_bEndSim = 0, m_bClipCol = 0, m_bDetect = 0;
    int m_nPenetration = 0, m_nIntegr = 0, m_nSaveInter = 0, m_nTMax = 0;
    int m_bAuto = 0, m_bAsPrimary = 0, m_nRadio = 0;
    double m_dK = 0, m_dVSep = 0; // separation velocity in display units

private:
    void EnableSecondary();
};

class CPageRefresh : public COptionPage {
public:
    enum : int {
        IDD = 151,
        IDC_LAST = 970,
        IDC_INTERMEDIATE = 971,
        IDC_WHEELTRACES = 973,
        IDC_VISIBLE = 975,
        IDC_LIMIT = 405,
        IDC_IMPACTS = 976,
        IDC_VTRIANGLE = 978,
        IDC_FACTOR = 979,
        IDC_TIME = 1036,
        IDC_DIST = 1037,
        IDC_EVERY = 1038,
        IDC_TINCR = 1046,
        IDC_TBAR = 1044,
        IDC_SINCR = 1047,
        IDC_SBAR = 1045,
        IDC_CRITERION = 1000,
        IDC_TUNIT = 1740,
        IDC_SUNIT = 141,
        IDC_TLABEL = 1039,
        IDC_SLABEL = 1042,
    };
    explicit CPageRefresh(wxWindow* parent);
    ~CPageRefresh() override;

    int OnInitDialog() override;
    void OnSetActive() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;
    // A scroll request of bar 1044 or 1045 (RefreshOptions' codes).
    void OnHScroll(int barId, int code, int thumb);
    OptionGrid& Grid() { return *m_pGrid; }

    // The page's display bits as shown (the inverted item turned back).
    uint32_t m_Bits = 0;
    int m_bAlsoOtherViews = 0;
    int m_bShowImpactPoints = 0, m_bRefreshOnMouseMove = 0, m_bDrawTimeLabels = 0, m_bDrawWheelCross = 0,
        m_bDrawSensorPos = 0, m_bDrawImpactOutlines = 0, m_bShowRurovDetectShape = 0, m_bShowCustomVehPos = 0,
        m_bShowSightLines = 0;
    int m_bLast = 0, m_bIntermediate = 0, m_bWheelTraces = 0, m_bVisible = 0, m_bImpacts = 0, m_bVTriangle = 0;
    double m_dLimit = 0; // [%]
    double m_dFactor = 0;
    double m_dSIncr = 0; // display units
    double m_dTIncr = 0; // [s]
    int m_nRadio = 0;

private:
    // The check boxes mirror bits of m_Bits.
    void ChecksToBits();
    void BitsToChecks();
    void ShowCriterion(bool show);
    void OnLastClicked();
    void OnIntermediateClicked();
    void OnVisibleClicked();
    void VectorRule();
    void RadioRule();
    void SetBars();
    void BuildGrid();

    std::unique_ptr<OptionGrid> m_pGrid;
    wxScrollBar* m_pTimeBar = nullptr;
    wxScrollBar* m_pDistBar = nullptr;
};

class CPageDefaults : public COptionPage {
public:
    enum : int {
        IDD = 147,
        IDC_MUE = 1030,
        IDC_REACT = 1031,
        IDC_THRESHOLD = 1033,
        IDC_LINRISE = 1225,
        IDC_COGHEIGHT = 1045,
        IDC_UNITV = 1039,
        IDC_UNITWAY = 1041,
        IDC_ANGVEL = 1042,
        IDC_LANGUAGE = 1043,
        IDC_COGUNIT = 2001,
    };
    explicit CPageDefaults(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

    int m_nUnitV = 0, m_nUnitWay = 0, m_nAngVel = 0, m_bLinRise = 0;
    double m_dMue = 0, m_dReact = 0, m_dThreshold = 0;
    double m_dCogHeight = 0; // [m]

private:
    void OnUnitSystemChosen();
    void ShowCogUnit();
    wxString m_strCogShown;
    KZVLib::CLanguageSelCombo* m_pLanguage = nullptr;
};

class CPageSave : public COptionPage {
public:
    enum : int { IDD = 244, IDC_AUTOSAVE = 1028, IDC_UNDO = 1218, IDC_STEPS = 1221 };
    explicit CPageSave(wxWindow* parent);

    int OnInitDialog() override;
    void OnSetActive() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

    int m_nAutoSave = 0, m_bUndo = 0, m_nSteps = 0;
};

class CPageMaba : public COptionPage {
public:
    enum : int {
        IDD = 268,
        IDC_MODEL = 1330,
        IDC_SLOPES = 1331,
        IDC_RAIL = 1332,
        IDC_NOTRAILER = 1334,
        IDC_DURATION = 1333,
        IDC_MAXDISP = 1067,
        IDC_2D = 1410,
        IDC_3D = 1411,
    };
    explicit CPageMaba(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

    int m_bModel = 0, m_bSlopes = 0, m_bRail = 0, m_bNoTrailer = 0;
    double m_dDuration = 0, m_dMaxDisp = 0;

private:
    void EnableRules();
};

class COptionsSheet : public ui::PropertySheet {
public:
    explicit COptionsSheet(wxWindow* parent);
    ~COptionsSheet() override;

    int OnInitDialog() override;
    // Shows the page and keeps it as the one the next sheet opens on.
    bool SetActivePageRemember(ui::PropertyPage* page);

    CPageDirectories* m_pPageDirectories;
    CPageColors* m_pPageColors;
    CPageSimulation* m_pPageSimulation;
    CPageRefresh* m_pPageRefresh;
    CPageDefaults* m_pPageDefaults;
    CPageSave* m_pPageSave;
    CPageMaba* m_pPageMaba;

    // The page shown first, for the whole program: the directories page at the start.
    static int s_nFirstPage;
};

// The openers' run of the sheet: on the page given (-1: the one remembered),
// modal, and the profile written through SaveParameters only after OK.
// IDOK or IDCANCEL.
int RunOptionsSheet(wxWindow* parent, int page = -1);
