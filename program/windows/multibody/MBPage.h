#pragma once
// What the list-editing pages of the multibody sheet share: the working copy
// they edit, the subsystem filter and its combo box, the element combo box
// and the selected element, the view direction and the preview that draws the
// filtered subsystem and picks elements in it.
#include "platform/d3d/D3DXMath.h"
#include "platform/tensa/Vector3.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/render/DrawContextGDI.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CMBSystem;
class wxChoice;
class wxSizer;
namespace ui {
class DrawingSurface;
}

// Every page of the sheet is handed each new working copy.
class CMBSheetPage {
public:
    virtual void SetSystem(CMBSystem* system) = 0;

protected:
    ~CMBSheetPage() = default;
};

class CMBPageBase : public Tavlin::DDXDialogBase<ui::PropertyPage>, public CMBSheetPage {
public:
    enum : int {
        IDC_VIEW_TOP = 1439,
        IDC_VIEW_RIGHT = 1440,
        IDC_VIEW_FRONT = 1441,
        IDC_ADD = 1350,
        IDC_DELETE = 1063,
    };
    enum ViewDirection : int32_t { kViewTop = 0, kViewRight = 1, kViewFront = 2 };
    // One entry of an element combo: its text and the element's list index.
    using ElementItem = std::pair<std::wstring, int>;

    // titleString names the tab text in the language file; without it the
    // fallback stands.
    CMBPageBase(wxWindow* parent, uint32_t titleString, const wxString& fallbackTitle, int subsystemComboId,
                int elementComboId, int previewId);
    ~CMBPageBase() override;

    void SetSystem(CMBSystem* system) override { m_pSystem = system; }
    CMBSystem* GetSystem() const { return m_pSystem; }
    int32_t GetFilter() const { return m_nFilter; }
    int32_t GetSelected() const { return m_nSelected; }
    int32_t GetViewDirection() const { return m_nViewDirection; }
    ui::DrawingSurface* Preview() const { return m_pPreview; }

    bool OnApply() override;
    void OnSetActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

protected:
    // The page's elements of the filtered subsystem, in list order.
    virtual void ListElements(std::vector<ElementItem>& items) const = 0;
    // Enables and disables the controls for what the filter shows.
    virtual void ApplyEnabling() {}
    // Every activation but the first: the page rebuilds its lists from the
    // working copy (another page may have changed it). False keeps the page as
    // it is (the bodies page).
    virtual bool RefreshesOnActivation() const { return true; }
    virtual void RefreshFromSystem();
    // The element hit in the picking context, testing from the one after
    // start on and wrapping; -1 for none.
    virtual int PickElement(Zeichna::DrawContext& dc, int start) { return -1; }
    // Extents of the preview in view space; also where the page collects the
    // points of its marks. The default spans the filtered subsystem and keeps
    // the selected body's box corners.
    virtual void PreviewExtents(float extents[4]);
    // The page's marks over the drawn subsystem, with the black pen set.
    virtual void DrawPreviewMarks(Zeichna::DrawContext& dc) {}
    // Clicks in the preview pick only where this allows (settings page: one-body scope).
    virtual bool PicksInPreview() const { return true; }
    // Pages that add elements: appends a new one and gives its list index,
    // and takes it away again.
    virtual int32_t AddElement() { return -1; }
    virtual void RemoveElement(int32_t index) {}
    // The new element has taken the page's values; the lists refill next.
    virtual void OnElementAdded() {}

    // A new element takes the page's values (bar what m_bCopy leaves out)
    // and becomes the selected one; values the page refuses take it away.
    void AddFromPage();

    // The controls the shape needs, made with the page as parent.
    wxChoice* MakeSubsystemCombo();
    wxChoice* MakeElementCombo();
    ui::DrawingSurface* MakePreview(const wxSize& size);
    // The three view radios in a row.
    wxSizer* MakeViewRadios();

    // Fills the subsystem combo (all bodies, then one entry per System number
    // by kind) and makes the filter's entry current.
    void FillSubsystemCombo();
    // The user chose another subsystem entry.
    void OnSubsystemChange();
    // Fills the element combo and selects the selected element, the first
    // element for none, or nothing when the selected one is not listed.
    void FillElementCombo();
    void OnElementChange();
    // Shows the element of that index in the element combo, looked up by item data.
    void ShowElementInCombo(int element);
    void SetViewDirection(int32_t direction);
    // Repaints the page and its preview.
    virtual void RepaintPage();

    // The view rotation of the direction for the filtered subsystem.
    D3DXMATRIX ViewRotation() const;
    // The system's extents for body b (negative: the vehicle -(b + 1) for the
    // point); corners and point as the system fills them.
    void ViewExtents(int body, float extents[4], Tensa::Vector3d* corners, Tensa::Vector3d* point) const;
    // The preview's client area shrunk by one pixel on every side.
    RECT PreviewArea() const;
    // Sets up the preview context's clip, matrices and mapping; false without
    // anything to show.
    bool SetUpPreviewContext(const RECT& area);
    void DrawPreview(CDC& dc, const RECT& client);
    // The filtered subsystem at time 0, shapes on.
    virtual void DrawShownBodies(Zeichna::DrawContext& dc) const;
    // The system's pick tests over the filtered subsystem, from the element after start on.
    int PickBodyAt(Zeichna::DrawContext& dc, int start) const;
    void OnPreviewClick(POINT at);

    CMBSystem* m_pSystem = nullptr;
    int32_t m_nSubsystemIndex = 0; // current entry of the subsystem combo
    int32_t m_nFilter = -1;        // System number shown, -1 all bodies
    int32_t m_nElementIndex = -1;  // current entry of the element combo
    int32_t m_nSelected = -1;      // list index of the edited element, -1 none
    int32_t m_nViewDirection = kViewTop;
    Zeichna::DrawContextGDI m_previewDC;
    // Set while Add runs: loading and storing leave out what the new element keeps.
    int32_t m_bCopy = 0;
    int32_t m_bActivated = 0; // the page has been shown once
    // The selected body's box corners from the last extents.
    Tensa::Vector3d m_markCorners[8];

    wxChoice* m_pSubsystemCombo = nullptr;
    wxChoice* m_pElementCombo = nullptr;
    ui::DrawingSurface* m_pPreview = nullptr;

    int SubsystemComboId() const { return m_nSubsystemComboId; }

private:
    int m_nSubsystemComboId;
    int m_nElementComboId;
    int m_nPreviewId;
};

// Text n of the language file; the fallback when it has none.
std::wstring MBPageText(uint32_t number, const wchar_t* fallback = L"");
