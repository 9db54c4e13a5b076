#pragma once
// The road sheet's second page: one profile of the road as a diagram over
// the distance, with its curves edited on the page's own viewport.
#include "platform/tensa/Vector2.h"
#include "platform/util/RefBase.h"
#include "program/model/terrain/SlopeCurve.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/Event.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <functional>
#include <memory>
#include <string>

class CRoadParams;
class wxChoice;
class wxMenu;
class wxMouseEvent;
namespace ui {
class DrawingSurface;
}

class CRoadPageDiagr : public Tavlin::DDXDialogBase<ui::PropertyPage>, private Zeichna::ViewportMenuHost {
public:
    static constexpr int kTemplateId = 235;
    enum : int {
        IDC_LENGTH_UNIT = 104,
        IDC_KIND = 1165,
        IDC_DIAGRAM = 1167,
        IDC_RESOLUTION = 1172,
        IDC_Y_UNIT = 1186,
        IDC_LEFT_EQUALS_RIGHT = 1187,
        IDC_RESOLUTION_LABEL = 1203,
        IDC_MOVE_X = 1649,
        IDC_MOVE_Y = 1650,
        IDC_FIRST_Y_LABEL = 200, // 200 at the bottom to 204 at the top
        IDC_FIRST_X_LABEL = 300, // 300 at the left to 304 at the right
    };
    enum : int { ID_INSERT_POINT = 7035, ID_REMOVE_POINT = 7038, ID_INSERT_CONTROL_POINT = 7041, ID_SPLINE = 7043 };
    // The local menus of a curve without and with its spline.
    enum : uint32_t { kMenuPlain = 243, kMenuSpline = 244 };

    // Keeps paired curves consistent: radius and curvature of the axis, and
    // the two sides while they are set equal.
    class CurLines : public Tavlin::PropertyChangeListener {
    public:
        explicit CurLines(CRoadPageDiagr& owner) : m_owner(owner) {}
        ~CurLines();
        CurLines(const CurLines&) = delete;
        CurLines& operator=(const CurLines&) = delete;

        // Listens to these two (either may be null) from now on.
        void Attach(SlopeCurve* curve1, SlopeCurve* curve2);
        void PropertyChange(const Tavlin::PropertyChangeEvent& event) override;

        // Held, so that the listener can leave them even after their road is gone.
        util::ref_ptr<SlopeCurve> m_pCurve1;
        util::ref_ptr<SlopeCurve> m_pCurve2;
        bool m_bBusy = false;

    private:
        void Listen(util::ref_ptr<SlopeCurve>& slot, SlopeCurve* curve);
        CRoadPageDiagr& m_owner;
    };

    explicit CRoadPageDiagr(wxWindow* parent);
    ~CRoadPageDiagr() override;

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    int32_t GetKind() const { return m_nKind; }
    // The kind list's selection changed to the item with this kind.
    void SelectKind(int32_t kind);

    // The picture of the diagram on a context that has its device; the
    // labels and the unit text are set on the way.
    void DrawDiagram(Zeichna::DrawContext& dc, const RECT& client);
    // The world window for the current kind and road, as the diagram shows it.
    Zeichna::fRect ComputeWorldWindow() const;

    // The local menu's commands and their enabling.
    bool IsCommandEnabled(int id) const;
    void ExecuteCommand(int id);
    // Picks the command of a local menu (wxID_NONE for none); by default the
    // diagram's pop-up does. Window tests answer through it.
    using MenuChooser = std::function<int(wxMenu& menu, POINT pt)>;
    void SetMenuChooser(MenuChooser chooser) { m_chooser = std::move(chooser); }

    ui::DrawingSurface* GetDiagram() const { return m_pDiagram; }
    Zeichna::Viewport& GetViewport() const { return *m_pViewport; }
    Zeichna::DrawHandler& GetDrawHandler() { return m_handler; }
    const Tensa::Vector2f& GetLastMousePoint() const { return m_lastMouse; }

    // Set by the sheet before the page is shown.
    CRoadParams* m_pRoad = nullptr;
    std::wstring m_strTitle;
    int32_t m_nKind = 1;
    Tavlin::DDXFloat m_resolution{IDC_RESOLUTION, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCheck m_leftEqualsRight{IDC_LEFT_EQUALS_RIGHT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_moveX{IDC_MOVE_X, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_moveY{IDC_MOVE_Y, Tavlin::DDXControl::Immediate};

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    void BuildLayout();
    void FillKindList();
    // Shows and pairs the kind's curves, then enables the kind's controls.
    void ShowCurves();
    void EnableControls();
    void UpdateLineModifyMode();
    // The labels keep their fractions of the diagram's size.
    void PlaceLabels();
    void UpdateMapping();
    Tensa::Vector3f ToWorld(POINT pt);
    void Paint(CDC& dc, const RECT& client);
    void OnMouse(wxMouseEvent& event);
    void ButtonUp(POINT pt, const Tensa::Vector3f& p);
    // The selected profile curve of the shown drawing, or null.
    SlopeCurve* SelectedCurve() const;
    void TrackPopupMenu(uint32_t menuId, POINT pt) override;
    void CurveChanged();

    Zeichna::fRect m_world{0, 1, 1, -1};
    wxChoice* m_pKindList = nullptr;
    ui::DrawingSurface* m_pDiagram = nullptr;
    Zeichna::DrawContextGDI m_dc;
    // The handler outlives the viewport: the viewport unlinks itself from it.
    Zeichna::DrawHandler m_handler;
    std::unique_ptr<Zeichna::Viewport> m_pViewport;
    Tensa::Vector2f m_lastMouse{0, 0};
    bool m_bCaptured = false;
    CurLines m_curLines{*this};
    MenuChooser m_chooser;
};
