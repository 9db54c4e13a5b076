/*
 * Copies entity values into proxy objects, shows them in property grid items, and takes edits
 * back. The constructors read the entity, GetValue fills an item, SetValue stores an edited one,
 * and Apply writes what was held back. Each class handles its own item ids and passes the others
 * to its base, ending at TempObj. Item data picks the coordinate or colour an id refers to.
 * Lengths are scaled by the library's length factor and angles are turned from radians to degrees
 * on the way out, then back again on the way in.
 */
#include "zeichna/propui/MeshProxies.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DXMeshObject.h"
#include "zeichna/entities/DxfPolyline.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>

namespace Zeichna {

namespace {

constexpr double kPi = 3.141592653589793;
using Tensa::kRadToDeg;

// Shown lengths are stored lengths times this factor, and typed ones are divided by it. Both
// directions must use it, or a value would change by merely being shown and stored again.
double LengthFactor()
{
    return g_LibSettings.GetLengthFactor();
}

// Item data serves as the coordinate index: 0 is x, 1 is y and any other value is z, so no index
// is refused.
float& Component(Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
float Component(const Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
double& Component(Tensa::Vector3d& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
double Component(const Tensa::Vector3d& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}

// The tolerance is absolute and inclusive. A NaN on either side compares as not near.
bool Near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

} // namespace

// A closed mesh stores its first point again at the end, so 5 stored points give 4 vertices. The
// test for n > 0 keeps a closed mesh without points at 0 instead of -1.
int32_t MeshVertexCount(const DxfPolyline& mesh)
{
    const int32_t n = int32_t(mesh.GetPoints().Size());
    return mesh.IsClosed() && n > 0 ? n - 1 : n;
}

// --- both mesh forms ---

PropertiesDlgModel::TempPMeshBase::TempPMeshBase(DxfPolyline* mesh) : TempObj(mesh)
{
    // The vertices are copied so that edits stay in the proxy until Apply. The count leaves out
    // the closing point, and so does the copy.
    m_nCount = MeshVertexCount(*mesh);
    for (int32_t i = 0; i < m_nCount; ++i) m_vertices.push_back(mesh->GetPoint(size_t(i)));
}

// The cast holds because the constructor accepts nothing but a DxfPolyline.
DxfPolyline* PropertiesDlgModel::TempPMeshBase::Mesh() const
{
    return static_cast<DxfPolyline*>(m_pEntity);
}

void PropertiesDlgModel::TempPMeshBase::AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const
{
    // A mesh without vertices adds no marker. The cast to size_t turns a negative index into a
    // huge one, so this single comparison covers both ends.
    if (size_t(m_nCurrent) < m_vertices.size()) points.push_back(m_vertices[size_t(m_nCurrent)]);
}

// Decides whether two selected objects show the same value for an item. Polygon and polyface
// proxies share this base, so they can be compared with each other here; any other kind has only
// the TempObj values in common.
bool PropertiesDlgModel::TempPMeshBase::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    const int32_t kind = other.GetProxyKind();
    if (kind != PropKindPolygonMesh && kind != PropKindPolyfaceMesh) return TempObj::IsEqual(other, id, data);
    const auto& mesh = static_cast<const TempPMeshBase&>(other);
    switch (id) {
    case CDxfLine::PropVertices: {
        // Each proxy is compared at its own current vertex, and the two indices may differ. If
        // either has no such vertex, there is no common value.
        if (size_t(m_nCurrent) >= m_vertices.size() || size_t(mesh.m_nCurrent) >= mesh.m_vertices.size()) return false;
        return Component(m_vertices[size_t(m_nCurrent)], data) ==
               Component(mesh.m_vertices[size_t(mesh.m_nCurrent)], data);
    }
    case 3109: return Mesh()->IsReverseNormals() == mesh.Mesh()->IsReverseNormals();
    case 3111: return Mesh()->IsTwoSidedLighting() == mesh.Mesh()->IsTwoSidedLighting();
    case 3110: return Mesh()->GetCreaseAngle() == mesh.Mesh()->GetCreaseAngle();
    // The index only says which vertex is on show, so it counts as equal even when the proxies
    // stand on different vertices.
    case kVertexIndexItem: return true;
    default: return TempObj::IsEqual(other, id, data);
    }
}

// Vertices come from the proxy's copy, while the normals, lighting and crease settings are read
// from the mesh itself. With no current vertex the coordinate item is left as it was.
void PropertiesDlgModel::TempPMeshBase::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    switch (item.GetID()) {
    case CDxfLine::PropVertices:
        if (size_t(m_nCurrent) < m_vertices.size())
            item.SetDouble(double(Component(m_vertices[size_t(m_nCurrent)], item.GetItemData())) * LengthFactor());
        break;
    case 3109: item.SetBool(Mesh()->IsReverseNormals()); break;
    case 3111: item.SetBool(Mesh()->IsTwoSidedLighting()); break;
    case 3110: item.SetDouble(Mesh()->GetCreaseAngle() * kRadToDeg); break;
    case kVertexIndexItem: item.SetIndex(m_nCurrent); break;
    default: TempObj::GetValue(item, draw);
    }
}

// A coordinate goes into the copy and reaches the mesh in Apply; the two flags and the crease
// angle change the mesh at once. Coordinates are narrowed to float because the vertices are stored
// that way.
void PropertiesDlgModel::TempPMeshBase::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    switch (item.GetID()) {
    case CDxfLine::PropVertices:
        if (size_t(m_nCurrent) < m_vertices.size())
            Component(m_vertices[size_t(m_nCurrent)], item.GetItemData()) = float(item.GetDouble() / LengthFactor());
        break;
    case 3109: Mesh()->SetReverseNormals(item.GetBool()); break;
    case 3111: Mesh()->SetTwoSidedLighting(item.GetBool()); break;
    case 3110: Mesh()->SetCreaseAngle(item.GetDouble() / kRadToDeg); break;
    // OnValueChanged has already moved the index, so there is nothing to store here.
    case kVertexIndexItem: break;
    default: TempObj::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempPMeshBase::Validate(PropGridItem& item) const
{
    // The limits are in radians, 0 to pi, as the mesh keeps the angle. The item holds degrees,
    // which is why the conversion factor goes along.
    if (item.GetID() == 3110) return CheckDoubleRange(item, Tensa::kRadToDeg, 0.0, kPi);
    return TempObj::Validate(item);
}

int PropertiesDlgModel::TempPMeshBase::OnValueChanged(PropGridItem& item)
{
    if (item.GetID() == kVertexIndexItem) {
        // With 4 vertices an index of 9 becomes 3. The inner max keeps the upper bound at 0 for an
        // empty mesh, since std::clamp needs a lower bound that is not above the upper one.
        m_nCurrent = std::clamp(item.GetIndex(), 0, std::max(m_nCount - 1, 0));
        // A result of 1 asks for the values to be shown again, so the coordinate items follow the
        // newly chosen vertex.
        return 1;
    }
    return TempObj::OnValueChanged(item);
}

void PropertiesDlgModel::TempPMeshBase::Apply()
{
    DxfPolyline* mesh = Mesh();
    // Only vertices the mesh still has.
    for (size_t i = 0; i < m_vertices.size() && i < mesh->GetPoints().Size(); ++i) mesh->SetPoint(i, m_vertices[i]);
    TempObj::Apply();
}

// --- polygon meshes ---

PropertiesDlgModel::TempPolygonMesh::TempPolygonMesh(DxfPolyline* mesh) : TempPMeshBase(mesh)
{
    // The two closing flags are edited in the proxy and written by Apply. The M and N counts are
    // copied for display and comparison only.
    m_bClosedM = mesh->IsClosedM();
    m_bClosedN = mesh->IsClosedN();
    m_nM = mesh->GetVertexCountM();
    m_nN = mesh->GetVertexCountN();
}

bool PropertiesDlgModel::TempPolygonMesh::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    // A polyface mesh has none of the items below, so the comparison falls back to what both mesh
    // forms share.
    if (other.GetProxyKind() != PropKindPolygonMesh) return TempPMeshBase::IsEqual(other, id, data);
    const auto& mesh = static_cast<const TempPolygonMesh&>(other);
    switch (id) {
    case 3101: return m_bClosedM == mesh.m_bClosedM;
    case 3102: return m_bClosedN == mesh.m_bClosedN;
    case 3103: return m_nM == mesh.m_nM;
    case 3104: return m_nN == mesh.m_nN;
    default: return TempPMeshBase::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempPolygonMesh::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    switch (item.GetID()) {
    case 3101: item.SetBool(m_bClosedM); break;
    case 3102: item.SetBool(m_bClosedN); break;
    case 3103: item.SetIndex(m_nM); break;
    case 3104: item.SetIndex(m_nN); break;
    default: TempPMeshBase::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempPolygonMesh::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    switch (item.GetID()) {
    case 3101: m_bClosedM = item.GetBool(); break;
    case 3102: m_bClosedN = item.GetBool(); break;
    // The grid's dimensions are fixed here; edits to them are dropped before the base class can
    // see them.
    case 3103:
    case 3104: break;
    default: TempPMeshBase::SetValue(item, draw);
    }
}

void PropertiesDlgModel::TempPolygonMesh::Apply()
{
    // The base writes the vertices first, so they go in before this method changes the closing
    // flags.
    TempPMeshBase::Apply();
    Mesh()->SetClosedM(m_bClosedM);
    Mesh()->SetClosedN(m_bClosedN);
}

// --- polyface meshes ---

PropertiesDlgModel::TempPolyfaceMesh::TempPolyfaceMesh(DxfPolyline* mesh) : TempPMeshBase(mesh)
{
    // Counted once when the proxy is made; GetValue and IsEqual use this number and do not ask the
    // mesh again.
    m_nFaces = int32_t(mesh->GetNumFaces());
}

bool PropertiesDlgModel::TempPolyfaceMesh::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    if (other.GetProxyKind() != PropKindPolyfaceMesh) return TempPMeshBase::IsEqual(other, id, data);
    const auto& mesh = static_cast<const TempPolyfaceMesh&>(other);
    switch (id) {
    case 3105: return m_nCount == mesh.m_nCount;
    case 3106: return m_nFaces == mesh.m_nFaces;
    default: return TempPMeshBase::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempPolyfaceMesh::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    switch (item.GetID()) {
    case 3105: item.SetIndex(m_nCount); break;
    case 3106: item.SetIndex(m_nFaces); break;
    default: TempPMeshBase::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempPolyfaceMesh::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    // Vertex and face counts are results of the mesh's data, not settings, so edits to them stop
    // here.
    if (item.GetID() == 3105 || item.GetID() == 3106) return;
    TempPMeshBase::SetValue(item, draw);
}

// --- block references ---

PropertiesDlgModel::TempBlockRef::TempBlockRef(BlockRef* ref) : TempObj(ref)
{
    // Only the insertion point is held in the proxy. The other properties handled by this class
    // are read from and written to the reference directly.
    m_base = ref->GetBasePoint();
}

BlockRef* PropertiesDlgModel::TempBlockRef::Ref() const
{
    return static_cast<BlockRef*>(m_pEntity);
}

// The insertion point and rotation are compared with a tolerance of 1e-5, while scales, counts and
// spacings must match exactly. Rotation is compared in radians, before any conversion for display.
bool PropertiesDlgModel::TempBlockRef::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    if (other.GetProxyKind() != PropKindBlockRef) return TempObj::IsEqual(other, id, data);
    const auto& ref = static_cast<const TempBlockRef&>(other);
    const BlockRef* a = Ref();
    const BlockRef* b = ref.Ref();
    switch (id) {
    // Blocks are compared by identity: two different block objects are unequal even if their names
    // match.
    case 1200: return a->GetBlock() == b->GetBlock();
    case BlockRef::PropInsertPoint: return Near(Component(m_base, data), Component(ref.m_base, data), 1e-5);
    case BlockRef::PropScaleX: return a->GetScaleX() == b->GetScaleX();
    case BlockRef::PropScaleY: return a->GetScaleY() == b->GetScaleY();
    case BlockRef::PropScaleZ: return a->GetScaleZ() == b->GetScaleZ();
    case BlockRef::PropRotation: return Near(a->GetRotation(), b->GetRotation(), 1e-5);
    case BlockRef::PropRowCount: return a->GetRowCount() == b->GetRowCount();
    case BlockRef::PropColumnCount: return a->GetColumnCount() == b->GetColumnCount();
    case BlockRef::PropRowSpacing: return a->GetRowSpacing() == b->GetRowSpacing();
    case BlockRef::PropColumnSpacing: return a->GetColumnSpacing() == b->GetColumnSpacing();
    case BlockRef::PropColorOverride: return a->GetFlag() == b->GetFlag();
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempBlockRef::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const BlockRef* ref = Ref();
    const double factor = LengthFactor();
    switch (item.GetID()) {
    // A reference without a block shows an empty name.
    case 1200: item.SetText(ref->GetBlock() ? ref->GetBlock()->GetName() : std::wstring()); break;
    case BlockRef::PropInsertPoint: item.SetDouble(Component(m_base, item.GetItemData()) * factor); break;
    case BlockRef::PropScaleX: item.SetDouble(ref->GetScaleX()); break;
    case BlockRef::PropScaleY: item.SetDouble(ref->GetScaleY()); break;
    case BlockRef::PropScaleZ: item.SetDouble(ref->GetScaleZ()); break;
    case BlockRef::PropRotation: item.SetDouble(ref->GetRotation() * kRadToDeg); break;
    case BlockRef::PropRowCount: item.SetIndex(ref->GetRowCount()); break;
    case BlockRef::PropColumnCount: item.SetIndex(ref->GetColumnCount()); break;
    case BlockRef::PropRowSpacing: item.SetDouble(ref->GetRowSpacing() * factor); break;
    case BlockRef::PropColumnSpacing: item.SetDouble(ref->GetColumnSpacing() * factor); break;
    case BlockRef::PropColorOverride: item.SetBool(ref->GetFlag()); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempBlockRef::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    BlockRef* ref = Ref();
    const double factor = LengthFactor();
    switch (item.GetID()) {
    // The block's name is for display; editing it does not switch the reference to another block.
    case 1200: break;
    case BlockRef::PropInsertPoint:
        Component(m_base, item.GetItemData()) = double(float(item.GetDouble() / factor));
        break;
    case BlockRef::PropScaleX: ref->SetScaleX(item.GetDouble()); break;
    case BlockRef::PropScaleY: ref->SetScaleY(item.GetDouble()); break;
    case BlockRef::PropScaleZ: ref->SetScaleZ(item.GetDouble()); break;
    case BlockRef::PropRotation: ref->SetRotation(item.GetDouble() / kRadToDeg); break;
    case BlockRef::PropRowCount: ref->SetRowCount(item.GetIndex()); break;
    case BlockRef::PropColumnCount: ref->SetColumnCount(item.GetIndex()); break;
    case BlockRef::PropRowSpacing: ref->SetRowSpacing(item.GetDouble() / factor); break;
    case BlockRef::PropColumnSpacing: ref->SetColumnSpacing(item.GetDouble() / factor); break;
    case BlockRef::PropColorOverride: ref->SetFlag(item.GetBool()); break;
    default: TempObj::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempBlockRef::Validate(PropGridItem& item) const
{
    // An array has at least one row and one column, and the upper limit is 1000 in each direction.
    if (item.GetID() == BlockRef::PropRowCount || item.GetID() == BlockRef::PropColumnCount)
        return CheckIntRange(item, 1, 1000);
    return TempObj::Validate(item);
}

// Corrects an item right after it was edited. A result of 1 has the stored value shown again, and
// 0 leaves the item as it now stands.
int PropertiesDlgModel::TempBlockRef::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case BlockRef::PropScaleX:
    case BlockRef::PropScaleY:
    case BlockRef::PropScaleZ:
        // The reference ignores such a scale: show its own again.
        return std::fabs(item.GetDouble()) < 1e-6 ? 1 : 0;
    // AdjustAngle works in radians and the item in degrees, so the value is converted there and
    // back. The item itself receives the adjusted angle.
    case BlockRef::PropRotation: item.SetDouble(Tensa::AdjustAngle(item.GetDouble() / kRadToDeg) * kRadToDeg); return 0;
    default: return TempObj::OnValueChanged(item);
    }
}

// The point is set only if a coordinate moved by more than 1e-8, so applying other changes does
// not touch the placement. Update comes last so that it sees the new point and whatever
// TempObj::Apply wrote.
void PropertiesDlgModel::TempBlockRef::Apply()
{
    BlockRef* ref = Ref();
    const Tensa::Vector3d old = ref->GetBasePoint();
    if (std::fabs(old.x - m_base.x) > 1e-8 || std::fabs(old.y - m_base.y) > 1e-8 || std::fabs(old.z - m_base.z) > 1e-8)
        ref->SetWorldInsertPoint(m_base);
    TempObj::Apply();
    ref->Update();
}

// --- 3D models ---

PropertiesDlgModel::TempDXMeshObject::TempDXMeshObject(CDXMeshObject* model) : TempObj(model)
{
    // Scale, rotation and position are passed in this order here and in Apply; the two calls must
    // stay in step.
    model->GetSRT(m_scale, m_rotation, m_position);
    model->GetMeshColor(m_colors);
}

bool PropertiesDlgModel::TempDXMeshObject::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    if (other.GetProxyKind() != PropKindModel) return TempObj::IsEqual(other, id, data);
    const auto& model = static_cast<const TempDXMeshObject&>(other);
    switch (id) {
    case 2801: return Near(Component(m_position, data), Component(model.m_position, data), 1e-5);
    // The tolerance is in radians: 0.001 is about 0.06 degrees.
    case 2802: return Near(Component(m_rotation, data), Component(model.m_rotation, data), 0.001);
    case 2803: return Near(Component(m_scale, data), Component(model.m_scale, data), 1e-4);
    default:
        // Colours of two models are never reported as equal, because a colour item's data is a
        // slot number within one model's own tree and means nothing in another.
        if (id >= kModelColorsItem) return false;
        return TempObj::IsEqual(other, id, data);
    }
}

// Walks the colour tree depth first. nextId is passed by reference, so the numbering runs on
// through all levels and no two items of the tree get the same id.
void PropertiesDlgModel::TempDXMeshObject::AddColorItems(PropGridItem& parent, CDXMesh::ColorItem& node,
                                                         int& nextId) const
{
    for (CDXMesh::ColorItem& child : node.children) {
        PropGridItem* caption = parent.AddChild(PropGridKind::Plain, nextId++, child.name);
        caption->SetReadOnly(true);
        AddColorItems(*caption, child, nextId);
    }
    // A node with 100 or more colours gets three digits, #001 to #100, so that its captions have
    // equal width; a node with 12 runs from #01 to #12.
    const bool wide = node.colors.size() >= 100;
    for (size_t i = 0; i < node.colors.size(); ++i) {
        wchar_t caption[16];
        std::swprintf(caption, 16, wide ? L"#%03zu" : L"#%02zu", i + 1);
        // The item's data is the slot count before the push below, which is exactly the index its
        // own slot is about to take. Swapping the two steps would bind each item to the slot after
        // its own.
        parent.AddChild(PropGridKind::Color, nextId++, caption, m_colorSlots.size());
        m_colorSlots.push_back(&node.colors[i]);
    }
}

void PropertiesDlgModel::TempDXMeshObject::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case 2801: item.SetDouble(double(Component(m_position, c)) * LengthFactor()); break;
    case 2802: item.SetDouble(Component(m_rotation, c) * kRadToDeg); break;
    case 2803: item.SetDouble(double(Component(m_scale, c))); break;
    case kModelColorsItem:
        // Existing children mean that the tree and its slots are already in place, and rebuilding
        // would add every item twice.
        if (item.Children().empty()) {
            // The tree is built once; its items then fill one by one.
            m_colorSlots.clear();
            // Tree ids start just above the parent's, so a test for an id greater than
            // kModelColorsItem recognises them in the other methods.
            int next = kModelColorsItem + 1;
            // The slots must be writable because SetValue stores colours through them. They point
            // into m_colors, so its colour lists must not be resized or replaced while the slots
            // are in use.
            AddColorItems(item, const_cast<CDXMesh::ColorItem&>(m_colors), next);
            // Freshly shown colours are not changes.
            std::function<void(PropGridItem&)> fill = [&](PropGridItem& node) {
                // Children have ids above kModelColorsItem, so this call takes the default branch
                // and cannot start building the tree again.
                GetValue(node, draw);
                node.MarkUnchanged();
                for (const auto& child : node.Children()) fill(*child);
            };
            for (const auto& child : item.Children()) fill(*child);
        }
        break;
    default:
        if (item.GetID() > kModelColorsItem) {
            // Captions are plain items without a slot, so the kind is tested before the data is
            // used as an index.
            if (item.GetKind() == PropGridKind::Color && c < m_colorSlots.size()) item.SetColor(*m_colorSlots[c]);
            break;
        }
        TempObj::GetValue(item, draw);
    }
}

// Edits stay in the proxy: placement in its own members, colours in m_colors through the slots.
// The model receives them in Apply.
void PropertiesDlgModel::TempDXMeshObject::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case 2801: Component(m_position, c) = float(item.GetDouble() / LengthFactor()); break;
    case 2802: Component(m_rotation, c) = item.GetDouble() / kRadToDeg; break;
    case 2803: Component(m_scale, c) = float(item.GetDouble()); break;
    case kModelColorsItem: break;
    default:
        if (item.GetID() > kModelColorsItem) {
            if (item.GetKind() == PropGridKind::Color && c < m_colorSlots.size()) *m_colorSlots[c] = item.GetColor();
            break;
        }
        TempObj::SetValue(item, draw);
    }
}

int PropertiesDlgModel::TempDXMeshObject::OnValueChanged(PropGridItem& item)
{
    // A colour item is bound to its place in the tree.
    if (item.GetID() > kModelColorsItem && item.GetKind() == PropGridKind::Color) {
        // The colour is stored as soon as it changes. Passing no drawing works because the colour
        // branch of SetValue does not use it.
        SetValue(item, nullptr);
        return 0;
    }
    return TempObj::OnValueChanged(item);
}

// Writes the whole placement and the whole colour tree, whether or not they were edited.
void PropertiesDlgModel::TempDXMeshObject::Apply()
{
    auto* model = static_cast<CDXMeshObject*>(m_pEntity);
    model->SetSRT(m_scale, m_rotation, m_position);
    model->SetMeshColor(m_colors);
    TempObj::Apply();
}

} // namespace Zeichna
