/*
 * Saves and loads a spline through an archive as one-byte tags, each followed by its value, up to
 * a closing zero tag, and makes the spline's DXF output object. Storing calls Refit first and
 * leaves out values equal to fixed defaults. Loading starts from the object's present values, so a
 * field whose tag is absent keeps what it had; the results reach the members only after the
 * closing tag.
 */
#include "zeichna/entities/DxfSpline.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/entities/DxfOutSplineObject.h"

#include <cmath>
#include <new>

namespace Zeichna {

namespace {

using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

// These numbers are the stored format, so giving one a new meaning would misread existing
// archives. Loading takes the tags in whatever order they come.
enum Tag : uint8_t {
    TagEnd = 0,
    TagFlags = 1,
    TagFitPoints = 2,
    TagFitTolerance = 3,
    TagStartTangent = 4,
    TagEndTangent = 5,
    TagNormal = 6,
    TagCurve = 10,
    TagDimTextHeight = 11,
    TagDimArrowLength = 12,
};

// The length need not be 1. Components as small as 1e-200 square to 0 in double and count as a
// zero normal.
bool IsUsableNormal(const V3d& n)
{
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && n.SquaredLength() > 0.0;
}

} // namespace

void DxfSpline::Serialize(fw::CArchive& ar)
{
    if (ar.IsStoring()) {
        Refit();
        CDxfObject::Serialize(ar);
        if (m_nSplineFlags != 0) ar << static_cast<uint8_t>(TagFlags) << m_nSplineFlags;
        if (!m_fitPoints.Empty()) {
            ar << static_cast<uint8_t>(TagFitPoints) << static_cast<uint32_t>(m_fitPoints.Size());
            for (const V3f& p : m_fitPoints) fw::operator<<(ar, p);
        }
        if (m_dFitTolerance != 0.0) ar << static_cast<uint8_t>(TagFitTolerance) << m_dFitTolerance;
        if (m_startTangent != V3d()) {
            ar << static_cast<uint8_t>(TagStartTangent);
            fw::operator<<(ar, m_startTangent);
        }
        if (m_endTangent != V3d()) {
            ar << static_cast<uint8_t>(TagEndTangent);
            fw::operator<<(ar, m_endTangent);
        }
        // Left out when it is exactly +z; a reader gets it back only if the object it loads into
        // starts with that normal.
        if (m_normal != V3d(0.0, 0.0, 1.0)) {
            ar << static_cast<uint8_t>(TagNormal);
            fw::operator<<(ar, m_normal);
        }
        ar << static_cast<uint8_t>(TagCurve);
        m_curve.Write(ar);
        if (m_fDimTextHeight != 0.6f) ar << static_cast<uint8_t>(TagDimTextHeight) << m_fDimTextHeight;
        if (m_fDimArrowLength != 0.01f) ar << static_cast<uint8_t>(TagDimArrowLength) << m_fDimArrowLength;
        ar << static_cast<uint8_t>(TagEnd);
        return;
    }

    CDxfObject::Serialize(ar);
    // Read into copies so that a bad record leaves the spline as it was.
    uint16_t flags = m_nSplineFlags;
    util::PodVector<V3f> fitPoints = m_fitPoints;
    double tolerance = m_dFitTolerance;
    V3d startTangent = m_startTangent;
    V3d endTangent = m_endTangent;
    V3d normal = m_normal;
    NurbCurve curve = m_curve;
    float textHeight = m_fDimTextHeight;
    float arrowLength = m_fDimArrowLength;
    for (;;) {
        uint8_t tag = TagEnd;
        ar >> tag;
        if (tag == TagEnd) break;
        switch (tag) {
        case TagFlags: ar >> flags; break;
        case TagFitPoints: {
            uint32_t count = 0;
            ar >> count;
            // The count comes from the archive, so it is checked before it sizes the array. A
            // point takes 12 bytes, and the product is formed in 64 bits: 0x15555556 points would
            // wrap to 8 bytes in 32 bits and pass.
            if (static_cast<uint64_t>(count) * 12u > ar.BytesRemaining()) ar.Fail(fw::ArchiveException::endOfFile);
            util::PodVector<V3f> points;
            points.Resize(count);
            for (V3f& p : points) fw::operator>>(ar, p);
            fitPoints.Swap(points);
            break;
        }
        case TagFitTolerance: ar >> tolerance; break;
        case TagStartTangent: fw::operator>>(ar, startTangent); break;
        case TagEndTangent: fw::operator>>(ar, endTangent); break;
        case TagNormal:
            fw::operator>>(ar, normal);
            // A zero normal has no plane: no frame can be built from it.
            if (!IsUsableNormal(normal)) ar.Fail(fw::ArchiveException::genericException);
            break;
        case TagCurve: curve.Read(ar); break;
        case TagDimTextHeight: ar >> textHeight; break;
        case TagDimArrowLength: ar >> arrowLength; break;
        // A tag carries no length, so an unknown one cannot be skipped and the load fails.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    m_nSplineFlags = flags;
    m_fitPoints.Swap(fitPoints);
    m_dFitTolerance = tolerance;
    m_startTangent = startTangent;
    m_endTangent = endTangent;
    m_normal = normal;
    m_curve = std::move(curve);
    m_fDimTextHeight = textHeight;
    m_fDimArrowLength = arrowLength;
    // The members above were set directly, without setters, so caches and bounds have to be
    // dropped here.
    ClearCaches();
    BoundsChanged();
}

dxfout::EntityObject* DxfSpline::DxfOut() const
{
    // Gives null when memory runs out.
    return new (std::nothrow) dxfout::SplineObject(*this);
}

} // namespace Zeichna
