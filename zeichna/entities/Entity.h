#pragma once
// The root of every drawing entity: colour, layer and linetype with the
// entity's places in their chains of users, linetype scale and centring, the
// state flags, the cached bounds, the property listeners, and the virtual
// operations through which entities are drawn, picked, edited, transformed,
// shown in a property grid and stored.
#include "platform/fw/Object.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/gp/Ax.h"
#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Line3.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "tavlin/EventListenerList.h"
#include "zeichna/entities/Grip.h"
#include "platform/util/PodVector.h"
#include "platform/util/RefBase.h"
#include "platform/util/RefVector.h"
#include "platform/util/Vector.h"

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <new>

namespace Zeichna {

class Block;
class CDxfDraw;
class DrawContext;
class Layer;
class Linetype;
class PropertyItem;
class TravContext;
struct TravState;
class fRect;

namespace dxfout {
class EntityObject;
}

// Where an entity's Pick can find it, for the drawing's pick index: a box in
// the coordinates the entity is picked in, grown on every side by a half
// width that keeps its size on screen (ScreenHalfWidth of screenSize).
struct PickExtent {
    Tensa::AxisAlignedBox3f box;
    float screenSize = 0.0f;
};

// The model length of a half width given as a share of the smaller device
// side: the same number of pixels at every zoom, at least one.
float ScreenHalfWidth(const DrawContext& dc, float screenSize);

// Gathers the points of a pick extent. A point that is not finite leaves
// the extent unknown: its clip codes could put it anywhere.
class PickExtentBuilder {
public:
    // Inline: a plan's first paint hands a million entities' points to the pick index.
    void Add(const Tensa::Vector3f& p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            m_bFinite = false;
        else
            m_box.Extend(p);
    }
    void Add(double x, double y, double z)
    {
        Add(Tensa::Vector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
    }
    // The square of half width r around (x, y) at height z.
    void AddSquare(double x, double y, double z, double r)
    {
        r = std::fabs(r);
        Add(x - r, y - r, z);
        Add(x + r, y + r, z);
    }
    // Maps the points so far by m (the object-to-world matrix of a plane).
    void Transform(const Tensa::Matrix3f& m);
    // False when no extent can be given.
    bool Finish(PickExtent& extent) const;

private:
    Tensa::AxisAlignedBox3f m_box;
    bool m_bFinite = true;
};

class Entity : public fw::CObject, public util::RefBase {
    FW_DECLARE_DYNAMIC(Entity)
    FW_ARCHIVE_REFCOUNTED()

public:
    enum Flag : uint32_t {
        FlagSelected = 0x00000001,
        FlagLive = 0x00000002,
        FlagHidden = 0x00000004,
        FlagLocked = 0x00000008,
        FlagHighlighted = 0x00000010,
        FlagBoundsValid = 0x00010000,
        FlagDead = 0x10000000,
        FlagPicked = 0x40000000,
    };
    enum : uint32_t { Flag2LinetypeCentered = 0x100 };

    static constexpr uint32_t ColorByLayer = 0xFFFFFFFEu;
    static constexpr uint32_t ColorByBlock = 0xFFFFFFFFu;

    enum SnapMode : int {
        SnapEndPoint = 0,
        SnapMidPoint = 1,
        SnapCenter = 2,
        SnapNode = 3,
        SnapQuadrant = 4,
        SnapInsertion = 5,
        SnapIntersection = 6,
        SnapPerpendicular = 7,
        SnapNearest = 8,
        SnapTangent = 9,
        SnapApparentIntersection = 10,
    };

    // Kind bits handed to Transform3D.
    enum TransformKind : int {
        TransformTranslates = 1,
        TransformRotates = 2,
        TransformScales = 4,
        TransformScalesUnequally = 8,
        TransformReflects = 16,
    };

    enum PropertyId : int {
        PropColor = 1000,
        PropLayer = 1001,
        PropLinetype = 1002,
        PropLinetypeScale = 1003,
        PropLinetypeCentered = 1004,
    };

    ~Entity() override;

    // Entities live in the entity pool (EntityMemory.h): a large drawing
    // loaded or built again reuses the memory of the last one. Deleting a
    // single entity stays valid.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept
    {
        ::operator delete(p, align);
    }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // --- Virtual operations ---
    void Serialize(fw::CArchive& ar) override;
    // Called on an entity being moved out of the drawing into a new block.
    virtual void ConvertToBlockNotify() {}
    virtual void SetLive(bool live);
    virtual void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) = 0;
    // Before a plan's paint draws its entities: what Draw2D is to draw may
    // be queued with the context, which makes it all ready at once.
    virtual void PrepareDraw2D(DrawContext& dc, const TravContext& ctx)
    {
        static_cast<void>(dc);
        static_cast<void>(ctx);
    }
    // Draws in plan; a 3D model object draws nothing here.
    virtual void Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state);
    virtual bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const = 0;
    // Everything Pick can hit at the drawing's top level lies in the extent.
    // False when the entity cannot tell: it is then tried at every pick.
    virtual bool GetPickExtent(PickExtent& extent) const;
    virtual Entity* GetTransformRoot(bool onlySelected)
    {
        (void)onlySelected;
        return this;
    }
    virtual size_t GetGrips(util::PodVector<Grip>& grips) = 0;
    virtual void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved,
                          const fRect& viewRect, uint16_t modifyMode);
    virtual void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const;
    virtual Tensa::Vector3d GetBasePoint() const = 0;
    virtual void PreTransformNotify() {}
    virtual void PostTransformNotify() {}
    virtual void Translate(const Tensa::Vector3f& offset);
    virtual void Scale3D_(float sx, float sy, float sz, const Tensa::Vector3f& centre);
    virtual void Rotate3D_(double a, double b, double c, const Tensa::Vector3f& centre);
    virtual void Rotate_(double angle, const Tensa::Vector2f& centre);
    virtual void Mirror_(const Tensa::Line3d& line);
    virtual void Transform3D(const Tensa::AffineTransformation3d& transform, int kind);
    virtual int GetParamAtPoint(const Tensa::Vector3f& point, double& param) const;
    // A planar entity gives a point of its plane and the plane's normal.
    virtual bool GetPlaneAxis(gp::Ax1&) const { return false; }
    virtual int GetSegmentCount() const { return 0; }
    virtual util::ref_ptr<Geom2d::Curve> GetSegment(int) const { return {}; }
    virtual util::ref_ptr<Geom::Curve> GetSegment3D(int) const { return {}; }
    virtual bool Trim(int, double, bool) { return false; }
    virtual bool Extend(int, double, bool) { return false; }
    virtual void GetExtrudeData(util::Vector<util::PodVector<Tensa::Vector3f>>&) const {}
    virtual bool HasProperty(const Entity* other, int id, uint64_t index) const;
    virtual void GetProperty(PropertyItem& item, const CDxfDraw* draw) const;
    virtual void SetProperty(const PropertyItem& item, CDxfDraw* draw);
    // A new output object the DXF writer takes over; null when the entity is
    // not written to DXF.
    virtual dxfout::EntityObject* DxfOut() const { return nullptr; }
    // Recomputes the bounds and sets FlagBoundsValid; the bounds are a cache.
    virtual void UpdateBounds() const = 0;
    virtual void InvalidateBounds();
    virtual uint32_t ClipBounds(DrawContext& dc) const;
    virtual void PropertyChanged(int id, uint64_t index);

    // --- State ---
    uint32_t GetFlags() const { return m_nFlags; }
    bool IsSelected() const { return (m_nFlags & FlagSelected) != 0; }
    bool IsLive() const { return (m_nFlags & FlagLive) != 0; }
    bool IsHidden() const { return (m_nFlags & FlagHidden) != 0; }
    bool IsLocked() const { return (m_nFlags & FlagLocked) != 0; }
    bool IsHighlighted() const { return (m_nFlags & FlagHighlighted) != 0; }
    bool IsDead() const { return (m_nFlags & FlagDead) != 0; }
    bool IsPicked() const { return (m_nFlags & FlagPicked) != 0; }
    bool AreBoundsValid() const { return (m_nFlags & FlagBoundsValid) != 0; }
    bool IsVisible() const;
    bool IsPickable() const;
    bool IsLinetypeCentered() const { return (m_nFlags2 & Flag2LinetypeCentered) != 0; }
    bool IsInPaperSpace() const { return false; }

    uint32_t GetColor() const { return m_crColor; }
    Layer* GetLayer() const { return m_pLayer; }
    Linetype* GetLinetype() const { return m_pLinetype; }
    double GetLinetypeScale() const { return m_dLinetypeScale; }
    uint32_t GetFlags2() const { return m_nFlags2; }
    Block* GetParent() const { return m_pOwner; }

    const Tensa::AxisAlignedBox3f& GetBounds() const;
    const Tensa::AxisAlignedBox3f& GetBoundsNoUpdate() const { return m_bounds; }

    Entity* GetNextOnLayer() const { return m_pNextOnLayer; }
    Entity* GetPrevOnLayer() const { return m_pPrevOnLayer; }
    Entity* GetNextOnLinetype() const { return m_pNextOnLinetype; }
    Entity* GetPrevOnLinetype() const { return m_pPrevOnLinetype; }
    Entity* GetNextSelected() const { return m_pNextSel; }
    Entity* GetPrevSelected() const { return m_pPrevSel; }

    void SetColor(uint32_t color);
    void SetLayer(Layer* layer);
    void SetLinetype(Linetype* linetype);
    void SetLinetypeScale(double scale);
    void SetLinetypeCentered(bool centred);
    void SetLocked(bool locked);
    void SetHidden(bool hidden);
    void SetHighlighted(bool highlighted);

    // True when a redraw listener repainted its whole view.
    bool Redraw(bool dropCaches);
    // The redraw after a change of geometry: the old extent, then the new one.
    bool Update();

    void Connect(int id, Tavlin::PropertyChangeListener* listener, int key);
    void Disconnect(int id, Tavlin::PropertyChangeListener* listener, int key);
    void Disconnect(Tavlin::PropertyChangeListener* listener);
    void DisconnectAll();
    bool HasListeners() const { return m_listeners.HasListeners(); }

protected:
    Entity();
    // Not selected, live or highlighted; in no block and no chain.
    Entity(const Entity& other);
    Entity& operator=(const Entity&) = delete;

    void BoundsChanged()
    {
        if (AreBoundsValid()) InvalidateBounds();
    }
    void LinkToLayer();
    void UnlinkFromLayer();
    void LinkToLinetype();
    void UnlinkFromLinetype();
    // A kind-0 record with the placement of the state.
    void AddPickInfo(util::PodVector<char>& picks, const TravState& state) const;

    Block* m_pOwner = nullptr;
    Entity* m_pNextSel = nullptr;
    Entity* m_pPrevSel = nullptr;
    Entity* m_pNextOnLayer = nullptr;
    Entity* m_pPrevOnLayer = nullptr;
    Entity* m_pNextOnLinetype = nullptr;
    Entity* m_pPrevOnLinetype = nullptr;
    mutable uint32_t m_nFlags = 0;
    mutable Tensa::AxisAlignedBox3f m_bounds;
    uint32_t m_crColor = ColorByLayer;
    Layer* m_pLayer = nullptr;
    Linetype* m_pLinetype = nullptr;
    double m_dLinetypeScale = 1.0;
    uint32_t m_nFlags2 = 0;
    Tavlin::PropertyChangeListenerList m_listeners;

private:
    // The entity's entry in its block's pick index.
    uint32_t m_nPickSlot = UINT32_MAX;

    friend class Block;
    friend class CDxfDraw;
    friend class PickIndex;
    friend class Layer;
    friend class Linetype;
};

// Walks an entity list, keeping to entities of a class (and the classes
// derived from it) and, when asked, to the selected ones.
class EntityIterator {
public:
    EntityIterator(const util::RefVector<Entity>& entities, const fw::CRuntimeClass* cls, bool selectedOnly);

    void First();
    void Next();
    bool IsDone() const;
    Entity* CurrentItem() const;

private:
    bool Passes(const Entity* entity) const;

    const util::RefVector<Entity>& m_entities;
    size_t m_nPosition = 0;
    const fw::CRuntimeClass* m_pClass;
    bool m_bSelectedOnly;
};

} // namespace Zeichna
