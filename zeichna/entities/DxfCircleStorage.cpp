/*
 * Stores and loads the circle in four formats: versioned chunks, a versioned object record, a
 * record made wholly of floats, and a tagged archive. Each reader relies on the order or the tags
 * its writer uses, so both sides of a pair must change together. The readers collect the circle's
 * own values in locals and assign them once reading has succeeded, so a failed read leaves those
 * fields alone. Layouts that describe the circle by two points hand these to Set2P.
 */
#include "zeichna/entities/DxfCircle.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/StorageHelpers.h"

#include <algorithm>

namespace Zeichna {

namespace {

using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

constexpr int32_t kChunkVersion = 3;
constexpr uint32_t kObjectWithFill = 0x13131409u;
constexpr uint32_t kProWithWords = 0x13131317u;
constexpr uint32_t kProWithLayer = 0x131313A6u;

// These numbers are written into archives, so a tag has to keep its value and a new field needs a
// new number.
enum : uint8_t {
    TagLast = 0,
    TagCenter = 1,
    TagRadius = 2,
    TagNormal = 3,
    TagThickness = 4,
    TagEllipse = 5,
    TagLeftWidth = 6,
    TagRightWidth = 7,
};

V3f ReadPoint(CBinInputFile& file)
{
    V3f p;
    p.x = file.fRead();
    p.y = file.fRead();
    p.z = file.fRead();
    return p;
}

void WritePoint(CBinOutputFile& file, const V3f& p, float scale)
{
    file.fWrite(p.x * scale);
    file.fWrite(p.y * scale);
    file.fWrite(p.z * scale);
}

} // namespace

int CDxfCircle::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, kChunkVersion, &file);
    CDxfObject::SaveChunk(file, draw);
    WritePoint(file, m_center, 1.0f);
    file.fWrite(m_fRadius);
    WritePoint(file, m_normal, 1.0f);
    file.fWrite(m_fThickness);
    // A flag byte tells the reader whether six more floats follow. The ellipse centre is left out,
    // because ReadChunk takes it from the circle's own centre.
    file.BWrite(m_pEllipse ? 1 : 0);
    if (m_pEllipse) {
        const Tensa::Ellipse2f& e = *m_pEllipse;
        for (float f : {e.axis[0].x, e.axis[0].y, e.axis[1].x, e.axis[1].y, e.radius[0], e.radius[1]}) file.fWrite(f);
    }
    chunk.CloseChunk(&file);
    return 1;
}

int CDxfCircle::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    const int32_t v = chunk.GetVersion();
    // Least size by version: four colour words up to version 2, then two points or eight floats,
    // then the ellipse flag from version 2 on. Version 0 needs 16 + 24 = 40 bytes, version 2 needs
    // 16 + 32 + 1 = 49, and version 3 needs 33.
    uint64_t need = (v <= 2 ? 16 : 0) + (v == 0 ? 24 : 32) + (v >= 2 ? 1 : 0);
    if (BytesLeft(file, chunk) < need) return 0;

    // Read into locals: an ellipse flag without its numbers loads nothing.
    uint16_t words[4] = {0, 0, 0, 0};
    if (v <= 2)
        for (uint16_t& w : words) w = static_cast<uint16_t>(file.lRead());
    V3f p1, p2, centre, normal;
    float radius = 0.0f, thickness = 0.0f;
    if (v == 0) {
        p1 = ReadPoint(file);
        p2 = ReadPoint(file);
    } else {
        centre = ReadPoint(file);
        radius = file.fRead();
        normal = ReadPoint(file);
        thickness = file.fRead();
    }
    std::unique_ptr<Tensa::Ellipse2f> ellipse;
    if (v >= 2 && file.BRead() == 1) {
        // These 24 bytes are not part of the size checked above, as only the flag tells that they
        // follow.
        if (BytesLeft(file, chunk) < 24) return 0;
        float f[6];
        for (float& x : f) x = file.fRead();
        ellipse =
            std::make_unique<Tensa::Ellipse2f>(V2f(centre.x, centre.y), V2f(f[0], f[1]), V2f(f[2], f[3]), f[4], f[5]);
    }

    if (v <= 2) {
        SetColormod(words[0], words[1]);
        SetCmFill(words[2], words[3]);
    }
    if (v == 0) {
        Set2P(p1, p2);
    } else {
        m_center = centre;
        m_fRadius = radius;
        m_normal = normal;
        m_fThickness = thickness;
    }
    if (v >= 2) m_pEllipse = std::move(ellipse);
    BoundsChanged();
    return 1;
}

int CDxfCircle::SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const
{
    file.usWrite(TypeCircle);
    CDxfObject::SaveObject(file, draw, version, flag);
    file.lWrite(GetColormod1());
    file.lWrite(GetColormod2());
    // ReadObject makes the same test; if the two differed, the points would be read from the wrong
    // place.
    if (version >= kObjectWithFill) {
        file.lWrite(GetCmFill1());
        file.lWrite(GetCmFill2());
    }
    WritePoint(file, GetP1(), 1.0f);
    WritePoint(file, GetP2(), 1.0f);
    return 1;
}

int CDxfCircle::ReadObject(CBinInputFile& file, uint32_t version)
{
    CDxfObject::ReadObject(file, version);
    // The record carries no size: the values are read and, when the file
    // ended before them, left unused; the drawing sees the short read.
    const uint64_t shortBefore = file.GetShortReads();
    uint16_t words[4] = {0, 0, 0, 0};
    words[0] = static_cast<uint16_t>(file.lRead());
    words[1] = static_cast<uint16_t>(file.lRead());
    const bool withFill = version >= kObjectWithFill;
    if (withFill) {
        words[2] = static_cast<uint16_t>(file.lRead());
        words[3] = static_cast<uint16_t>(file.lRead());
    }
    const V3f p1 = ReadPoint(file);
    const V3f p2 = ReadPoint(file);
    // The count was taken after the base class part, so this sees shortfalls in the circle's own
    // values.
    if (file.GetShortReads() != shortBefore) return 0;
    SetColormod(words[0], words[1]);
    if (withFill) SetCmFill(words[2], words[3]);
    Set2P(p1, p2);
    return 1;
}

// Everything goes out as a float, which holds 16-bit numbers exactly. Coordinates are written a
// hundredfold and ReadFromProFile divides them again, so 2.5 is stored as 250.
int CDxfCircle::WriteToProFile(CBinOutputFile& file, const CDxfDraw* draw, uint32_t) const
{
    file.fWrite(static_cast<float>(GetColormod1()));
    file.fWrite(static_cast<float>(GetColormod2()));
    file.fWrite(static_cast<float>(m_nGroupNr));
    WritePoint(file, GetP1(), 100.0f);
    WritePoint(file, GetP2(), 100.0f);
    file.fWrite(static_cast<float>(draw ? draw->GetLayers()->GetItemIndex(m_pLayer) : -1));
    return 1;
}

int CDxfCircle::ReadFromProFile(CBinInputFile& file, uint32_t version)
{
    const bool words = version >= kProWithWords;
    // The layouts hold 5, 9 or 10 floats: a colour code and two flat points, then three words and
    // two points with z, then the layer as well, since kProWithLayer lies above kProWithWords.
    const size_t count = (words ? 3 : 1) + (words ? 6 : 4) + (version >= kProWithLayer ? 1 : 0);
    if (file.GetRemaining() < count * 4) return 0;
    float v[11];
    for (size_t k = 0; k < count; ++k) v[k] = file.fRead();

    // Every whole number is checked before anything changes.
    size_t at = 0;
    int32_t word1 = 0, word2 = 0, group = 0, colorCode = 0, layer = 0;
    if (words) {
        if (!FloatToInt(v[0], 0, 0xFFFF, word1) || !FloatToInt(v[1], 0, 0xFFFF, word2) ||
            !FloatToInt(v[2], 0, 0xFFFF, group))
            return 0;
        at = 3;
    } else {
        if (!FloatToInt(v[0], 0, 0xFFFF, colorCode)) return 0;
        at = 1;
    }
    // Takes the next point and moves the index on, so p1 must be read before p2. With words, the
    // points use v[3] to v[5] and v[6] to v[8], which leaves the index at the layer in v[9].
    const auto point = [&] {
        V3f p(v[at] / 100.0f, v[at + 1] / 100.0f, 0.0f);
        at += 2;
        if (words) p.z = v[at++] / 100.0f;
        return p;
    };
    const V3f p1 = point();
    const V3f p2 = point();
    // -1 stands for an entity without layer, as the writer stores it.
    if (version >= kProWithLayer && !FloatToInt(v[at], -1, 0xFFFF, layer)) return 0;

    if (words) {
        SetColormod(static_cast<uint16_t>(word1), static_cast<uint16_t>(word2));
        m_nGroupNr = static_cast<uint16_t>(group);
    } else {
        // Codes are lowered by one and capped at 256 first: 7 becomes 6, and 300 becomes 255.
        SetColor(GetColormod(std::min(colorCode, 256) - 1));
    }
    Set2P(p1, p2);
    // The range check lets -1 through, which becomes 65535 here.
    if (version >= kProWithLayer) m_nLayerNr = static_cast<uint16_t>(layer);
    return 1;
}

void CDxfCircle::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << TagCenter;
        fw::operator<<(ar, m_center);
        ar << TagRadius << m_fRadius;
        // A value at its default is not stored. The reader starts from the circle's present
        // values, so a missing tag leaves the field as it is.
        if (m_normal != V3f(0.0f, 0.0f, 1.0f)) {
            ar << TagNormal;
            fw::operator<<(ar, m_normal);
        }
        if (m_fThickness != 0.0f) ar << TagThickness << m_fThickness;
        if (m_pEllipse) {
            const Tensa::Ellipse2f& e = *m_pEllipse;
            ar << TagEllipse << e.center.x << e.center.y << e.axis[0].x << e.axis[0].y << e.axis[1].x << e.axis[1].y
               << e.radius[0] << e.radius[1];
        }
        if (m_fLeftWidth != 0.0f) ar << TagLeftWidth << m_fLeftWidth;
        if (m_fRightWidth != 0.0f) ar << TagRightWidth << m_fRightWidth;
        ar << TagLast;
        return;
    }

    // Read into locals so that a bad record leaves the circle as it was.
    V3f centre = m_center, normal = m_normal;
    float radius = m_fRadius, thickness = m_fThickness, left = m_fLeftWidth, right = m_fRightWidth;
    // A copy of its own, so that a record without TagEllipse keeps the present ellipse when the
    // pointer is replaced at the end.
    std::unique_ptr<Tensa::Ellipse2f> ellipse(m_pEllipse ? new Tensa::Ellipse2f(*m_pEllipse) : nullptr);
    for (bool done = false; !done;) {
        uint8_t tag = TagLast;
        ar >> tag;
        switch (tag) {
        case TagLast: done = true; break;
        case TagCenter: fw::operator>>(ar, centre); break;
        case TagRadius: ar >> radius; break;
        case TagNormal: fw::operator>>(ar, normal); break;
        case TagThickness: ar >> thickness; break;
        case TagEllipse: {
            auto e = std::make_unique<Tensa::Ellipse2f>();
            ar >> e->center.x >> e->center.y >> e->axis[0].x >> e->axis[0].y >> e->axis[1].x >> e->axis[1].y >>
                e->radius[0] >> e->radius[1];
            ellipse = std::move(e);
            break;
        }
        case TagLeftWidth: ar >> left; break;
        case TagRightWidth: ar >> right; break;
        // A tag carries no length, so the reader could not tell where the data of an unknown one
        // ends.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    m_center = centre;
    m_normal = normal;
    m_fRadius = radius;
    m_fThickness = thickness;
    m_fLeftWidth = left;
    m_fRightWidth = right;
    m_pEllipse = std::move(ellipse);
    BoundsChanged();
}

} // namespace Zeichna
