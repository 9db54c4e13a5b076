/*
 * Builds solids, texts and traces from plain values, prepares the normals of solids, and reads
 * positions from traces. The append methods find or create the layer, fill a new entity and pass
 * it to AddEntityImpl. SetupNVectors first turns the solids with AdjustNVectOrient, then blends
 * each corner's normal with those of touching faces of the same group, or takes the result from a
 * cache shared by all drawings. GetLocation and GetJunctionParas derive position and direction
 * from corners 0 and 2 of a group's traces.
 */
#include "zeichna/document/DxfDraw.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>
#include <cmath>
#include <string>
#include <vector>

namespace Zeichna {

namespace {

using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

// A solid corner must lie higher than this for IsDxfCar3D to answer 1.
constexpr float kCar3DHeight = 0.001f;
// Corresponds to a distance of 0.001, compared squared to save the root.
constexpr float kSameCorner = 1e-6f;    // squared distance
constexpr float kJunctionReach = 1.42f; // between the first corners of two traces
constexpr size_t kJunctionSlots = 5;

// The corner normals of the meshes smoothed last. The same faces come again
// at every reset of a simulation (a vehicle's generated body is made anew),
// and smoothing compares every corner with every other face; a mesh is
// taken from here only when its faces are the same to the last bit.
class SmoothedNormals {
public:
    // Copies the normals out under the lock and moves the entry to the front, so the entries stay
    // ordered by last use.
    bool Find(const std::vector<uint32_t>& key, std::vector<V3f>& normals)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->key != key) continue;
            normals = it->normals;
            // Order A, B, C with C found becomes C, A, B. The copy above must come first, since
            // afterwards the iterator refers to another entry.
            std::rotate(m_entries.begin(), it, it + 1);
            return true;
        }
        return false;
    }
    void Keep(std::vector<uint32_t> key, std::vector<V3f> normals)
    {
        // With 1 + 16 words per face, a key fits up to 65535 faces; larger meshes are smoothed
        // anew each time.
        if (key.size() > kLargestKey) return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.insert(m_entries.begin(), Entry{std::move(key), std::move(normals)});
        // The seventeenth entry pushes out the one unused for longest.
        if (m_entries.size() > kEntries) m_entries.pop_back();
    }

private:
    static constexpr size_t kEntries = 16;
    static constexpr size_t kLargestKey = size_t{1} << 20;
    // The normals hold four vectors per face, in the order the faces have in the key.
    struct Entry {
        std::vector<uint32_t> key;
        std::vector<V3f> normals;
    };
    // Guards m_entries, because drawings on different threads share this one cache.
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

SmoothedNormals& TheSmoothedNormals()
{
    // Created on first use; the language makes that initialisation safe across threads.
    static SmoothedNormals normals;
    return normals;
}

// Comparing bits instead of values keeps 0 and -0 apart and lets a NaN match itself.
uint32_t Bits(float v)
{
    return std::bit_cast<uint32_t>(v);
}

// What smoothing reads of the faces: the weight, and each face's corners,
// group and normal, bit for bit.
template <class Faces>
std::vector<uint32_t> SmoothingKey(const Faces& faces, float weight)
{
    // Each face takes 12 coordinates, its group and 3 normal components, 16 words in all, so two
    // faces make a key of 33. The fixed layout means that equal keys stand for equal faces in
    // equal order.
    std::vector<uint32_t> key;
    key.reserve(1 + 16 * faces.size());
    key.push_back(Bits(weight));
    for (const auto& f : faces) {
        for (const V3f& c : f.corners) {
            key.push_back(Bits(c.x));
            key.push_back(Bits(c.y));
            key.push_back(Bits(c.z));
        }
        key.push_back(f.group);
        key.push_back(Bits(f.normal.x));
        key.push_back(Bits(f.normal.y));
        key.push_back(Bits(f.normal.z));
    }
    return key;
}

std::wstring LayerName(const wchar_t* name)
{
    // A wstring must not be built from a null pointer, so a missing name becomes an empty one.
    return name ? std::wstring(name) : std::wstring();
}

// The middle between corners 0 and 2: (0, 0, 0) and (0, 4, 0) give (0, 2, 0).
V3f Mid02(const CDxfTrace& t)
{
    return (t.GetPoint(0) + t.GetPoint(2)) * 0.5f;
}

// Direction in plan from corner 2 to corner 0; height is ignored.
double CrossDirection(const CDxfTrace& t)
{
    const V3f d = t.GetPoint(0) - t.GetPoint(2);
    return dNormalizeArc(MyAtan2(d.y, d.x), 0);
}

} // namespace

void CDxfDraw::AppendToSolid(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                             float x4, float y4, float z4, uint32_t color, uint16_t style, uint16_t group,
                             const V3f* normals, const wchar_t* layerName, uint16_t textureNr, const V2f* textureCoords,
                             float tileX, float tileY, uint16_t textureFlags)
{
    const V3f corners[4] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}};
    AppendToSolidP3D(corners, color, style, group, normals, layerName, textureNr, textureCoords, tileX, tileY,
                     textureFlags);
}

// Copies four corners and, if given, four normals, so both arrays need that many elements. The new
// solid is not selected.
void CDxfDraw::AppendToSolidP3D(const V3f corners[4], uint32_t color, uint16_t style, uint16_t group,
                                const V3f* normals, const wchar_t* layerName, uint16_t textureNr,
                                const V2f* textureCoords, float tileX, float tileY, uint16_t textureFlags)
{
    // Everything that allocates comes before the entity, which nothing
    // holds until the drawing takes it.
    Layer* layer = GetOrCreateLayer(LayerName(layerName));
    auto* solid = new CDxfSolid;
    solid->SetColor(color);
    solid->SetStyle(style);
    solid->SetFillColor(color);
    solid->SetFillStyle(0);
    solid->SetGroupNr(group);
    solid->SetLayer(layer);
    solid->SetPoints(corners);
    if (normals) {
        const V3f given[4] = {normals[0], normals[1], normals[2], normals[3]};
        solid->SetNormals(given);
    } else {
        // Works from the corners, so it has to follow SetPoints.
        solid->CalcNormals(g_LibSettings.m_bInvertNVectors);
    }
    // Texture numbers start at 1 and 0 means none; number 3 takes entry 2.
    if (textureNr > 0) solid->SetTextureEntry(m_textures.GetTextureEntry(textureNr - 1u));
    if (textureCoords) solid->SetTextureCoords(textureCoords);
    solid->SetTextureTileX(tileX);
    solid->SetTextureTileY(tileY);
    // Only the low byte of the flags is kept.
    solid->SetTextureFlags(textureFlags & 0xFF);
    AddEntityImpl(solid, false);
}

void CDxfDraw::AppendToTextA(float x, float y, float z, float height, float angle, const char* text, uint32_t color,
                             uint16_t style, uint16_t group, const gdi::LOGFONTW* font, const wchar_t* layerName)
{
    // A null text becomes an empty one. The wide string is a local that lives until AppendToTextW
    // returns.
    const std::wstring wide = fw::DecodeCodePage(text ? text : "", fw::kCodePage1252);
    AppendToTextW(x, y, z, height, angle, wide.c_str(), color, style, group, font, layerName);
}

void CDxfDraw::AppendToTextW(float x, float y, float z, float height, float angle, const wchar_t* text, uint32_t color,
                             uint16_t style, uint16_t group, const gdi::LOGFONTW* font, const wchar_t* layerName)
{
    // The layer comes first for the same reason as in AppendToSolidP3D: nothing owns the entity
    // until it is added.
    Layer* layer = GetOrCreateLayer(LayerName(layerName));
    auto* entity = new CDxfText(V3f(x, y, z), text ? text : L"", height, angle, 0);
    entity->SetColor(color);
    entity->SetStyle(style);
    entity->SetGroupNr(group);
    if (font) entity->SetFont(*font);
    entity->SetLayer(layer);
    AddEntityImpl(entity, false);
}

void CDxfDraw::AppendToTrace(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                             float x4, float y4, float z4, uint32_t color, uint16_t style, uint16_t group,
                             const wchar_t* layerName)
{
    Layer* layer = GetOrCreateLayer(LayerName(layerName));
    auto* trace = new CDxfTrace;
    trace->SetColor(color);
    trace->SetStyle(style);
    const V3f corners[4] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}};
    for (int i = 0; i < 4; ++i) trace->SetPoint(i, corners[i]);
    trace->SetGroupNr(group);
    trace->SetLayer(layer);
    AddEntityImpl(trace, false);
}

void CDxfDraw::FixSolidTextureEntries()
{
    // Looked up once: a drawing just read may hold a million entities.
    const fw::CRuntimeClass* solid = fw::CRuntimeClass::FromName("CDxfSolid");
    // If no class is found under this name, no entity could match.
    if (!solid) return;
    for (const auto& e : GetEntities())
        if (e->GetRuntimeClass() == solid) static_cast<CDxfSolid*>(e.get())->FixTextureEntry(m_textures);
}

int CDxfDraw::IsDxfCar3D() const
{
    // One corner above the height limit is enough. Corners below zero do not count, so a solid
    // lying entirely under the ground plane does not make a car 3D.
    for (const auto& e : GetEntities()) {
        if (!IsExactClass(e.get(), "CDxfSolid")) continue;
        const auto* solid = static_cast<const CDxfSolid*>(e.get());
        for (int i = 0; i < 4; ++i)
            if (solid->GetPoint(i).z > kCar3DHeight) return 1;
    }
    return 0;
}

// Delivers the corners of the first solid in the group. If there is none, all four are set to zero
// and 0 is returned, so the array is filled either way.
int CDxfDraw::GetSolidArrayByGrp(uint32_t group, V3f corners[4]) const
{
    for (const auto& e : GetEntities()) {
        if (!IsExactClass(e.get(), "CDxfSolid")) continue;
        const auto* solid = static_cast<const CDxfSolid*>(e.get());
        if (solid->GetGroupNr() != group) continue;
        solid->GetPoints(corners);
        return 1;
    }
    for (int i = 0; i < 4; ++i) corners[i] = V3f(0.0f, 0.0f, 0.0f);
    return 0;
}

// Turns solids whose normal points at the middle of the drawing, so that it points outwards.
// Corners are put in reverse order, which reverses the face, and the corner normals are adapted to
// match.
void CDxfDraw::AdjustNVectOrient()
{
    const Tensa::AxisAlignedBox3f& bounds = GetBounds();
    Tensa::AxisAlignedBox3f box = bounds;
    // An empty drawing has inverted bounds; a cube from -1 to 1 stands in for them.
    if (!(box.minimum.x <= box.maximum.x && box.minimum.y <= box.maximum.y && box.minimum.z <= box.maximum.z)) {
        box.minimum = V3f(-1.0f, -1.0f, -1.0f);
        box.maximum = V3f(1.0f, 1.0f, 1.0f);
    }
    const V3f centre = (box.minimum + box.maximum) * 0.5f;
    const float reach = std::max(box.maximum.x - box.minimum.x, box.maximum.y - box.minimum.y);
    for (const auto& e : GetEntities()) {
        if (!IsExactClass(e.get(), "CDxfSolid")) continue;
        auto* solid = static_cast<CDxfSolid*>(e.get());
        V3f p[4];
        solid->GetPoints(p);
        const V3f n = DXFCalcNormalVector(p, 4, nullptr, 0);
        const V3f mean = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
        // Compares the distances from the face to two points on either side of the centre along
        // the normal. With centre 0, reach 4, a face at x = 2 and normal (-1, 0, 0), the vectors
        // have x = -6 and x = 2; 36 > 4, so the face is turned.
        const V3f towards = centre + n * reach - mean;
        const V3f away = centre - n * reach - mean;
        // Written as a negation so that ties and NaN leave the solid as it is.
        if (!(towards.Dot(towards) > away.Dot(away))) continue;
        const V3f flipped[4] = {p[3], p[2], p[1], p[0]};
        V3f normals[4];
        for (int i = 0; i < 4; ++i) {
            // New corner i is old corner 3 - i, so its normal comes from there. Normals on the
            // side of the old face normal are reversed; those on the other side already fit.
            const V3f& old = solid->GetNormal(3 - i);
            normals[i] = old.Dot(n) > 0.0f ? old * -1.0f : old;
        }
        solid->SetPoints(flipped);
        solid->SetNormals(normals);
    }
}

void CDxfDraw::SetupNVectors(KZVLib::TextWindow* window)
{
    const int count = GetSolidCount(false);
    if (count == 0) return;
    const float weight = g_LibSettings.ReadNVWeight();
    // Must precede the snapshot below, because it may change both corners and normals.
    AdjustNVectOrient();

    struct Face {
        CDxfSolid* solid;
        V3f corners[4];
        uint16_t group;
        V3f normal;
    };
    // A snapshot of all solids: neighbours contribute the normals they had before smoothing, so
    // the result does not depend on the order in which solids are written.
    std::vector<Face> faces;
    for (const auto& e : GetEntities()) {
        if (!IsExactClass(e.get(), "CDxfSolid")) continue;
        auto* solid = static_cast<CDxfSolid*>(e.get());
        Face f{solid, {}, solid->GetGroupNr(), solid->GetNormal(0)};
        solid->GetPoints(f.corners);
        faces.push_back(f);
    }
    std::vector<uint32_t> key = SmoothingKey(faces, weight);
    std::vector<V3f> smoothed;
    if (TheSmoothedNormals().Find(key, smoothed)) {
        // Each face owns four consecutive normals, so face 2 starts at index 8.
        for (size_t i = 0; i < faces.size(); ++i) faces[i].solid->SetNormals(&smoothed[4 * i]);
        if (window) window->SetText(L"");
        return;
    }
    smoothed.reserve(4 * faces.size());
    int shown = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        const int percent = static_cast<int>(static_cast<double>(i) / count * 100.0);
        if (window && percent > shown) {
            shown = percent;
            window->SetText(std::to_wstring(percent) + L" %");
        }
        V3f normals[4];
        for (int j = 0; j < 4; ++j) {
            V3f n = faces[i].normal;
            // Every corner is compared with all other faces of the group, so time grows with the
            // square of their number.
            for (size_t k = 0; k < faces.size(); ++k) {
                if (k == i || faces[k].group != faces[i].group) continue;
                for (const V3f& c : faces[k].corners) {
                    const V3f d = c - faces[i].corners[j];
                    if (d.Dot(d) < kSameCorner) {
                        // The sum is not scaled back to unit length here: own normal (0, 0, 1), a
                        // neighbour's (1, 0, 0) and weight 0.5 give (0.5, 0, 1).
                        n += faces[k].normal * weight;
                        // A face counts once per corner, even if two of its own corners coincide
                        // there.
                        break;
                    }
                }
            }
            normals[j] = n;
        }
        faces[i].solid->SetNormals(normals);
        smoothed.insert(smoothed.end(), normals, normals + 4);
    }
    // Comes last, since key and normals are moved away.
    TheSmoothedNormals().Keep(std::move(key), std::move(smoothed));
    if (window) window->SetText(L"");
}

// Takes the first trace of the group, derived classes included. Corner 0 at (0, 4) and corner 2 at
// (0, 0) give position (0, 2) and an angle of a quarter turn, in radians. If no trace matches, the
// outputs keep their values.
int CDxfDraw::GetLocation(uint16_t group, V2f& position, float& angle) const
{
    for (const auto& e : GetEntities()) {
        if (!e->IsKindOf(CDxfTrace::GetThisClass())) continue;
        const auto* trace = static_cast<const CDxfTrace*>(e.get());
        if (trace->GetGroupNr() != group) continue;
        const V3f mid = Mid02(*trace);
        const V3f d = trace->GetPoint(0) - trace->GetPoint(2);
        position = V2f(mid.x, mid.y);
        angle = static_cast<float>(std::atan2(d.y, d.x));
        return 1;
    }
    return 0;
}

// Looks for a trace of another group close to one of this group, and reports where it lies and how
// it is turned relative to that one. When it returns 0, only dy has been written.
int CDxfDraw::GetJunctionParas(uint16_t group, V2f& position, float& angle, float& dx, float& dy, float& dz) const
{
    dy = 0.0f;
    std::vector<const CDxfTrace*> road;
    std::vector<const CDxfTrace*> others;
    for (const auto& e : GetEntities()) {
        if (!e->IsKindOf(CDxfTrace::GetThisClass())) continue;
        const auto* trace = static_cast<const CDxfTrace*>(e.get());
        if (trace->GetGroupNr() != group) {
            others.push_back(trace);
        } else if (road.size() < kJunctionSlots) {
            road.push_back(trace);
        } else {
            // The last slot is overwritten again and again, so a group of eight traces is
            // represented by its first four and its eighth.
            road.back() = trace;
        }
    }
    if (road.empty()) return 0;
    const CDxfTrace* t = nullptr;
    const CDxfTrace* s = nullptr;
    for (const CDxfTrace* other : others)
        for (const CDxfTrace* own : road) {
            const V3f d = other->GetPoint(0) - own->GetPoint(0);
            // Measured in plan, ignoring height. Later pairs overwrite earlier ones, so the last
            // pair within reach decides, not the closest.
            if (std::hypot(d.x, d.y) < kJunctionReach) {
                t = other;
                s = own;
            }
        }
    if (!t) return 0;
    const V3f mt = Mid02(*t), ms = Mid02(*s);
    position = V2f(mt.x, mt.y);
    // The offsets run from this group's trace to the other one, while the position above is that
    // of the other trace.
    dx = mt.x - ms.x;
    dy = mt.y - ms.y;
    dz = mt.z - ms.z;
    // Two traces with the same direction give half a turn. The sum is not normalised again.
    angle = static_cast<float>(CrossDirection(*t) - CrossDirection(*s) + 3.1415927f);
    return 1;
}

} // namespace Zeichna
