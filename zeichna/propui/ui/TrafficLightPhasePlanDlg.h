#pragma once
// The editor of the traffic lights' phase plans: one row per plan on a time
// line, the plan of the lights ticked, and the common time offset. OK writes
// the rows back into the plan table; Cancel leaves it as it was.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/propui/PhasePlanTracks.h"
#include "zeichna/propui/PhaseTrackView.h"

#include <functional>
#include <memory>
#include <vector>

class wxMenu;
class wxScrollBar;

namespace Zeichna {

class PhaseTrackControl;

class CDialogBlockProperties : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 1559;
    enum : int { IDC_POSITION = 1009, IDC_DURATION = 1195, IDC_STATE0 = 1800, IDC_STATE5 = 1805 };
    explicit CDialogBlockProperties(wxWindow* parent);
    int OnInitDialog() override;
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

    float m_fPosition = 0; // [s]
    float m_fDuration = 0; // [s]
    int m_nState = 0;

private:
    Tavlin::DDXFloat m_ddxPosition{IDC_POSITION, Tavlin::DDXControl::Manual};
    Tavlin::DDXFloat m_ddxDuration{IDC_DURATION, Tavlin::DDXControl::Manual};
    Tavlin::DDXRadio m_ddxState{IDC_STATE0, IDC_STATE5, Tavlin::DDXControl::Manual};
};

class CDialogMarkerProperties : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 184;
    enum : int { IDC_CAPTION = 1008, IDC_POSITION = 1009 };
    explicit CDialogMarkerProperties(wxWindow* parent);
    int OnInitDialog() override;
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

    float m_fPosition = 0; // [s]
    std::wstring m_strCaption;

private:
    Tavlin::DDXFloat m_ddxPosition{IDC_POSITION, Tavlin::DDXControl::Manual};
    Tavlin::DDXString m_ddxCaption{IDC_CAPTION, Tavlin::DDXControl::Manual};
};

class CDialogTimeLineProperties : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 185;
    enum : int { IDC_MIN = 1007, IDC_MAX = 1008 };
    explicit CDialogTimeLineProperties(wxWindow* parent);
    int OnInitDialog() override;
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

    int m_nMin = 0; // whole seconds
    int m_nMax = 0;

private:
    Tavlin::DDXInt m_ddxMin{IDC_MIN, Tavlin::DDXControl::Manual};
    Tavlin::DDXInt m_ddxMax{IDC_MAX, Tavlin::DDXControl::Manual};
};

class CTrafficLightPhasePlanDlg : public KZVLib::CKZVDialog {
public:
    static constexpr int kTemplateId = 180;
    static constexpr int kMenuId = 186;
    static constexpr int kContextMenuId = 183;

    explicit CTrafficLightPhasePlanDlg(wxWindow* parent = nullptr);
    ~CTrafficLightPhasePlanDlg() override;

    int OnInitDialog() override;
    void OnOK() override;

    float m_fTimeOffset = 0; // [s]
    int32_t m_nPlanIndex = 0;

    // Picks a command from a pop-up menu at a point of the track control;
    // the toolkit's menu unless a window test answers.
    using MenuChooser = std::function<int(wxMenu&, POINT)>;
    void SetMenuChooser(MenuChooser chooser) { m_chooser = std::move(chooser); }
    // The pop-up of the dialog's own menu bar: 0 File, 1 Edit, 2 Track Control.
    void ShowBarMenu(int popup);
    // A command of the menu bar or the accelerators.
    void OnMenuCommand(int id);
    // The commands OnMenuCommand carries out; it leaves every other alone.
    static const std::vector<int>& HandledCommands();
    // A pop-up of the menu bar as ShowBarMenu shows it; null without a language.
    std::unique_ptr<wxMenu> BarMenu(int popup) const;

    PhasePlanTracks* GetTracks() const { return m_pTracks.get(); }
    PhaseTrackControl* GetTrackControl() const { return m_pTrack; }
    wxScrollBar* GetTimeScroll() const { return m_pTimeScroll; }

private:
    std::unique_ptr<wxMenu> LoadPopup(uint32_t menu, int popup) const;
    void UpdateMenu(wxMenu& menu, const PhaseTrackHit* hit) const;
    int Choose(wxMenu& menu, POINT pt);
    void OnTrackMenu(const PhaseTrackHit& hit, POINT pt);
    void OnHeaderMenu(const PhaseTrackHit& hit, POINT pt);
    void OnTrackDoubleClick(const PhaseTrackHit& hit);
    void BlockProperties(size_t row, size_t block);
    void TimeLineProperties();
    void ExportXml();
    void ImportXml();
    void Changed();
    // The scroll bar under the track moves the view port through the range.
    void UpdateTimeScroll();

    std::unique_ptr<PhasePlanTracks> m_pTracks;
    PhaseTrackControl* m_pTrack = nullptr;
    wxWindow* m_pBar = nullptr;
    wxScrollBar* m_pTimeScroll = nullptr;
    MenuChooser m_chooser;
};

} // namespace Zeichna
