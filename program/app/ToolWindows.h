#pragma once
// The program's tool windows and modeless dialogs, one slot each. A window
// puts itself into its slot while it exists and takes itself out when it goes;
// the closing, hiding, idle, language and message-filter walks go through the
// slots in their own orders and skip what is absent. Nothing here knows the
// toolkit: each window answers through this interface.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tavlin {
class DDXControlList;
}
namespace gdi {
struct LOGFONTW;
}

// Show codes of the window system that the callers pass on.
enum : int32_t {
    kShowHide = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShow = 5,
};

class ToolWindow {
public:
    virtual ~ToolWindow() = default;

    // The window exists (its object may outlive its window).
    virtual bool IsOpen() const = 0;
    virtual bool IsVisible() const = 0;
    // Shows or hides by a show code; the result of the show call (nonzero
    // when the window was visible before).
    virtual int32_t Show(int32_t showCode) = 0;
    // Enables or disables; the previous state (true when it was enabled).
    virtual bool Enable(bool enable) = 0;
    // Asks the window to close, as its close box would.
    virtual void Close() = 0;
    // Destroys the window at once, without asking.
    virtual void Destroy() = 0;

    // Recomputes what the window shows.
    virtual void Update() {}
    // Replaces the whole text, for windows that show one.
    virtual void SetText(const std::wstring& text) { (void)text; }
    // Takes a text font, for windows that show text; refresh redraws at once.
    virtual void SetTextFont(const gdi::LOGFONTW& font, bool refresh) { (void)font, (void)refresh; }
    // Takes the texts of a newly loaded language (menus, titles).
    virtual void ReloadTexts() {}
    // The idle-time update of the window's own state.
    virtual void OnIdle() {}
    // The toolkit window behind it, for the message filter; opaque here.
    virtual void* NativeWindow() const { return nullptr; }

protected:
    ToolWindow() = default;
    ToolWindow(const ToolWindow&) = default;
    ToolWindow& operator=(const ToolWindow&) = default;
};

// One slot per tool window. Diagrams, magnifiers and table dialogs may be open several
// at a time; the other slots hold at most one window.
enum class ToolSlot : int {
    ForwardImpactDlg,
    BaseValuesDlg,
    CarShapeDlg,    // g_pCarDxfDlg
    SequenceEditor, // g_pSequenzDlg
    ValuesWnd,      // g_ValuesWnd
    DiagramWnd,     // every diagram window of g_DiaWindows
    RecorderWnd,    // g_pUDSWnd
    CameraDlg,      // g_pKameraDlg
    OptimizerFrame,
    KinematicsFrame,
    FrameToolWindow, // the main frame's floating tool window
    SideViewWnd,
    AxleLoadWnd,
    FiniteElementWnd,
    EesCatalogueFrame, // g_pEESFrame
    Magnifier,         // every CZoomDlg
    View3DWnd,
    ImpactBar,           // the main frame's command bar 1006
    KineticAvoidanceDlg, // g_pAvoidanceKineticDlg
    BackwardPathDlg,
    BackwardImpactDlg,
    PictureAdjustDlg, // contrast, brightness and colour of a picture
    BrakingForcesDlg,
    ManoeuvreDlg1, // the two manoeuvre dialogs held by pointer
    ManoeuvreDlg2,
    FurtherManoeuvreDlg1, // the two further plain dialogs of the manoeuvre editors
    FurtherManoeuvreDlg2,
    WheelFrictionDlg,
    WetFrictionDlg,
    SpeedLimitsDlg,
    RecorderStartTimeDlg,
    RecorderOffsetDlg,
    TableDialog, // every open CTableDialog
    Count
};

class ToolWindowTable {
public:
    ToolWindowTable() = default;
    ToolWindowTable(const ToolWindowTable&) = delete;
    ToolWindowTable& operator=(const ToolWindowTable&) = delete;

    // A window enters its slot when it is created and leaves it when it is
    // destroyed; adding a window twice or removing an absent one does nothing.
    void Add(ToolSlot slot, ToolWindow* window);
    void Remove(ToolSlot slot, ToolWindow* window);

    // The slot's (first) window, null when none is open.
    ToolWindow* Get(ToolSlot slot) const;
    // Every window of the slot, oldest first (a copy: a call may close them).
    std::vector<ToolWindow*> All(ToolSlot slot) const;
    bool Has(ToolSlot slot) const { return Get(slot) != nullptr; }
    // Visible and open.
    bool IsShown(ToolSlot slot) const;
    void Clear(ToolSlot slot) { At(slot).clear(); }

private:
    std::vector<ToolWindow*>& At(ToolSlot slot) { return m_slots[static_cast<size_t>(slot)]; }
    const std::vector<ToolWindow*>& At(ToolSlot slot) const { return m_slots[static_cast<size_t>(slot)]; }

    std::array<std::vector<ToolWindow*>, static_cast<size_t>(ToolSlot::Count)> m_slots;
};

// The table of the living application object; a standing empty table when
// there is none (headless tools and tests).
ToolWindowTable& ToolWindows();

// Closes or hides every tool window before a new or opened project and at
// the program state reset, in a fixed order; absent windows are skipped.
void CloseToolWindows();

// Puts a window into its slot for the scope's life.
class ToolWindowRegistration {
public:
    ToolWindowRegistration(ToolSlot slot, ToolWindow* window);
    ~ToolWindowRegistration();
    ToolWindowRegistration(const ToolWindowRegistration&) = delete;
    ToolWindowRegistration& operator=(const ToolWindowRegistration&) = delete;

private:
    ToolSlot m_slot;
    ToolWindow* m_window;
};
