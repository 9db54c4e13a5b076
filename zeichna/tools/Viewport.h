#pragma once
// The interactive side of one window that shows a drawing: it belongs to a
// controller, listens to the drawing's main block and hands the tools the
// device they draw their feedback on.
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Surface.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/PodVector.h"
#include "zeichna/document/Block.h"
#include "zeichna/entities/Grip.h"
#include "zeichna/tools/GripSet.h"

#include <cstdint>
#include <string>
#include <vector>

class CDC;

namespace Zeichna {

class CDxfObject;
class DrawContext;
class DrawHandler;

// The surface a viewport shows its drawing on; the window layer supplies it
// (an offscreen one serves tests).
using ViewportWindow = gdi::WindowSurface;

// Shows a context menu of the language file for a viewport; the window that
// owns the viewport supplies it. The chosen command goes to the owner.
class ViewportMenuHost {
public:
    // The first sub-menu of menu `menuId` at a window pixel.
    virtual void TrackPopupMenu(uint32_t menuId, POINT pt) = 0;

protected:
    ~ViewportMenuHost() = default;
};

class Viewport : public RedrawListener {
public:
    // A point object snap offers under the cursor.
    struct SnapCandidate {
        Entity* entity = nullptr; // not owned
        int mode = 0;
        Tensa::Vector3f point;
    };

    Viewport(DrawContext& dc, DrawHandler& handler);
    virtual ~Viewport();
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    // Virtual operations, in this order.
    bool RedrawNotify(const Tensa::AxisAlignedBox3f* box, bool clearGrips) override;
    virtual CDC* GetDC();
    virtual void ReleaseDC(CDC* dc);

    void Redraw(bool clearGrips) { RedrawNotify(nullptr, clearGrips); }

    void SetHWnd(ViewportWindow* window) { m_pWindow = window; }
    ViewportWindow* GetHWnd() const { return m_pWindow; }
    DrawContext& GetDrawContext() const { return m_dc; }
    DrawHandler& GetDrawHandler() const { return m_handler; }
    Viewport* GetNextViewport() const { return m_pNext; }

    // The owner's mouse events; a true result says the viewport handled it.
    void LeftButtonDown(POINT pt, Tensa::Vector3f p);
    void MouseMove(POINT pt, Tensa::Vector3f p);
    bool LeftButtonUp(POINT pt, Tensa::Vector3f p);
    bool RightButtonPressed(POINT pt, const Tensa::Vector3f& p);
    bool RightButtonReleased();
    void LeftButtonDblClick(void* parent);
    // Another window took the mouse: the rubber band ends without selecting.
    void CaptureLost();
    bool IsRubberBandActive() const { return m_bRubberBand; }

    bool SelectAt(bool toggle);
    bool SelectInRect(bool toggle);
    CDxfObject* PickObjects(POINT pt, const Tensa::Vector2f& world, bool selectedOnly);

    // The drawing with the grips of its selected objects.
    void Draw2D(DrawContext& dc, uint32_t flags, const uint32_t* layerFilter);

    void SetMenuHost(ViewportMenuHost* host) { m_pMenuHost = host; }

    uint32_t GetObjectSnapModes() const { return m_nSnapModes; }
    void SetObjectSnapModes(uint32_t modes) { m_nSnapModes = modes; }
    bool IsObjectSnapEnabled(int mode) const;
    void EnableObjectSnap(int mode, bool on);
    void ToggleObjectSnap(int mode);
    // Makes the next (or previous) snap candidate the current one and shows it.
    void CycleObjectSnap(bool backwards);
    // The current candidate's point, when object snap is on and there is one.
    bool SnapObjects(Tensa::Vector3f& point);

    const Tensa::Vector3f& GetBasePoint() const { return m_basePoint; }
    void SetBasePoint(const Tensa::Vector3f& p) { m_basePoint = p; }
    const Tensa::Vector3f& GetLastPoint() const { return m_lastPoint; }
    void SetLastPoint(const Tensa::Vector3f& p) { m_lastPoint = p; }

    // Cursor coordinates for the status bar, with the way from the base point.
    void GetDefaultStatusText(std::wstring& text, bool withDelta) const;

    // One-shot edits of the selected object at the base point; an edit
    // whose object or place does not fit does nothing.
    void AddPoint();
    void DeletePoint();
    void SplitPoint();
    void LineSubdivide();
    void ChamferPoint();
    void FilletPoint();
    void JoinPoint();
    void SplineTangents();
    void AddControlPoint();
    void DeleteControlPoint();
    void RefineSpline();
    void PurgeFitData();
    void SetDeformationLine();
    bool IsDeformationLine();
    void ChangeObjectStyle(int mode);
    void PointCloudSelect(int code);
    void Purge();

    const util::PodVector<Grip>& GetGrips() const { return m_grips; }
    const std::vector<Grip*>& GetActiveGrips() const { return m_activeGrips; }
    void ClearGrips();
    // Draws the shown candidate's glyph in NOT-XOR (a second call erases it);
    // without keep the shown candidate is forgotten afterwards.
    void ShowObjectSnap(bool keep);

private:
    friend class ViewportTestAccess;
    friend class ViewportSnapTestAccess;
    using SnapPoints = util::PodVector<Tensa::Vector3f>;

    void LinkToDH();
    void UnlinkFromDH();
    void DrawSelectionRect();
    // Finds the grips under the cursor and pulls the cursor onto them; true
    // when the active grips changed.
    bool PickGrips(POINT& pt, Tensa::Vector3f& P, bool pressed);
    // Collects the candidates under the cursor; false when the glyph on the
    // screen can stay.
    bool PickObjectSnap(POINT pt, Tensa::Vector3f& P, bool canLine);
    bool GetNeaSnaps(int mode, const Entity* e, const Tensa::AffineTransformation3d& t, const Tensa::Vector3f& Q,
                     SnapPoints& out);
    bool GetTanSnaps(const Entity* e, const Tensa::AffineTransformation3d& t, const Tensa::Vector3f& P,
                     SnapPoints& out);
    bool PickIntSnap(int mode, const Entity* e, const Tensa::AffineTransformation3d& t, SnapPoints& out);
    bool GetIntSnaps(int mode, const Entity* a, const Tensa::AffineTransformation3d& ta, const Entity* b,
                     const Tensa::AffineTransformation3d& tb, SnapPoints& out);

    DrawContext& m_dc;
    DrawHandler& m_handler;
    ViewportWindow* m_pWindow = nullptr;
    Viewport* m_pNext = nullptr;
    Viewport* m_pPrev = nullptr;
    util::PodVector<Grip> m_grips;
    std::vector<Grip*> m_activeGrips;
    GripSet m_gripSet; // points into m_grips: reset whenever that is emptied
    bool m_bRubberBand = false;
    bool m_bCursorOnGrip = false;
    bool m_bMenuShown = false;
    int32_t m_nGrabX = 0;
    int32_t m_nGrabY = 0;
    Tensa::Vector3f m_basePoint;
    Tensa::Vector3f m_lastPoint;
    POINT m_ptPress{0, 0};
    POINT m_ptCurrent{0, 0};
    uint32_t m_nSnapModes = 0;
    std::vector<SnapCandidate> m_candidates;
    int32_t m_nCurrentCandidate = -1;
    SnapCandidate m_shown;
    float m_fSnapRadius = 0.0f;
    // The cursor of the candidates being collected.
    Tensa::Vector3f m_snapCursor;
    ViewportMenuHost* m_pMenuHost = nullptr;
};

// Walks a controller's viewports from the head of its list.
class ViewportIterator {
public:
    explicit ViewportIterator(Viewport* head) : m_pCurrent(head), m_pFirst(head) {}
    void First() { m_pCurrent = m_pFirst; }
    void Next()
    {
        if (m_pCurrent) m_pCurrent = m_pCurrent->GetNextViewport();
    }
    bool IsDone() const { return m_pCurrent == nullptr; }
    Viewport* CurrentItem() const { return m_pCurrent; }

private:
    Viewport* m_pCurrent;
    Viewport* m_pFirst;
};

} // namespace Zeichna
