/*
 * Stores and loads a line in three forms: a versioned chunk, flat float records with one segment
 * each, and a tagged archive stream. Chunks and flat records hold arcs as radii, while the archive
 * writes bulges and still accepts radii. The readers check counts or sizes against the data left
 * before they fill their buffers, and afterwards reset the flags of facts derived from the old
 * lists. DxfOut() picks the object for the DXF export.
 */
#include "zeichna/entities/DxfLine.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/DxfOutLineObjects.h"
#include "zeichna/entities/StorageHelpers.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace Zeichna {

namespace {

using V3f = Tensa::Vector3f;

constexpr int32_t kChunkVersion = 4;
// Format thresholds in ascending order. A version includes the fields of the lower thresholds, so
// writer and reader test with >= in the same sequence.
constexpr uint32_t kProWithZ = 0x13131317u;
constexpr uint32_t kProWithReserved = 0x13131325u;
constexpr uint32_t kProWithRadius = 0x1313133Fu;
constexpr uint32_t kProWithWidths = 0x1313134Fu;
constexpr uint32_t kProWithLayer = 0x131313A6u;
constexpr uint32_t kProFirstRecord = 0x8000u;

// The product is formed in 64 bits, where a 32-bit count times these small item sizes cannot
// overflow. The sign is tested first, since a negative count would turn into a huge unsigned one.
bool CountFits(int32_t count, uint64_t itemSize, uint64_t bytesLeft)
{
    return count >= 0 && static_cast<uint64_t>(count) * itemSize <= bytesLeft;
}

// Checks the count before the caller sizes a list by it, so a damaged count ends in an archive
// error instead of a huge allocation.
int32_t ReadCount(fw::CArchive& ar, uint64_t itemSize)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0) ar.Fail(fw::ArchiveException::genericException);
    if (static_cast<uint64_t>(count) * itemSize > ar.BytesRemaining()) ar.Fail(fw::ArchiveException::endOfFile);
    return count;
}

} // namespace

// The order of the fields is the format, and ReadChunk() has to follow it. The point count
// includes the repeated last vertex of a closed line, as there is no closed mark; the reader calls
// CheckClosed() for that.
int CDxfLine::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, kChunkVersion, &file);
    CDxfObject::SaveChunk(file, draw);
    file.fWrite(m_fLeftWidth);
    file.fWrite(m_fRightWidth);
    file.lWrite(static_cast<int32_t>(m_points.Size()));
    for (const V3f& p : m_points) {
        file.fWrite(p.x);
        file.fWrite(p.y);
        file.fWrite(p.z);
    }
    file.lWrite(static_cast<int32_t>(m_bulges.Size()));
    // Written as radii; ConvertToBulges() turns them back on loading.
    for (size_t i = 0; i < m_bulges.Size(); ++i) file.fWrite(ToRadius(i, m_bulges[i]));
    file.lWrite(static_cast<int32_t>(m_crColor));
    file.lWrite(static_cast<int32_t>(m_nStyle));
    file.fWrite(m_fDimTextHeight);
    file.fWrite(0.0f);
    file.fWrite(0.0f);
    file.fWrite(1.0f);
    chunk.CloseChunk(&file);
    return 1;
}

int CDxfLine::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    const int32_t version = chunk.GetVersion();
    // Chunks up to version 3 carry four colour words here, ahead of the widths. They have to be
    // consumed even though newer chunks lack them, or the following fields would be read out of
    // step.
    if (version <= 3) {
        const uint16_t c1 = static_cast<uint16_t>(file.lRead());
        const uint16_t c2 = static_cast<uint16_t>(file.lRead());
        const uint16_t f1 = static_cast<uint16_t>(file.lRead());
        const uint16_t f2 = static_cast<uint16_t>(file.lRead());
        SetColormod(c1, c2);
        SetCmFill(f1, f2);
    }
    const float left = file.fRead();
    const float right = file.fRead();
    const int32_t n = file.lRead();
    // A point takes three floats, 12 bytes. Both lists are read into locals, so a count that does
    // not fit returns 0 before the widths, points and bulges are replaced.
    if (!CountFits(n, 12, BytesLeft(file, chunk))) return 0;
    PointList points;
    points.Resize(static_cast<size_t>(n));
    for (V3f& p : points) {
        p.x = file.fRead();
        p.y = file.fRead();
        p.z = file.fRead();
    }
    const int32_t m = file.lRead();
    if (!CountFits(m, 4, BytesLeft(file, chunk))) return 0;
    util::PodVector<float> radii;
    radii.Resize(static_cast<size_t>(m));
    for (float& r : radii) r = file.fRead();

    m_fLeftWidth = left;
    m_fRightWidth = right;
    RemoveAllPoints();
    m_points = std::move(points);
    // Holds radii until ConvertToBulges() runs at the end.
    m_bulges = std::move(radii);
    if (version >= 1) {
        m_crColor = static_cast<uint32_t>(file.lRead());
        m_nStyle = static_cast<uint16_t>(file.lRead());
    }
    if (version >= 2) m_fDimTextHeight = file.fRead();
    if (version >= 3) {
        // The three trailing floats are read to keep the position right and are not used.
        file.fRead();
        file.fRead();
        file.fRead();
    }
    CheckClosed();
    m_nFlags &= ~static_cast<uint32_t>(FlagWidthsKnown);
    ConvertToBulges();
    return 1;
}

// Writes one record per segment, so an inner vertex appears twice, as the end of one record and
// the start of the next. Lengths are multiplied by 100, which ReadFromProFile() undoes. A line
// with fewer than two points writes nothing and still counts as success.
int CDxfLine::WriteToProFile(CBinOutputFile& file, uint32_t version, const CDxfDraw* draw) const
{
    if (m_points.Size() < 2) return 1;
    const uint32_t red = m_crColor & 0xFF;
    const uint32_t green = (m_crColor >> 8) & 0xFF;
    const uint32_t blue = (m_crColor >> 16) & 0xFF;
    const uint32_t word1 = ((m_nStyle & 0xFFu) << 8) + red;
    const float layer = static_cast<float>(draw ? draw->GetLayers()->GetItemIndex(m_pLayer) : -1);
    const auto point = [&](const V3f& p) {
        file.fWrite(p.x * 100.0f);
        file.fWrite(p.y * 100.0f);
        if (version >= kProWithZ) file.fWrite(p.z * 100.0f);
    };
    for (size_t i = 0; i + 1 < m_points.Size(); ++i) {
        // The top bit of the first word marks the start of a line. The style's low byte occupies
        // the same upper half, so the bit is masked out of later records. With style 2 and red 255
        // the word is 767, and 33535 in the first record. Values up to 0xFFFF are exact in a
        // float.
        const uint32_t first = i == 0 ? (word1 | kProFirstRecord) : (word1 & ~kProFirstRecord);
        file.fWrite(static_cast<float>(first));
        file.fWrite(static_cast<float>((green << 8) + blue));
        file.fWrite(static_cast<float>(m_nGroupNr));
        point(m_points[i]);
        point(m_points[i + 1]);
        if (version >= kProWithReserved)
            for (float f : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}) file.fWrite(f);
        if (version >= kProWithRadius) file.fWrite(ToRadius(i, GetBulge(i)) * 100.0f);
        if (version >= kProWithWidths) {
            file.fWrite(m_fLeftWidth * 100.0f);
            file.fWrite(m_fRightWidth * 100.0f);
            file.fWrite(static_cast<float>(GetCmFill1()));
            file.fWrite(static_cast<float>(GetCmFill2()));
        }
        if (version >= kProWithLayer) file.fWrite(layer);
    }
    return 1;
}

// Reads a single record and appends its segment to the line, so a polyline builds up over repeated
// calls. On a short or invalid record it returns 0 and leaves the line unchanged.
int CDxfLine::ReadFromProFile(CBinInputFile& file, uint32_t version)
{
    const bool words = version >= kProWithZ;
    // Number of floats in a record of this version: at least 1 + 4 = 5, at most 3 + 6 + 6 + 1 + 4
    // + 1 = 21, which fits the buffer of 32.
    size_t count = (words ? 3 : 1) + (version >= kProWithZ ? 6 : 4);
    if (version >= kProWithReserved) count += 6;
    if (version >= kProWithRadius) count += 1;
    if (version >= kProWithWidths) count += 4;
    if (version >= kProWithLayer) count += 1;
    if (file.GetRemaining() < count * 4) return 0;
    float v[32];
    for (size_t k = 0; k < count; ++k) v[k] = file.fRead();

    // Every integer is checked before anything changes.
    size_t at = 0;
    int32_t word1 = 0, word2 = 0, group = 0, colorCode = 0;
    if (words) {
        if (!FloatToInt(v[0], 0, 0xFFFF, word1) || !FloatToInt(v[1], 0, 0xFFFF, word2) ||
            !FloatToInt(v[2], 0, 0xFFFF, group))
            return 0;
        at = 3;
    } else {
        if (!FloatToInt(v[0], 0, 0xFFFF, colorCode)) return 0;
        at = 1;
    }
    V3f a(v[at] / 100.0f, v[at + 1] / 100.0f, 0.0f);
    at += 2;
    if (version >= kProWithZ) a.z = v[at++] / 100.0f;
    V3f b(v[at] / 100.0f, v[at + 1] / 100.0f, 0.0f);
    at += 2;
    if (version >= kProWithZ) b.z = v[at++] / 100.0f;
    if (version >= kProWithReserved) at += 6;
    const float radius = version >= kProWithRadius ? v[at++] / 100.0f : 0.0f;
    // Records too old to hold widths keep the widths the line already has.
    float left = m_fLeftWidth, right = m_fRightWidth;
    int32_t fill1 = 0, fill2 = 0;
    if (version >= kProWithWidths) {
        left = v[at] / 100.0f;
        right = v[at + 1] / 100.0f;
        if (!FloatToInt(v[at + 2], 0, 0xFFFF, fill1) || !FloatToInt(v[at + 3], 0, 0xFFFF, fill2)) return 0;
        at += 4;
    }
    int32_t layer = 0;
    // -1 stands for a line without layer, as in the chunks.
    if (version >= kProWithLayer && !FloatToInt(v[at], -1, 0xFFFF, layer)) return 0;

    if (words) {
        SetColormod(static_cast<uint16_t>(word1), static_cast<uint16_t>(word2));
        m_nGroupNr = static_cast<uint16_t>(group);
    } else {
        SetColor(GetColormod(std::min(colorCode, 256) - 1));
    }
    m_points.PushBack(a);
    m_points.PushBack(b);
    // Pushed twice so that the list stays as long as the point list; the second entry only fills
    // the place of the last vertex.
    m_bulges.PushBack(radius);
    m_bulges.PushBack(radius);
    if (version < kProWithWidths) {
        SetFillColor(m_crColor);
    } else {
        m_fLeftWidth = left;
        m_fRightWidth = right;
        SetCmFill(static_cast<uint16_t>(fill1 | (group >= 32000 ? 0x200 : 0)), static_cast<uint16_t>(fill2));
    }
    if (std::fabs(m_fLeftWidth) < 0.001f && std::fabs(m_fRightWidth) < 0.001f && !IsFilled()) SetFillColor(m_crColor);
    if (version >= kProWithLayer) m_nLayerNr = static_cast<uint16_t>(layer);
    // From the second record on, the new start point repeats the previous end and is removed. With
    // radii r1, r1, r2, r2 the entry at index 1 goes, the filler of the previous record, leaving
    // r1, r2, r2 for three points.
    if (m_points.Size() >= 3) {
        m_points.Erase(m_points.Size() - 2);
        m_bulges.Erase(m_bulges.Size() - 3);
    }
    m_nFlags &= ~static_cast<uint32_t>(FlagWidthsKnown | FlagBulgesKnown);
    ClearSegments();
    return 1;
}

// Stores tagged fields in any order up to tag 0 and omits values equal to a fixed default. Reading
// leaves an omitted value as the line holds it, so the result matches only if the line still has
// those defaults beforehand.
void CDxfLine::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        const int32_t n = GetNumPoints();
        if (n > 0) {
            // The count leaves out the repeated vertex of a closed line; the flag byte after it
            // tells the reader to add it again.
            ar << static_cast<uint8_t>(1) << n << static_cast<uint8_t>(m_bClosed ? 1 : 0);
            for (int32_t i = 0; i < n; ++i) fw::operator<<(ar, m_points[static_cast<size_t>(i)]);
        }
        if (m_fLeftWidth != 0.0f) ar << static_cast<uint8_t>(4) << m_fLeftWidth;
        if (m_fRightWidth != 0.0f) ar << static_cast<uint8_t>(5) << m_fRightWidth;
        if (m_fDimTextHeight != 0.6f) ar << static_cast<uint8_t>(6) << m_fDimTextHeight;
        if (m_bPLineGen) ar << static_cast<uint8_t>(7);
        if (!m_bulges.Empty()) {
            ar << static_cast<uint8_t>(8) << static_cast<int32_t>(m_bulges.Size());
            for (float b : m_bulges) ar << b;
        }
        if (!m_widths.Empty()) {
            ar << static_cast<uint8_t>(9) << static_cast<int32_t>(m_widths.Size());
            for (const VertexWidths& w : m_widths) ar << w.leftStart << w.rightStart << w.leftEnd << w.rightEnd;
        }
        if (m_fDefStartWidth != 0.0f) ar << static_cast<uint8_t>(10) << m_fDefStartWidth;
        if (m_fDefEndWidth != 0.0f) ar << static_cast<uint8_t>(11) << m_fDefEndWidth;
        if (m_normal != V3f(0.0f, 0.0f, 1.0f)) {
            ar << static_cast<uint8_t>(12);
            fw::operator<<(ar, m_normal);
        }
        if (m_fThickness != 0.0f) ar << static_cast<uint8_t>(13) << m_fThickness;
        if (IsPolyline3D()) ar << static_cast<uint8_t>(14);
        if (m_nSplineMode != 0) ar << static_cast<uint8_t>(15) << m_nSplineMode;
        if (m_fDimArrowLength != 0.01f) ar << static_cast<uint8_t>(16) << m_fDimArrowLength;
        ar << static_cast<uint8_t>(0);
        return;
    }

    // Read into locals so that a bad record leaves the line as it was. A list
    // in the record replaces the line's list whole: the line's lists are not
    // copied, and only a list read is moved in.
    PointList points;
    util::PodVector<float> bulges;
    util::PodVector<VertexWidths> widths;
    bool pointsRead = false, bulgesSeen = false, widthsRead = false;
    bool closed = m_bClosed;
    bool bulgesRead = false;
    bool plineGen = m_bPLineGen;
    bool polyline3D = IsPolyline3D();
    float left = m_fLeftWidth, right = m_fRightWidth, dimText = m_fDimTextHeight, defStart = m_fDefStartWidth,
          defEnd = m_fDefEndWidth, thickness = m_fThickness, arrow = m_fDimArrowLength;
    V3f normal = m_normal;
    uint8_t splineMode = m_nSplineMode;
    for (bool done = false; !done;) {
        uint8_t tag = 0;
        ar >> tag;
        switch (tag) {
        case 0: done = true; break;
        case 1: {
            int32_t n = 0;
            ar >> n;
            uint8_t c = 0;
            ar >> c;
            if (n < 0) ar.Fail(fw::ArchiveException::genericException);
            // Tested before the resize, so that the count cannot ask for more points than the
            // stream holds.
            if (!ar.CanRead(static_cast<uint64_t>(n) * 12)) ar.Fail(fw::ArchiveException::endOfFile);
            // A closed line needs a vertex to repeat.
            closed = c != 0 && n > 0;
            points.Resize(static_cast<size_t>(n) + (closed ? 1 : 0));
            static_assert(sizeof(V3f) == 3 * sizeof(float));
            // Fills the points as one run of floats, which needs a vector without padding; the
            // assertion above guards that.
            ar.ReadValues(reinterpret_cast<float*>(points.Data()), static_cast<size_t>(n) * 3);
            if (closed) points.Back() = points[0];
            pointsRead = true;
            break;
        }
        case 2:
        case 8: {
            const int32_t m = ReadCount(ar, 4);
            bulges.Resize(static_cast<size_t>(m));
            ar.ReadValues(bulges.Data(), bulges.Size());
            // Tag 2 holds radii and tag 8 bulges. Leaving this false for tag 2 makes
            // ConvertToBulges() run after the lists are moved in.
            bulgesRead = tag == 8;
            bulgesSeen = true;
            break;
        }
        case 3: {
            V3f ignored;
            // The value is dropped, but it must be read to reach the next tag.
            fw::operator>>(ar, ignored);
            break;
        }
        case 4: ar >> left; break;
        case 5: ar >> right; break;
        case 6: ar >> dimText; break;
        case 7: plineGen = true; break;
        case 9: {
            const int32_t k = ReadCount(ar, 16);
            widths.Resize(static_cast<size_t>(k));
            for (VertexWidths& w : widths) ar >> w.leftStart >> w.rightStart >> w.leftEnd >> w.rightEnd;
            widthsRead = true;
            break;
        }
        case 10: ar >> defStart; break;
        case 11: ar >> defEnd; break;
        case 12: fw::operator>>(ar, normal); break;
        case 13: ar >> thickness; break;
        case 14: polyline3D = true; break;
        case 15: ar >> splineMode; break;
        case 16: ar >> arrow; break;
        // Fields carry no length, so an unknown tag cannot be skipped and ends the reading.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    if (pointsRead) m_points = std::move(points);
    if (bulgesSeen) m_bulges = std::move(bulges);
    if (widthsRead) m_widths = std::move(widths);
    m_bClosed = closed;
    m_bPLineGen = plineGen;
    if (polyline3D) m_nFlags2 |= KindPolyline3D;
    m_fLeftWidth = left;
    m_fRightWidth = right;
    m_fDimTextHeight = dimText;
    m_fDefStartWidth = defStart;
    m_fDefEndWidth = defEnd;
    m_normal = normal;
    m_fThickness = thickness;
    m_fDimArrowLength = arrow;
    m_nSplineMode = splineMode;
    // A line marked as spline fit but without a stored mode gets mode 1, the fast quadratic curve
    // of CalcBSpline().
    if ((m_nStyle & StyleSplineFit) && m_nSplineMode == 0) m_nSplineMode = 1;
    m_nFlags &= ~static_cast<uint32_t>(FlagWidthsKnown | FlagBulgesKnown);
    if (!bulgesRead) ConvertToBulges();
    ClearSegments();
}

// Two points without bulge or width make a simple line object, anything else a polyline. The
// object is newly allocated for the caller, and the result is null when memory runs out.
dxfout::EntityObject* CDxfLine::DxfOut() const
{
    const bool bulged = HasBulges();
    const bool wide = HasWidths();
    if (m_points.Size() == 2 && !bulged && !wide) return new (std::nothrow) dxfout::LineObject(*this);
    return new (std::nothrow) dxfout::PolylineObject(*this);
}

} // namespace Zeichna
