/*
 * Stores and loads the arc in three binary forms: a versioned chunk, the float records of older
 * project files, and a tagged archive record. The first two are laid out by position, so the
 * version decides which fields are present, while the archive marks each field with a tag. The
 * readers gather the arc's own values in locals, check them, and only then assign them, drop
 * m_pSegment and report changed bounds. The chunk and archive forms handle the base class data
 * first, so that part may already have changed when the arc's own part is refused.
 */
#include "zeichna/entities/DxfArc.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/entities/StorageHelpers.h"

#include <algorithm>

namespace Zeichna {

namespace {

using V3f = Tensa::Vector3f;

// Version 6 chunks lack the two colour words that versions up to 5 carry ahead of the centre. A
// new layout needs a new number here and a matching size and branch in ReadChunk.
constexpr int32_t kChunkVersion = 6;
// From this version a project record starts with two colour words and a group instead of one
// colour code, and its centre has a z.
constexpr uint32_t kProWithWords = 0x13131317u;
// From this version a layer number ends the record. The value lies above kProWithWords, so a
// record with a layer also has the words.
constexpr uint32_t kProWithLayer = 0x131313A6u;

// These numbers are stored in archives, so a tag must keep its value and a new field takes an
// unused one. The fixed uint8_t type matches what Serialize reads back.
enum : uint8_t {
    TagLast = 0,
    TagCenter = 1,
    TagRadius = 2,
    TagStartAngle = 3,
    TagEndAngle = 4,
    TagNormal = 5,
    TagThickness = 6,
    TagEllipse = 7,
    TagDimTextHeight = 8,
    TagLeftWidth = 9,
    TagRightWidth = 10,
    TagDimArrowLength = 11,
};

// Eight floats, centre included, in the order ReadEllipse takes them; the chunk form stores only
// the last six.
void WriteEllipse(fw::CArchive& ar, const Tensa::Ellipse2f& e)
{
    ar << e.center.x << e.center.y << e.axis[0].x << e.axis[0].y << e.axis[1].x << e.axis[1].y << e.radius[0]
       << e.radius[1];
}

void ReadEllipse(fw::CArchive& ar, Tensa::Ellipse2f& e)
{
    ar >> e.center.x >> e.center.y >> e.axis[0].x >> e.axis[0].y >> e.axis[1].x >> e.axis[1].y >> e.radius[0] >>
        e.radius[1];
}

} // namespace

// Writes in the order ReadChunk expects for version 6: 61 bytes after the base class data, then 24
// more if there is an ellipse. The base data goes between InitChunk and CloseChunk, so it lies
// inside this chunk. The widths and the arrow length are not written here, only by Serialize.
int CDxfArc::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, kChunkVersion, &file);
    CDxfObject::SaveChunk(file, draw);
    file.fWrite(m_center.x);
    file.fWrite(m_center.y);
    file.fWrite(m_center.z);
    file.fWrite(m_fRadius);
    file.dWrite(m_dStartAngle);
    file.dWrite(m_dEndAngle);
    file.lWrite(static_cast<int32_t>(m_crColor));
    file.lWrite(static_cast<int32_t>(m_nStyle));
    file.fWrite(m_fDimTextHeight);
    file.fWrite(m_normal.x);
    file.fWrite(m_normal.y);
    file.fWrite(m_normal.z);
    file.fWrite(m_fThickness);
    file.BWrite(m_pEllipse ? 1 : 0);
    // The ellipse's centre is not written; ReadChunk rebuilds it from the arc's centre.
    if (m_pEllipse) {
        const Tensa::Ellipse2f& e = *m_pEllipse;
        for (float f : {e.axis[0].x, e.axis[0].y, e.axis[1].x, e.axis[1].y, e.radius[0], e.radius[1]}) file.fWrite(f);
    }
    chunk.CloseChunk(&file);
    return 1;
}

int CDxfArc::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    const int32_t v = chunk.GetVersion();
    // The smallest size for the version, so that one test covers the fixed reads below. Version 0
    // needs 16 + 8 + 8 = 32 bytes, version 6 needs 16 + 16 + 8 + 4 + 16 + 1 = 61. The ellipse
    // numbers are optional and get their own test.
    uint64_t need = 16 + (v >= 5 ? 16 : 8);
    if (v <= 5) need += 8;
    if (v >= 1) need += 8;
    if (v >= 2) need += 4;
    if (v >= 3) need += 16;
    if (v >= 4) need += 1;
    if (BytesLeft(file, chunk) < need) return 0;

    // Read into locals: an ellipse flag without its numbers loads nothing.
    uint16_t words[2] = {0, 0};
    if (v <= 5) {
        words[0] = static_cast<uint16_t>(file.lRead());
        words[1] = static_cast<uint16_t>(file.lRead());
    }
    V3f centre;
    centre.x = file.fRead();
    centre.y = file.fRead();
    centre.z = file.fRead();
    const float radius = file.fRead();
    double start = 0.0, end = 0.0;
    if (v >= 5) {
        start = file.dRead();
        end = file.dRead();
    } else {
        start = file.fRead();
        end = file.fRead();
    }
    // Fields that an older version lacks start from the arc's present values, so assigning them at
    // the end changes nothing.
    uint32_t color = m_crColor;
    uint16_t style = m_nStyle;
    if (v >= 1) {
        color = static_cast<uint32_t>(file.lRead());
        style = static_cast<uint16_t>(file.lRead());
    }
    float dimText = m_fDimTextHeight, thickness = m_fThickness;
    V3f normal = m_normal;
    if (v >= 2) dimText = file.fRead();
    if (v >= 3) {
        normal.x = file.fRead();
        normal.y = file.fRead();
        normal.z = file.fRead();
        thickness = file.fRead();
    }
    std::unique_ptr<Tensa::Ellipse2f> ellipse;
    // Six floats of 4 bytes follow a flag of 1. With another flag the local stays null, which from
    // version 4 on clears the arc's ellipse; older chunks leave it alone.
    if (v >= 4 && file.BRead() == 1) {
        if (BytesLeft(file, chunk) < 24) return 0;
        float f[6];
        for (float& x : f) x = file.fRead();
        ellipse = std::make_unique<Tensa::Ellipse2f>(Tensa::Vector2f(centre.x, centre.y), Tensa::Vector2f(f[0], f[1]),
                                                     Tensa::Vector2f(f[2], f[3]), f[4], f[5]);
    }

    // Done before m_crColor is assigned, so for versions 1 to 5 the colour read from the chunk is
    // the one that stays.
    if (v <= 5) SetColormod(words[0], words[1]);
    m_center = centre;
    m_fRadius = radius;
    m_dStartAngle = start;
    m_dEndAngle = end;
    if (v >= 1) {
        m_crColor = color;
        m_nStyle = style;
    }
    m_fDimTextHeight = dimText;
    m_normal = normal;
    m_fThickness = thickness;
    if (v >= 4) m_pEllipse = std::move(ellipse);
    m_pSegment.reset();
    BoundsChanged();
    return 1;
}

int CDxfArc::ReadFromProFile(CBinInputFile& file, uint32_t version)
{
    const bool words = version >= kProWithWords;
    // Gives 6 floats without the words, 9 with them and 10 with the layer as well, all within
    // v[12].
    const size_t count = (words ? 3 : 1) + (words ? 3 : 2) + 3 + (version >= kProWithLayer ? 1 : 0);
    if (file.GetRemaining() < count * 4) return 0;
    float v[12];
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
    // Lengths are divided by 100, so 250 becomes 2.5; the angles below are taken as they stand.
    V3f centre(v[at] / 100.0f, v[at + 1] / 100.0f, 0.0f);
    at += 2;
    if (words) centre.z = v[at++] / 100.0f;
    const float radius = v[at++] / 100.0f;
    const double start = v[at];
    const double end = v[at + 1];
    at += 2;
    // -1 stands for an entity without layer, as in the line's records.
    if (version >= kProWithLayer && !FloatToInt(v[at], -1, 0xFFFF, layer)) return 0;

    if (words) {
        SetColormod(static_cast<uint16_t>(word1), static_cast<uint16_t>(word2));
        m_nGroupNr = static_cast<uint16_t>(group);
    } else {
        // Codes above 256 count as 256 and the argument is one less: 1 gives 0, 300 gives 255 and
        // 0 gives -1.
        SetColor(GetColormod(std::min(colorCode, 256) - 1));
    }
    m_center = centre;
    m_fRadius = radius;
    m_dStartAngle = start;
    m_dEndAngle = end;
    // A layer of -1 becomes 65535 in the 16-bit word.
    if (version >= kProWithLayer) m_nLayerNr = static_cast<uint16_t>(layer);
    m_pSegment.reset();
    BoundsChanged();
    return 1;
}

// Each field is a tag followed by its value, and TagLast ends the list. On loading, the tags may
// come in any order, and a repeated one overwrites the earlier value.
void CDxfArc::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << TagCenter;
        fw::operator<<(ar, m_center);
        ar << TagRadius << m_fRadius << TagStartAngle << m_dStartAngle << TagEndAngle << m_dEndAngle;
        // From here on, fields at the tested values are left out. A loading arc then keeps what it
        // already holds, so these values come back only if that arc has them too.
        if (m_normal != V3f(0.0f, 0.0f, 1.0f)) {
            ar << TagNormal;
            fw::operator<<(ar, m_normal);
        }
        if (m_fThickness != 0.0f) ar << TagThickness << m_fThickness;
        if (m_pEllipse) {
            ar << TagEllipse;
            WriteEllipse(ar, *m_pEllipse);
        }
        if (m_fDimTextHeight != 0.0f) ar << TagDimTextHeight << m_fDimTextHeight;
        if (m_fLeftWidth != 0.0f) ar << TagLeftWidth << m_fLeftWidth;
        if (m_fRightWidth != 0.0f) ar << TagRightWidth << m_fRightWidth;
        if (m_fDimArrowLength != 0.01f) ar << TagDimArrowLength << m_fDimArrowLength;
        ar << TagLast;
        return;
    }

    // Read into locals so that a bad record leaves the arc as it was.
    V3f centre = m_center, normal = m_normal;
    float radius = m_fRadius, thickness = m_fThickness, dimText = m_fDimTextHeight, left = m_fLeftWidth,
          right = m_fRightWidth, arrow = m_fDimArrowLength;
    double start = m_dStartAngle, end = m_dEndAngle;
    // A copy of the present ellipse, so that a record without the ellipse tag keeps it.
    std::unique_ptr<Tensa::Ellipse2f> ellipse(m_pEllipse ? new Tensa::Ellipse2f(*m_pEllipse) : nullptr);
    for (bool done = false; !done;) {
        uint8_t tag = TagLast;
        ar >> tag;
        switch (tag) {
        case TagLast: done = true; break;
        case TagCenter: fw::operator>>(ar, centre); break;
        case TagRadius: ar >> radius; break;
        case TagStartAngle: ar >> start; break;
        case TagEndAngle: ar >> end; break;
        case TagNormal: fw::operator>>(ar, normal); break;
        case TagThickness: ar >> thickness; break;
        case TagEllipse:
            ellipse = std::make_unique<Tensa::Ellipse2f>();
            ReadEllipse(ar, *ellipse);
            break;
        case TagDimTextHeight: ar >> dimText; break;
        case TagLeftWidth: ar >> left; break;
        case TagRightWidth: ar >> right; break;
        case TagDimArrowLength: ar >> arrow; break;
        // The length of an unknown field cannot be told, so it cannot be skipped and the record is
        // refused.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    m_center = centre;
    m_normal = normal;
    m_fRadius = radius;
    m_fThickness = thickness;
    m_fDimTextHeight = dimText;
    m_fLeftWidth = left;
    m_fRightWidth = right;
    m_fDimArrowLength = arrow;
    m_dStartAngle = start;
    m_dEndAngle = end;
    m_pEllipse = std::move(ellipse);
    m_pSegment.reset();
    BoundsChanged();
}

} // namespace Zeichna
