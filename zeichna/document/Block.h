#pragma once
// A named, ordered list of entities with an origin. The drawing's first block
// holds its own entities; the others are inserted by block references. The
// block owns its entities, keeps them live, keeps their common bounds, tells
// its redraw listeners what to repaint, and walks its entities to draw and
// pick them.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/document/Symbol.h"
#include "zeichna/entities/Entity.h"
#include "platform/util/RefVector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace util {
class CopyOp;
}

namespace Zeichna {

class DrawContext;
class PickIndex;
class TravContext;
struct TravState;

class RedrawListener {
public:
    // Repaints at least the world-space box; true when the whole view was
    // repainted. The flag asks to drop cached selection and grip data.
    virtual bool RedrawNotify(const Tensa::AxisAlignedBox3f* box, bool dropCaches) = 0;

protected:
    ~RedrawListener() = default;
};

// The side of a block reference the block sees: a live reference links
// itself into its block's chain and holds a usage reference to the block.
class BlockReferenceLink {
public:
    // Repaints a box given in the block's coordinates, as seen in the block
    // that holds the reference; true when a whole view was repainted.
    virtual bool RedrawArea(const Tensa::AxisAlignedBox3f& box, const Tensa::AffineTransformation3d* transform,
                            bool dropCaches) = 0;
    virtual bool AreReferenceBoundsValid() const = 0;
    virtual void InvalidateReferenceBounds() = 0;

    BlockReferenceLink* GetNextReference() const { return m_pNextRef; }

protected:
    ~BlockReferenceLink() = default;

private:
    friend class Block;
    BlockReferenceLink* m_pNextRef = nullptr;
    BlockReferenceLink* m_pPrevRef = nullptr;
};

class Block : public Symbol {
    FW_DECLARE_SERIAL(Block)

public:
    Block();
    explicit Block(const std::wstring& name);
    // Name, flags, origin and a deep copy of every entity, in order; the
    // copies are not made live.
    Block(const Block& other, const util::CopyOp& copyOp);
    util::RefBase* Clone(const util::CopyOp& copyOp) const override;

    const util::RefVector<Entity>& GetEntities() const { return m_entities; }
    uint64_t GetNumEntities() const { return m_entities.Size(); }
    bool IsEmpty() const { return m_entities.Empty(); }
    Entity* GetEntity(size_t index) const { return m_entities[index].get(); }
    Entity* GetLastEntity() const { return m_entities[m_entities.Size() - 1].get(); }
    int64_t GetEntityIndex(const Entity* entity) const;

    void AddEntity(Entity* entity) { InsertEntity(m_entities.Size(), entity); }
    // Room for that many entities in all: a file read of a million adds them
    // without moving the list again and again.
    void ReserveEntities(size_t count) { m_entities.Reserve(count); }
    void InsertEntity(size_t index, Entity* entity);
    void ReplaceEntity(size_t index, Entity* entity);
    void RemoveEntity(size_t index);
    void RemoveEntity(Entity* entity);
    void RemoveLastEntity();
    void RemoveAllEntities();
    // The owner marked the entities to remove dead and counted the others.
    void RemoveDeadEntities(size_t keep);
    void MoveSelectedToBack();
    void MoveSelectedToFront();

    const Tensa::Vector3d& GetOrigin() const { return m_origin; }
    void SetOrigin(const Tensa::Vector3d& origin);

    const Tensa::AxisAlignedBox3f& GetBounds();
    bool AreBoundsValid() const { return (m_nBoundsFlags & 1u) != 0; }
    void BoundsChanged()
    {
        if (AreBoundsValid()) InvalidateBounds();
    }

    bool Redraw(const Tensa::AxisAlignedBox3f& box, const Tensa::AffineTransformation3d* transform, bool dropCaches);
    bool Redraw(bool dropCaches);
    bool Update();

    void AddRedrawListener(RedrawListener* listener);
    void RemoveRedrawListener(RedrawListener* listener);

    BlockReferenceLink* GetFirstReference() const { return m_pFirstRef; }
    // Called by a reference as it becomes live and as it stops being live.
    void LinkReference(BlockReferenceLink* reference);
    void UnlinkReference(BlockReferenceLink* reference);

    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state, bool force);
    void Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state, bool force);
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state);
    // As Pick, trying only the entities the pick index gives for the
    // device's clip rectangle when it can answer; the same hits, in the same
    // order. Marks kept (PickKeepMarks) and nested blocks walk every entity.
    bool PickNear(DrawContext& dc, const TravContext& ctx, const TravState& state);
    // Appends the entities a pick through the device's clip rectangle can
    // hit, in drawing order; false when the view cannot be searched and
    // every entity is to be tried.
    bool FindPickCandidates(DrawContext& dc, std::vector<Entity*>& out);
    // An entity of the block reports that its pick extent may have changed.
    void PickExtentChanged(Entity& entity);

    void SetFileName(const std::wstring& name) { m_strFileName = name; }
    void SetFileName(const wchar_t* name) { m_strFileName = name ? name : L""; }
    const std::wstring& GetFileName() const { return m_strFileName; }

    void Serialize(fw::CArchive& ar) override;

protected:
    ~Block() override;

private:
    friend class Entity;
    friend struct DxfDrawPickTestAccess;

    void InvalidateBounds();
    void UpdateBounds();
    void ReportEntities(Entity* newEntity, Entity* oldEntity);
    // The part of Draw2D and Draw3D they share.
    void DrawEntities(DrawContext& dc, const TravContext& ctx, const TravState& state, bool force, bool plan);
    // The part of Pick and PickNear they share.
    bool PickIn(DrawContext& dc, const TravContext& ctx, const TravState& state, bool indexed);
    // Before a plan's paint draws the entities: what they queue is made
    // ready at once, when the view's scale or turn, the list or the way of
    // measuring changed since the last time.
    void PrepareDraw2D(DrawContext& dc, const TravContext& ctx, const TravState& state, uint32_t clip);

    // Walks of this block in progress. A drawing file can describe a block
    // that holds a reference to itself; a walk that comes back to a block it
    // is inside stops there instead of recursing without end.
    enum Walk : uint8_t { WalkDraw = 1, WalkPick = 2, WalkRedraw = 4, WalkInvalidate = 8, WalkBounds = 16 };
    class WalkGuard {
    public:
        WalkGuard(Block& block, Walk walk) : m_block(block), m_walk(walk), m_entered((block.m_nWalks & walk) == 0)
        {
            m_block.m_nWalks |= m_walk;
        }
        ~WalkGuard()
        {
            if (m_entered) m_block.m_nWalks &= static_cast<uint8_t>(~m_walk);
        }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;
        // False when the block was already being walked this way.
        bool Entered() const { return m_entered; }

    private:
        Block& m_block;
        Walk m_walk;
        bool m_entered;
    };

    BlockReferenceLink* m_pFirstRef = nullptr;
    uint8_t m_nWalks = 0;
    uint32_t m_nBoundsFlags = 0;
    Tensa::AxisAlignedBox3f m_bounds;
    std::vector<RedrawListener*> m_listeners;
    std::wstring m_strFileName;
    Tensa::Vector3d m_origin;
    util::RefVector<Entity> m_entities;
    // Built by the plan's first paint or the first pick that can use it;
    // dropped when the order of the entities changes.
    std::unique_ptr<PickIndex> m_pPickIndex;
    // The view PrepareDraw2D last made the entities ready for.
    struct PreparedView {
        float turn[4] = {};
        uint64_t generation = 0;
        bool operator==(const PreparedView&) const = default;
    };
    PreparedView m_preparedView;
};

} // namespace Zeichna
