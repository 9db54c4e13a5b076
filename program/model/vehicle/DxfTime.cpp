/*
 * Keeps the drawings that give a vehicle its looks over time, along with its outline, bitmaps and
 * 3D model. CDxfTime is a handle to reference-counted Data: copying a handle shares the data, and
 * the editing calls go through Own, which first makes a private copy if another handle holds it
 * too. Lookups by time rely on the drawings being in ascending order of start time, which the
 * methods of Data maintain. Scene nodes are built from a drawing when first asked for, cached
 * beside it and dropped when its block reports a change.
 */
#include "program/model/vehicle/DxfTime.h"

#include "program/model/vehicle/DxfTimeData.h"

#include "program/scene/Entity.h"
#include "program/scene/Mesh.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/CarMeshes.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/Symbol.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr double kFirstStart = -999.0; // [s] the first drawing is shown from the start
constexpr double kNextStartStep = 0.1; // [s]

// Shared by all vehicles; while it is null, LoadOutlineDrawing reads no file.
OutlineDrawingReader g_outlineReader = nullptr;

} // namespace

void SetOutlineDrawingReader(OutlineDrawingReader reader)
{
    g_outlineReader = reader;
}

// ---- One drawing

CDxfTime::DxfCar::~DxfCar()
{
    // The body runs before m_Drawing is destroyed, so the block is still there to take this
    // listener off its list.
    m_Drawing.GetMainBlock()->Disconnect(this);
}

dx::SceneNode* CDxfTime::DxfCar::BuildSceneNode(const CCar& car)
{
    // The node is kept even when no mesh could be made, so the attempt is not repeated until a
    // change of the block or DropSceneNodes clears it.
    if (m_pNode) return m_pNode.get();
    m_pNode = new dx::SceneNode;
    m_pMeshDrawing = nullptr;
    if (const util::ref_ptr<dx::Mesh> mesh = car.CreateMeshFromDxfDraw(m_Drawing, false)) {
        util::ref_ptr<dx::Entity> entity(new dx::Entity(mesh.get()));
        entity->SetRenderFlags(entity->GetRenderFlags() | dx::MovableObject::RENDER_NORMALISE_NORMALS);
        entity->SetRenderQueueGroup(kVehicleRenderGroup);
        m_pNode->AttachObject(entity.get());
        m_pNode->UpdateWorldBounds();
        // Two triangles a solid: a mesh with fewer left other entities out, which are drawn directly.
        if (mesh->GetFaceCount() < 2 * m_Drawing.GetNumEntities()) m_pMeshDrawing = &m_Drawing;
    }
    // The block reports a change only while its bounds are valid.
    m_Drawing.GetMainBlock()->GetBounds();
    m_Drawing.GetMainBlock()->Connect(Zeichna::BlockPropBounds, this, -1);
    return m_pNode.get();
}

// Only the cache is dropped here; the next GetSceneNodeAt builds the node again from the changed
// drawing.
void CDxfTime::DxfCar::PropertyChange(const Tavlin::PropertyChangeEvent&)
{
    m_pNode = nullptr;
    m_pMeshDrawing = nullptr;
}

// ---- The shared data

CDxfTime::DxfCar& CDxfTime::Data::AddDrawing()
{
    auto drawing = std::make_unique<DxfCar>();
    // New drawings start at -999, -998.9, -998.8 and so on, which keeps the order ascending until
    // real times are set.
    drawing->m_dStartTime = m_Drawings.empty() ? kFirstStart : m_Drawings.back()->m_dStartTime + kNextStartStep;
    DxfCar& added = *drawing;
    AppendDrawing(std::move(drawing));
    return added;
}

void CDxfTime::Data::AppendDrawing(std::unique_ptr<DxfCar> drawing)
{
    // A failing push leaves the drawing to its unique_ptr, which deletes it.
    m_Drawings.push_back(std::move(drawing));
}

void CDxfTime::Data::SetDrawingTime(int i, double t)
{
    if (i < 0 || i >= static_cast<int>(m_Drawings.size())) return;
    // The new time is held at or after the previous start, and later starts are pushed up to it.
    // With starts -999, 1 and 2, setting the second to 3 gives -999, 3, 3; setting the third to 0
    // gives it 1.
    if (i > 0) t = std::max(t, m_Drawings[size_t(i) - 1]->m_dStartTime);
    m_Drawings[size_t(i)]->m_dStartTime = t;
    for (size_t k = size_t(i) + 1; k < m_Drawings.size(); ++k)
        m_Drawings[k]->m_dStartTime = std::max(m_Drawings[k]->m_dStartTime, t);
}

void CDxfTime::Data::RemoveDrawingsFrom(int i)
{
    if (i >= 0 && i < static_cast<int>(m_Drawings.size())) m_Drawings.resize(size_t(i));
}

// Later drawings move down, so indices taken before this call no longer fit.
void CDxfTime::Data::RemoveEmptyDrawings()
{
    std::erase_if(m_Drawings, [](const std::unique_ptr<DxfCar>& d) { return !d->m_Drawing.HasElements(); });
}

// A negative n copies all drawings, otherwise at most the first n. Cached scene nodes are not
// taken over: each copied drawing builds its own and listens to its own block.
void CDxfTime::Data::CopyFrom(const Data& source, int n)
{
    m_Drawings.clear();
    m_nDrawMode = source.m_nDrawMode;
    m_OutlineDrawing = source.m_OutlineDrawing;
    m_SideViewBmp = source.m_SideViewBmp;
    m_CarBitmap = source.m_CarBitmap;
    m_3DModel.Clear();
    const size_t count = n < 0 ? source.m_Drawings.size() : std::min(source.m_Drawings.size(), size_t(n));
    for (size_t k = 0; k < count; ++k) {
        const DxfCar& from = *source.m_Drawings[k];
        auto copy = std::make_unique<DxfCar>();
        copy->m_dStartTime = from.m_dStartTime;
        copy->m_strName = from.m_strName;
        copy->m_Drawing = from.m_Drawing;
        AppendDrawing(std::move(copy));
    }
    // The copy knows the model's file but has not loaded it.
    m_3DModel.m_strFileName = source.m_3DModel.m_strFileName;
}

int CDxfTime::Data::IndexAt(double t) const
{
    if (m_Drawings.empty()) return -1;
    if (t < m_Drawings.front()->m_dStartTime) return 0;
    // Finds the first drawing that starts after t and steps back by one. With starts -999, 0 and
    // 2, t = 1 gives index 1 and t = 2 gives index 2; among equal starts the last one wins.
    const auto after =
        std::upper_bound(m_Drawings.begin(), m_Drawings.end(), t,
                         [](double time, const std::unique_ptr<DxfCar>& d) { return time < d->m_dStartTime; });
    return static_cast<int>(after - m_Drawings.begin()) - 1;
}

// ---- The handle

CDxfTime::~CDxfTime()
{
    Release();
}

CDxfTime::CDxfTime(const CDxfTime& other) : m_pData(other.m_pData)
{
    if (m_pData) m_pData->AddRef();
}

CDxfTime& CDxfTime::operator=(const CDxfTime& other)
{
    // The new data is referenced before the old is released, so assigning a handle to itself
    // cannot drop the count to zero in between.
    if (other.m_pData) other.m_pData->AddRef();
    Data* old = m_pData;
    m_pData = other.m_pData;
    if (old) old->Release();
    return *this;
}

void CDxfTime::Release()
{
    Data* old = m_pData;
    m_pData = nullptr;
    if (old) old->Release();
}

void CDxfTime::Create()
{
    Data* fresh = new Data;
    fresh->AddRef();
    Data* old = m_pData;
    m_pData = fresh;
    if (old) old->Release();
}

// Gives this handle its own copy of the source's first n drawings and other data. The source may
// be this handle itself, as in Own, so the old data is released only once the copy is complete. If
// copying throws, the ref_ptr frees the unfinished copy and the handle stays as it was.
void CDxfTime::Detach(const CDxfTime& source, int n)
{
    const Data* from = source.m_pData;
    if (!from) {
        Release();
        return;
    }
    util::ref_ptr<Data> fresh(new Data);
    fresh->CopyFrom(*from, n);
    Data* old = m_pData;
    m_pData = fresh.detach();
    if (old) old->Release();
}

// Call this before taking a reference into the data for editing. When it makes a copy, pointers
// obtained earlier still lead to the data the other handles hold.
CDxfTime::Data& CDxfTime::Own()
{
    if (!m_pData)
        Create();
    else if (m_pData->GetRefCount() > 1)
        Detach(*this, -1);
    return *m_pData;
}

// The pointer stays valid when more drawings are added, since the vector holds pointers and the
// drawings themselves do not move.
Zeichna::CDxfDraw* CDxfTime::AddDrawing()
{
    return &Own().AddDrawing().m_Drawing;
}

Zeichna::CDxfDraw* CDxfTime::GetDrawing(int i)
{
    // Missing drawings up to i are created: index 2 on an empty handle adds three.
    if (i < 0) return nullptr;
    while (DrawingCount() < i + 1) Own().AddDrawing();
    return &m_pData->m_Drawings[size_t(i)]->m_Drawing;
}

bool CDxfTime::HasDrawing(int i) const
{
    const Zeichna::CDxfDraw* drawing = FindDrawing(i);
    return drawing && drawing->HasElements();
}

Zeichna::CDxfDraw* CDxfTime::GetDrawingAt(double t) const
{
    const int i = m_pData ? m_pData->IndexAt(t) : -1;
    return i < 0 ? nullptr : &m_pData->m_Drawings[size_t(i)]->m_Drawing;
}

Zeichna::CDxfDraw* CDxfTime::GetMeshDrawingAt(double t) const
{
    const int i = m_pData ? m_pData->IndexAt(t) : -1;
    return i < 0 ? nullptr : m_pData->m_Drawings[size_t(i)]->m_pMeshDrawing;
}

util::ref_ptr<dx::SceneNode> CDxfTime::GetSceneNodeAt(double t, const CCar& car) const
{
    const int i = m_pData ? m_pData->IndexAt(t) : -1;
    if (i < 0) return nullptr;
    DxfCar& drawing = *m_pData->m_Drawings[size_t(i)];
    // Without a cached node, only a non-empty 3D drawing gets one; for others the caller receives
    // null.
    if (!drawing.m_pNode && (drawing.m_Drawing.IsEmpty() || !drawing.m_Drawing.IsDxfCar3D())) return nullptr;
    util::CopyOp op;
    // The caller gets a clone, so the cached node can serve several vehicles that share this data.
    return static_cast<dx::SceneNode*>(drawing.BuildSceneNode(car)->CloneTree(op));
}

void CDxfTime::SetDrawingTime(int i, double t)
{
    const DxfCar* drawing = GetDxfCar(i);
    // An unchanged time returns before Own, which spares shared data a needless copy. The name and
    // draw mode setters do the same.
    if (!drawing || drawing->m_dStartTime == t) return;
    Own().SetDrawingTime(i, t);
}

void CDxfTime::SetDrawingName(int i, const std::wstring& name)
{
    const DxfCar* drawing = GetDxfCar(i);
    if (!drawing || drawing->m_strName == name) return;
    // Looked up again by index, because Own may have replaced the data that drawing points into.
    Own().m_Drawings[size_t(i)]->m_strName = name;
}

void CDxfTime::SetDrawMode(int32_t flag)
{
    if (m_pData && m_pData->m_nDrawMode == flag) return;
    Own().m_nDrawMode = flag;
}

void CDxfTime::RemoveDrawing(int i)
{
    if (!GetDxfCar(i)) return;
    Data& data = Own();
    data.m_Drawings.erase(data.m_Drawings.begin() + i);
}

void CDxfTime::RemoveDrawingsFrom(int i)
{
    if (i < 0 || i >= DrawingCount()) return;
    // For shared data the copy takes just the first i drawings, so those to be removed are never
    // duplicated.
    if (m_pData->GetRefCount() > 1)
        Detach(*this, i);
    else
        m_pData->RemoveDrawingsFrom(i);
}

void CDxfTime::RemoveEmptyDrawings()
{
    if (DrawingCount() == 0) return;
    Own().RemoveEmptyDrawings();
}

void CDxfTime::LoadOutlineDrawing(int vehicle, const std::wstring& path)
{
    Zeichna::CDxfDraw& outline = Own().m_OutlineDrawing;
    if (g_outlineReader) g_outlineReader(outline, path, vehicle);
    outline.m_nState = 2;
}

void CDxfTime::ClearOutlineDrawing()
{
    if (!m_pData) return;
    // A shared outline is copied first, so that the other holders keep theirs.
    Zeichna::CDxfDraw& outline = Own().m_OutlineDrawing;
    outline.ClearAll();
    outline.m_nState = 0;
}

// Turns the outline into the side view plane, scales it to the vehicle's length and moves it into
// the vehicle frame. The order matters: the scale needs the turned width and the shift needs the
// scaled bounds, so the bounds are fetched anew after each step.
void CDxfTime::FitSideViewDrawing(const CCar& car, bool side)
{
    Zeichna::CDxfDraw& outline = Own().m_OutlineDrawing;
    if (!outline.HasElements()) return;
    outline.RemoveAllTexts();
    outline.ConvertCircles2Polys();
    outline.RemoveSymLines(3);
    constexpr double pi = std::numbers::pi;
    if (side)
        outline.RotateDxfGraphic(pi / 2, 0.0, pi);
    else
        outline.RotateDxfGraphic(-pi / 2, pi, pi);

    const Tensa::AxisAlignedBox3f& turned = outline.GetBounds();
    const double width = double(turned.maximum.x) - turned.minimum.x;
    // A drawing 2000 units wide for a vehicle of 4.5 m is scaled by 0.00225. The lower limits of
    // 0.001 prevent a division by zero and a factor of zero.
    outline.ZoomDrawing(static_cast<float>(std::max(car.m_dLength, 0.001) / std::max(width, 0.001)));

    const Tensa::AxisAlignedBox3f& scaled = outline.GetBounds();
    // cogPos is a percentage of the first axle distance: 45 with 2.6 m gives 1.17 m, and an
    // overhang of 0.9 m puts the front at 2.07 m.
    const double front = car.m_AxleData.cogPos * car.m_AxleData.axleDist[0] / 100.0 + car.m_dFrontOverhang;
    outline.ShiftDXFDrawing(scaled.maximum.x, 0.0f, static_cast<float>(front), 0.0f, scaled.minimum.z, 0.0f);
}

bool CDxfTime::LoadSideViewBitmap(const std::wstring& path)
{
    return Own().m_SideViewBmp.Load(path);
}

void CDxfTime::ClearSideViewBitmap()
{
    Own().m_SideViewBmp.Clear();
}

bool CDxfTime::LoadCarBitmap(const std::wstring& path)
{
    C2DCarBitmap& photo = Own().m_CarBitmap;
    photo.Load(path, true, true);
    // Success is judged by whether a texture is present after loading.
    return photo.HasTexture();
}

void CDxfTime::ClearCarBitmap()
{
    Own().m_CarBitmap.Clear();
}

bool CDxfTime::Load3DModel(const CCar& car, const std::wstring& path)
{
    return Own().m_3DModel.Load(car, path);
}

void CDxfTime::Clear3DModel()
{
    Own().m_3DModel.Clear();
}

// Works on the shared data without a copy, so every handle to it shows the new colour.
void CDxfTime::SetColor(const CCar& car)
{
    if (!m_pData) return;
    const uint32_t color = car.m_Colors[0];
    for (const auto& d : m_pData->m_Drawings) SetCarDrawingColors(d->m_Drawing, color, d->m_Drawing.IsDxfCar3D());
    SetCarDrawingColors(m_pData->m_OutlineDrawing, color, m_pData->m_OutlineDrawing.IsDxfCar3D());
    m_pData->m_3DModel.SetColor(color);
}

void CDxfTime::FreeDXTextures()
{
    if (!m_pData) return;
    for (const auto& d : m_pData->m_Drawings) d->m_Drawing.FreeDXTextures();
    m_pData->m_3DModel.ReleaseTextures();
}

// Drawings stay as they are; their nodes and direct-drawing marks are made again on the next
// request.
void CDxfTime::DropSceneNodes()
{
    if (!m_pData) return;
    for (const auto& d : m_pData->m_Drawings) {
        d->m_pNode = nullptr;
        d->m_pMeshDrawing = nullptr;
    }
}

// Moves the timed drawings and the outline together; bitmaps and the 3D model keep their place.
// The shift reaches all handles sharing the data.
void CDxfTime::ShiftX(double dx)
{
    if (!m_pData) return;
    const float x = static_cast<float>(dx);
    for (const auto& d : m_pData->m_Drawings) d->m_Drawing.ShiftDXFDrawing(0.0f, 0.0f, x, 0.0f, 0.0f, 0.0f);
    m_pData->m_OutlineDrawing.ShiftDXFDrawing(0.0f, 0.0f, x, 0.0f, 0.0f, 0.0f);
}

const CDxfTime::DxfCar* CDxfTime::GetDxfCar(int i) const
{
    // DrawingCount is 0 for a handle without data, so the range test also guards the access
    // through m_pData.
    return i >= 0 && i < DrawingCount() ? m_pData->m_Drawings[size_t(i)].get() : nullptr;
}

const Zeichna::CDxfDraw* CDxfTime::FindDrawing(int i) const
{
    const DxfCar* drawing = GetDxfCar(i);
    return drawing ? &drawing->m_Drawing : nullptr;
}

// A missing drawing gives 0.0, which is also a valid start time; check the index against
// DrawingCount where the difference matters.
double CDxfTime::GetDrawingTime(int i) const
{
    const DxfCar* drawing = GetDxfCar(i);
    return drawing ? drawing->m_dStartTime : 0.0;
}

std::wstring CDxfTime::GetDrawingName(int i) const
{
    const DxfCar* drawing = GetDxfCar(i);
    return drawing ? drawing->m_strName : std::wstring();
}

Zeichna::CDxfDraw& CDxfTime::EditOutlineDrawing()
{
    return Own().m_OutlineDrawing;
}

int CDxfTime::DrawingCount() const
{
    return m_pData ? static_cast<int>(m_pData->m_Drawings.size()) : 0;
}

int32_t CDxfTime::GetDrawMode() const
{
    return m_pData ? m_pData->m_nDrawMode : 1;
}

const Zeichna::CDxfDraw* CDxfTime::GetOutlineDrawing() const
{
    return m_pData ? &m_pData->m_OutlineDrawing : nullptr;
}

const CSideViewBmp* CDxfTime::GetSideViewBmp() const
{
    return m_pData ? &m_pData->m_SideViewBmp : nullptr;
}

const C2DCarBitmap* CDxfTime::GetCarBitmap() const
{
    return PlaceCarBitmap();
}

// Gives write access from a const handle and makes no copy, so changes to the bitmap are seen by
// all handles that share it.
C2DCarBitmap* CDxfTime::PlaceCarBitmap() const
{
    return m_pData ? &m_pData->m_CarBitmap : nullptr;
}

const C3DCarModel* CDxfTime::Get3DModel() const
{
    return m_pData ? &m_pData->m_3DModel : nullptr;
}
