/*
 * Implements a drawing entity that places a block by insert point, normal, rotation, scales and a
 * grid of columns and rows. The insert point is kept in the object coordinate system given by the
 * normal, so grips, snaps and moves, which work in world coordinates, convert through the ArbAxis
 * matrix. Setters ignore unchanged values and report the rest to PropertyChanged, which drops
 * cached bounds when geometry is affected. SetLive ties the object to its layer, linetype and
 * block and releases them again. RemoveBlockCycles is separate: it drops references that make
 * blocks contain themselves.
 */
#include "zeichna/entities/BlockRef.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/Angle.h"
#include "platform/tensa/ArchiveTensa.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/DxfOutInsertObject.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(BlockRef, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

// Largest deviation per component at which a normal still counts as the z axis.
constexpr double kNormalTolerance = 1e-6;
// Scales smaller than this in magnitude are refused, because they would flatten the block to
// nothing.
constexpr double kMinScale = 1e-6;
constexpr double kWorldPointTolerance = 1e-8;

// These values are written to archives, so existing numbers must keep their meaning; a new
// property needs an unused number.
enum : uint8_t {
    TagEnd = 0,
    TagBlock = 1,
    TagInsertPoint = 2,
    TagNormal = 3,
    TagScaleX = 4,
    TagScaleY = 5,
    TagScaleZ = 6,
    TagRotation = 7,
    TagColumns = 8,
    TagRows = 9,
    TagRowSpacing = 10,
    TagColumnSpacing = 11,
    TagColorOverride = 12,
};

} // namespace

BlockRef::BlockRef() = default;

BlockRef::BlockRef(Block* block, const Tensa::Vector3d& insertPoint, const Tensa::Vector3d& normal, double rotation,
                   double scaleX, double scaleY, double scaleZ)
    : m_block(block), m_insertPoint(insertPoint), m_normal(normal), m_dRotation(rotation), m_dScaleX(scaleX),
      m_dScaleY(scaleY), m_dScaleZ(scaleZ)
{}

// The base link is built afresh instead of copied: the original's place in the block's list
// belongs to that object alone.
BlockRef::BlockRef(const BlockRef& other)
    : CDxfObject(other), BlockReferenceLink(), m_block(other.m_block), m_insertPoint(other.m_insertPoint),
      m_normal(other.m_normal), m_dRotation(other.m_dRotation), m_dScaleX(other.m_dScaleX), m_dScaleY(other.m_dScaleY),
      m_dScaleZ(other.m_dScaleZ), m_nColumns(other.m_nColumns), m_nRows(other.m_nRows),
      m_dColumnSpacing(other.m_dColumnSpacing), m_dRowSpacing(other.m_dRowSpacing),
      m_bColorOverride(other.m_bColorOverride)
{}

// A reference stops being live, and so leaves its block's list, before the
// block that holds it lets it go.
BlockRef::~BlockRef() = default;

// The old link must be undone before m_block changes, because UnlinkFromBlock finds the block
// through that member.
void BlockRef::ReplaceBlock(Block* block)
{
    if (block == m_block.get()) return;
    UnlinkFromBlock();
    m_block = block;
}

// Unlike ReplaceBlock this also refreshes the bounds. Serialize uses ReplaceBlock and refreshes
// them once at the end.
void BlockRef::SetBlock(Block* block)
{
    ReplaceBlock(block);
    BoundsChanged();
}

// False for (0, 0, 1), where object and world coordinates agree and callers skip the matrix. For
// (0, 0, -1) the z test gives 2, so a flipped entity does get converted.
bool BlockRef::HasNormal() const
{
    return std::fabs(m_normal.x) > kNormalTolerance || std::fabs(m_normal.y) > kNormalTolerance ||
           std::fabs(m_normal.z - 1.0) > kNormalTolerance;
}

Tensa::Matrix3d BlockRef::NormalMatrix() const
{
    Tensa::Matrix3d m;
    if (HasNormal()) m.ArbAxis(m_normal);
    return m;
}

Tensa::Vector3d BlockRef::ObjectToWorld(const Tensa::Vector3d& point) const
{
    if (!HasNormal()) return point;
    return NormalMatrix() * point;
}

Tensa::Vector3d BlockRef::WorldToObject(const Tensa::Vector3d& point) const
{
    if (!HasNormal()) return point;
    // The transpose of a rotation matrix is its inverse, so this undoes ObjectToWorld without
    // inverting anything.
    return NormalMatrix().TransposeTimes(point);
}

void BlockRef::SetInsertPoint(const Tensa::Vector3d& point)
{
    if (point == m_insertPoint) return;
    m_insertPoint = point;
    PropertyChanged(PropInsertPoint, 0);
}

void BlockRef::SetWorldInsertPoint(const Tensa::Vector3d& point)
{
    // The conversion can leave rounding noise, so differences up to the tolerance in all three
    // coordinates count as no change. SetInsertPoint takes its value unconverted and can compare
    // exactly.
    const Tensa::Vector3d p = WorldToObject(point);
    if (std::fabs(p.x - m_insertPoint.x) <= kWorldPointTolerance &&
        std::fabs(p.y - m_insertPoint.y) <= kWorldPointTolerance &&
        std::fabs(p.z - m_insertPoint.z) <= kWorldPointTolerance)
        return;
    m_insertPoint = p;
    PropertyChanged(PropInsertPoint, 0);
}

namespace {

bool ChangeScale(double& stored, double scale)
{
    if (scale == stored || std::fabs(scale) < kMinScale) return false;
    stored = scale;
    return true;
}

} // namespace

void BlockRef::SetScaleX(double scale)
{
    if (ChangeScale(m_dScaleX, scale)) PropertyChanged(PropScaleX, 0);
}

void BlockRef::SetScaleY(double scale)
{
    if (ChangeScale(m_dScaleY, scale)) PropertyChanged(PropScaleY, 0);
}

void BlockRef::SetScaleZ(double scale)
{
    if (ChangeScale(m_dScaleZ, scale)) PropertyChanged(PropScaleZ, 0);
}

void BlockRef::SetRotation(double angle)
{
    // The adjusted angle is compared, so an input that AdjustAngle maps to the stored angle
    // reports nothing.
    const double a = Tensa::AdjustAngle(angle);
    if (a == m_dRotation) return;
    m_dRotation = a;
    PropertyChanged(PropRotation, 0);
}

void BlockRef::SetColumnCount(int32_t count)
{
    if (count == m_nColumns) return;
    m_nColumns = count;
    PropertyChanged(PropColumnCount, 0);
}

void BlockRef::SetRowCount(int32_t count)
{
    if (count == m_nRows) return;
    m_nRows = count;
    PropertyChanged(PropRowCount, 0);
}

void BlockRef::SetColumnSpacing(double spacing)
{
    if (spacing == m_dColumnSpacing) return;
    m_dColumnSpacing = spacing;
    PropertyChanged(PropColumnSpacing, 0);
}

void BlockRef::SetRowSpacing(double spacing)
{
    if (spacing == m_dRowSpacing) return;
    m_dRowSpacing = spacing;
    PropertyChanged(PropRowSpacing, 0);
}

void BlockRef::SetFlag(bool on)
{
    const uint8_t value = on ? 1 : 0;
    if (value == m_bColorOverride) return;
    m_bColorOverride = value;
    PropertyChanged(PropColorOverride, 0);
}

void BlockRef::PropertyChanged(int id, uint64_t index)
{
    // The range test depends on the order of the property ids: a new property that affects the
    // extent must lie between PropInsertPoint and PropColumnSpacing or be tested separately. The
    // colour override has no influence on the bounds.
    if (((id >= PropInsertPoint && id <= PropColumnSpacing) || id == PropPlacement) && AreBoundsValid())
        InvalidateBounds();
    CDxfObject::PropertyChanged(id, index);
}

// Tells whether the block is shown by this reference, directly or through nested references. If
// this shows A and A holds a reference to B, the answer is true for both A and B. A null block on
// either side gives false.
bool BlockRef::ReferencesBlock(const Block* block) const
{
    if (!m_block || !block) return false;
    // Each block is looked into once, so a damaged structure with a cycle
    // still gives an answer.
    std::unordered_set<const Block*> visited;
    std::vector<const Block*> pending{m_block.get()};
    while (!pending.empty()) {
        const Block* current = pending.back();
        pending.pop_back();
        if (current == block) return true;
        if (!visited.insert(current).second) continue;
        for (const auto& entity : current->GetEntities()) {
            if (!entity->IsKindOf(BlockRef::GetThisClass())) continue;
            if (const Block* inner = static_cast<const BlockRef*>(entity.get())->GetBlock()) pending.push_back(inner);
        }
    }
    return false;
}

// m_bLinked keeps the list entry and the block's reference count in step: a second call adds
// nothing, and UnlinkFromBlock takes back exactly one of each.
void BlockRef::LinkToBlock()
{
    if (!m_block || m_bLinked) return;
    m_block->LinkReference(this);
    m_block->AddReference();
    m_bLinked = true;
}

void BlockRef::UnlinkFromBlock()
{
    if (!m_block || !m_bLinked) return;
    m_block->RemoveReference();
    m_block->UnlinkReference(this);
    m_bLinked = false;
}

// Calls that do not change the state return early, so links are not made twice. Going dead
// releases block, linetype and layer in the reverse order of linking.
void BlockRef::SetLive(bool live)
{
    if (live == IsLive()) return;
    if (live) {
        m_nFlags |= FlagLive;
        if (m_pLayer) LinkToLayer();
        if (m_pLinetype) LinkToLinetype();
        LinkToBlock();
    } else {
        m_nFlags &= ~static_cast<uint32_t>(FlagLive);
        UnlinkFromBlock();
        UnlinkFromLinetype();
        UnlinkFromLayer();
    }
}

// Offers one grip, the insert point in world coordinates, and returns the number added.
size_t BlockRef::GetGrips(util::PodVector<Grip>& grips)
{
    Grip grip;
    if (HasNormal()) {
        Tensa::Matrix3f m;
        m.ArbAxis(Tensa::Vector3f(m_normal));
        grip.position = m * Tensa::Vector3f(m_insertPoint);
    } else {
        grip.position = Tensa::Vector3f(m_insertPoint);
    }
    grip.index = 0;
    grip.entity = this;
    grips.PushBack(grip);
    return 1;
}

void BlockRef::MoveGrip(int, const Tensa::Vector3f&, const Tensa::Vector3f& moved, const fRect&, uint16_t)
{
    // The moved position is in world coordinates. The grip index is ignored, as there is only one
    // grip.
    m_insertPoint = WorldToObject(Tensa::Vector3d(moved));
    PropertyChanged(PropInsertPoint, 0);
}

void BlockRef::GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const
{
    if (mode != SnapInsertion) return;
    Tensa::Vector3f p(m_insertPoint);
    if (HasNormal()) {
        Tensa::Matrix3f m;
        m.ArbAxis(Tensa::Vector3f(m_normal));
        p = m * p;
    }
    points.PushBack(p);
}

// The offset is a direction in world coordinates and must be turned into the object system before
// it is added. With normal (0, 0, -1), an offset of (0, 0, 5) becomes a step of -5 along the
// object's z axis.
void BlockRef::Translate(const Tensa::Vector3f& offset)
{
    Tensa::Vector3f d = offset;
    if (HasNormal()) {
        Tensa::Matrix3f m;
        m.ArbAxis(Tensa::Vector3f(m_normal));
        d = m.TransposeTimes(d);
    }
    m_insertPoint += Tensa::Vector3d(d);
    PropertyChanged(PropInsertPoint, 0);
}

dxfout::EntityObject* BlockRef::DxfOut() const
{
    // The nothrow form returns null when memory runs out, so callers must allow for a null result.
    return new (std::nothrow) dxfout::InsertObject(*this);
}

// Writes tagged values and leaves out those at their default. A reference with 3 columns and
// otherwise default values stores block, insert point, TagColumns with 3, and TagEnd. Reading
// leaves members without a tag as they are, so it relies on an object that still has its defaults.
void BlockRef::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << TagBlock;
        ar.WriteObject(m_block.get());
        ar << TagInsertPoint;
        fw::operator<<(ar, m_insertPoint);
        if (m_normal != Tensa::Vector3d::UNIT_Z) {
            ar << TagNormal;
            fw::operator<<(ar, m_normal);
        }
        if (m_dScaleX != 1.0) ar << TagScaleX << m_dScaleX;
        if (m_dScaleY != 1.0) ar << TagScaleY << m_dScaleY;
        if (m_dScaleZ != 1.0) ar << TagScaleZ << m_dScaleZ;
        if (m_dRotation != 0.0) ar << TagRotation << m_dRotation;
        if (m_nColumns != 1) ar << TagColumns << m_nColumns;
        if (m_nRows != 1) ar << TagRows << m_nRows;
        if (m_dRowSpacing != 0.0) ar << TagRowSpacing << m_dRowSpacing;
        if (m_dColumnSpacing != 0.0) ar << TagColumnSpacing << m_dColumnSpacing;
        // This tag carries no value; its presence alone means the flag is on.
        if (m_bColorOverride) ar << TagColorOverride;
        ar << TagEnd;
        return;
    }
    // Tags are accepted in any order until TagEnd. An unknown tag has to fail, because its length
    // is not stored and the reader could not find the next tag.
    for (;;) {
        uint8_t tag = TagEnd;
        ar >> tag;
        switch (tag) {
        case TagEnd: BoundsChanged(); return;
        case TagBlock: ReplaceBlock(ar.ReadObjectOf<Block>()); break;
        case TagInsertPoint: fw::operator>>(ar, m_insertPoint); break;
        case TagNormal: fw::operator>>(ar, m_normal); break;
        case TagScaleX: ar >> m_dScaleX; break;
        case TagScaleY: ar >> m_dScaleY; break;
        case TagScaleZ: ar >> m_dScaleZ; break;
        case TagRotation: ar >> m_dRotation; break;
        case TagColumns: ar >> m_nColumns; break;
        case TagRows: ar >> m_nRows; break;
        case TagRowSpacing: ar >> m_dRowSpacing; break;
        case TagColumnSpacing: ar >> m_dColumnSpacing; break;
        case TagColorOverride: m_bColorOverride = 1; break;
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

// Returns the number of references removed. If A refers to B and B refers to A, starting at A
// opens both; B's reference then meets the open A and is dropped, while A's reference to B stays,
// and the result is 1.
size_t RemoveBlockCycles(const SymbolTable& blocks)
{
    // Depth-first over the blocks and the blocks their references show; a
    // reference to a block still open on the path closes a cycle. Dropping
    // every such reference leaves no cycle.
    enum class State { Open, Done };
    std::unordered_map<const Block*, State> state;
    std::vector<std::pair<Block*, BlockRef*>> closing;
    struct Frame {
        Block* block;
        size_t next;
    };
    for (const auto& item : blocks.GetItems()) {
        auto* root = dynamic_cast<Block*>(item.get());
        // Blocks already reached from an earlier root are finished and need no second walk.
        if (!root || state.count(root)) continue;
        std::vector<Frame> path{{root, 0}};
        state[root] = State::Open;
        while (!path.empty()) {
            Frame& top = path.back();
            if (top.next == top.block->GetNumEntities()) {
                state[top.block] = State::Done;
                path.pop_back();
                continue;
            }
            // The index advances before a nested block is pushed, so the walk resumes at the next
            // entity. It must happen here, because push_back may move the frames and leave top
            // dangling.
            Entity* entity = top.block->GetEntity(top.next++);
            if (!entity->IsKindOf(BlockRef::GetThisClass())) continue;
            auto* ref = static_cast<BlockRef*>(entity);
            Block* inner = ref->GetBlock();
            if (!inner) continue;
            // A block that is already Done is merely shared, not part of a cycle through this
            // path, so several references to it are all kept.
            const auto found = state.find(inner);
            if (found == state.end()) {
                state[inner] = State::Open;
                path.push_back({inner, 0});
            } else if (found->second == State::Open) {
                closing.emplace_back(top.block, ref);
            }
        }
    }
    // Removal waits until the walk is over; dropping an entity earlier would shift the indices
    // held in the open frames.
    for (const auto& [block, ref] : closing) block->RemoveEntity(ref);
    return closing.size();
}

} // namespace Zeichna
