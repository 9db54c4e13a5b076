#pragma once
// The 3D view's status panel (title, time, per vehicle its speed, distance
// and accelerations) and the colour bar of the finite-element results, as 2D
// widgets of the "Status" overlay. The window owns one and lays it out
// before every render target it listens to, video frames included.
#include "platform/util/RefBase.h"
#include "program/model/coupling/OccupantLinks3D.h"
#include "program/windows/view3d/3DStatusTextOptions.h"
#include "program/windows/view3d/StatusOverlayTexts.h"

#include <cstdint>
#include <string>
#include <vector>

class CCar;

namespace dx {
class Font;
class Overlay;
class SceneManager;
class Viewport;
namespace ui {
class Label;
class Panel;
} // namespace ui
} // namespace dx

// The finite-element model as the colour bar needs it. This one is the
// program without a model: no results, nothing to show.
class StatusFEModel {
public:
    virtual ~StatusFEModel() = default;
    virtual bool HasResults() const { return false; }
    // The range of the result kind shown; false when the model has no result
    // series, and the bar then shows zeros.
    virtual bool GetRange(double& minimum, double& maximum)
    {
        minimum = maximum = 0;
        return false;
    }
    // The result kind the model shows: the item data of the window's "FE" combo.
    virtual void SetDisplayMode(intptr_t mode) { (void)mode; }
};

// What the window knows at the moment of an update.
struct StatusOverlayInput {
    // The window's own render window; false for a video frame, which has no bars above it.
    bool bOwnTarget = true;
    int32_t nMenuBarHeight = 0; // [pixels], 0 when the menu bar is hidden
    int32_t nToolBarHeight = 0; // [pixels], 0 when the tool bar is hidden
    bool bAnimTime = false;     // the window shows tAnim instead of the time edit
    double tAnim = 0;           // [s]
    double tEdit = 0;           // the main frame's time edit, 0 without a main frame [s]
    CCar* pCars = nullptr;      // the vehicle table and the slots in use
    int32_t nCars = 0;
    std::wstring strFEKind; // the text of the "FE" combo, empty without one
    intptr_t nFEKind = -1;  // its item data
};

class C3DStatusOverlay {
public:
    static constexpr int kStatusLabels = 130;
    static constexpr int kColorBarLabels = 13;
    static constexpr int kColorBarBands = 4;

    // The options are the window's; they outlive this object.
    explicit C3DStatusOverlay(C3DStatusTextOptions& options);
    ~C3DStatusOverlay();
    C3DStatusOverlay(const C3DStatusOverlay&) = delete;
    C3DStatusOverlay& operator=(const C3DStatusOverlay&) = delete;

    // Not owned; null puts back the program without a model or replay.
    void SetFEModel(StatusFEModel* model);
    void SetOccupantReplay(StatusOccupantReplay* replay);

    // The viewport shows overlays only while the panel has a position; then the
    // occupant-replay settings of the profile.
    void ReadKin3Settings(dx::Viewport& viewport);
    // Once, when the window is made: the "Status" overlay with both panels,
    // attached to the scene. Panels already in the overlay are taken over.
    void CreateOverlays(dx::SceneManager& scene, dx::Viewport& viewport);
    // Lays out and fills both panels for one render target.
    void UpdateStatusOverlay(const StatusOverlayInput& input);
    // The "FE" combo chose a result kind (its item data); the window redraws.
    void OnFEResultSelected(intptr_t kind);

    dx::ui::Panel* GetStatusPanel() const { return m_pStatusPanel; }
    dx::ui::Panel* GetColorBarPanel() const { return m_pColorBarPanel; }
    dx::ui::Label* GetStatusLabel(int i) const { return m_StatusLabels.at(size_t(i)); }
    dx::ui::Label* GetColorBarLabel(int i) const { return m_BarLabels.at(size_t(i)); }
    dx::ui::Label* GetColorBarBand(int k) const { return m_Bands.at(size_t(k)); }

private:
    void TakeOverPanels();
    void CreateStatusPanel();
    void CreateColorBarPanel();
    void UpdateFont();
    // Labels from 2 on, filled with the vehicle lines; returns the running y.
    float FillVehicleLines(const StatusOverlayInput& input, double t, float y, float lineHeight, float& width);
    void UpdateColorBar(const StatusOverlayInput& input);

    C3DStatusTextOptions& m_Options;
    Kin3Settings m_Kin3;
    StatusFEModel* m_pFEModel;
    StatusOccupantReplay* m_pReplay;
    util::ref_ptr<dx::Overlay> m_pOverlay;
    util::ref_ptr<dx::Font> m_pStatusFont;     // the one the panels were given
    dx::ui::Panel* m_pStatusPanel = nullptr;   // owned by the overlay
    dx::ui::Panel* m_pColorBarPanel = nullptr; // owned by the overlay
    std::vector<dx::ui::Label*> m_StatusLabels, m_BarLabels, m_Bands;
};

// The width of a text in a scene-engine font [pixels].
int32_t MeasureTextWidth(dx::Font& font, const std::wstring& text);
