/*
 * Writes and reads the record of one road in the project stream: a run of plain settings first,
 * then the profile drawings. WriteRecord puts down one fixed layout of settings, while ReadRecord
 * walks the same sequence and uses the version word to decide which fields are present and which
 * get defaults. The settings carry no names or tags, so both methods must keep the same order and
 * number types. Once the drawings are in, the reader turns stored lines into profile curves and
 * derives curves that the record lacks.
 */
#include "program/model/terrain/RoadParams.h"

#include "program/model/terrain/SlopeCurve.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <cmath>

namespace {

// Version words of the project stream from which the record holds more.
constexpr int32_t kWithSlopeAngles = 0x13131346;
// The nested tests in ReadRecord rely on these words rising from markings to margins, lanes and
// colours: margins are looked for only inside the markings branch.
constexpr int32_t kWithMarkings = 0x13131347;
constexpr int32_t kWithFillAreas = 0x13131348;
constexpr int32_t kWithCurveSteps = 0x13131349;
constexpr int32_t kWithMargins = 0x13131351;
constexpr int32_t kWithLanes = 0x13131354;
constexpr int32_t kWithColours = 0x131313A3;

// The stream holds these settings as doubles; a float widened on writing and narrowed here comes
// back with the same value.
void FloatAsDouble(Zeichna::CBinInputFile& file, float& field)
{
    field = static_cast<float>(file.dRead());
}

} // namespace

void CRoadParams::WriteRecord(Zeichna::CBinOutputFile& file, int32_t version) const
{
    for (float v : {m_fTotalLength, m_fResolution, m_fWidth, m_fDSLeft, m_fDSRight, m_fDiaResolutionRadius,
                    m_fDiaResolutionRot, m_fDiaResolutionWidth, m_fDiaResolutionIncl, m_fDiaResolutionSAngle})
        file.dWrite(v);
    for (int32_t v : {m_nAxisMode, m_bBSLeft, m_bBSRight, static_cast<int32_t>(m_nRoadId), m_bRotLEquR, m_bWidthLEquR,
                      m_bUseSProfile})
        file.lWrite(v);
    file.dWrite(m_fDashLength);
    file.dWrite(m_fDashGap);
    file.lWrite(m_nLeftEdgeMarking);
    // The first lane marking goes out twice, here and again with the whole array below; the reader
    // takes both, and the later one stands.
    file.lWrite(m_nLaneMarking[0]);
    file.lWrite(m_nRightEdgeMarking);
    file.dWrite(m_fMarginLeft);
    file.dWrite(m_fMarginRight);
    for (float w : m_fLaneWidth) file.dWrite(w);
    file.lWrite(m_nLaneCount);
    for (int32_t m : m_nLaneMarking) file.lWrite(m);
    for (uint32_t c : m_crMarkingColour) file.lWrite(static_cast<int32_t>(c));
    file.lWrite(m_bFillAreas);
    for (const Zeichna::CDxfDraw* d :
         {&m_AxisDraw, &m_RotationDraw, &m_ElevationDraw, &m_WidthDraw, &m_SlopeProfileDraw, &m_SlopeAngleDraw})
        d->SaveObjects(file, version);
}

bool CRoadParams::ReadRecord(Zeichna::CBinInputFile& file, int32_t v)
{
    // The counter is compared once after the settings instead of checking each read, so a record
    // cut short is refused before the drawings are touched.
    const uint64_t shortBefore = file.GetShortReads();
    for (float* f : {&m_fTotalLength, &m_fResolution, &m_fWidth, &m_fDSLeft, &m_fDSRight}) FloatAsDouble(file, *f);
    if (v >= kWithCurveSteps) {
        for (float* f : {&m_fDiaResolutionRadius, &m_fDiaResolutionRot, &m_fDiaResolutionWidth, &m_fDiaResolutionIncl,
                         &m_fDiaResolutionSAngle})
            FloatAsDouble(file, *f);
    } else {
        // Before that version one step served all five curves.
        const float step = static_cast<float>(file.dRead());
        m_fDiaResolutionRadius = m_fDiaResolutionRot = m_fDiaResolutionWidth = m_fDiaResolutionIncl =
            m_fDiaResolutionSAngle = step;
    }
    m_nAxisMode = file.lRead();
    m_bBSLeft = file.lRead();
    m_bBSRight = file.lRead();
    m_nRoadId = static_cast<uint16_t>(file.lRead());
    m_bRotLEquR = file.lRead();
    m_bWidthLEquR = file.lRead();
    m_bUseSProfile = file.lRead();

    auto whiteColours = [this] {
        for (uint32_t& c : m_crMarkingColour) c = 0xFFFFFF;
    };
    // A record from before the markings has no bytes for them, so nothing is read here and the
    // road gets one lane without markings.
    if (v < kWithMarkings) {
        m_fDashLength = 6.0f;
        m_fDashGap = 9.0f;
        m_nLeftEdgeMarking = m_nRightEdgeMarking = 0;
        for (int32_t& m : m_nLaneMarking) m = 0;
        m_nLaneCount = 1;
        m_fMarginLeft = m_fMarginRight = 0.0f;
        for (float& w : m_fLaneWidth) w = 0.0f;
        whiteColours();
    } else {
        FloatAsDouble(file, m_fDashLength);
        FloatAsDouble(file, m_fDashGap);
        m_nLeftEdgeMarking = file.lRead();
        // Read even where the branch for records without margins clears it again, since its bytes
        // must be passed to reach the next field.
        m_nLaneMarking[0] = file.lRead();
        m_nRightEdgeMarking = file.lRead();
        m_nLaneCount = 2;
        if (v < kWithMargins) {
            m_fMarginLeft = m_fMarginRight = 0.0f;
            for (float& w : m_fLaneWidth) w = 0.0f;
            m_nLaneCount = 1;
            for (int32_t& m : m_nLaneMarking) m = 0;
            whiteColours();
        } else {
            FloatAsDouble(file, m_fMarginLeft);
            FloatAsDouble(file, m_fMarginRight);
            if (v >= kWithLanes) {
                for (float& w : m_fLaneWidth) FloatAsDouble(file, w);
                m_nLaneCount = file.lRead();
                for (int32_t& m : m_nLaneMarking) m = file.lRead();
                if (v >= kWithColours)
                    for (uint32_t& c : m_crMarkingColour) c = static_cast<uint32_t>(file.lRead());
                else
                    whiteColours();
            }
        }
    }
    // A record without this field means unfilled areas, not the 1 a new road starts with.
    m_bFillAreas = v >= kWithFillAreas ? file.lRead() : 0;
    if (file.GetShortReads() != shortBefore) return false;

    for (Zeichna::CDxfDraw* d : {&m_AxisDraw, &m_RotationDraw, &m_ElevationDraw, &m_WidthDraw, &m_SlopeProfileDraw}) {
        d->RemoveAllEntities();
        if (!d->ReadObjects(file, false)) return false;
    }
    if (v >= kWithSlopeAngles) {
        m_SlopeAngleDraw.RemoveAllEntities();
        if (!m_SlopeAngleDraw.ReadObjects(file, false)) return false;
    }
    for (Zeichna::CDxfDraw* d : {&m_RotationDraw, &m_WidthDraw, &m_SlopeAngleDraw}) d->UnGroup(0);
    // The curve getters used further down need SlopeCurve entities, so the conversion has to come
    // before missing curves are looked for.
    ConvertLinesToCurves(m_AxisDraw, true);
    for (Zeichna::CDxfDraw* d :
         {&m_RotationDraw, &m_ElevationDraw, &m_WidthDraw, &m_SlopeProfileDraw, &m_SlopeAngleDraw})
        ConvertLinesToCurves(*d, false);
    // Needs the settings read above, since angles, length and spacing come from them. An angle of
    // 5 degrees becomes tan(5 degrees) * 100, about 8.75 percent.
    if (v < kWithSlopeAngles) {
        // Older files hold no slope-angle curves: the defaults of the two angles.
        const float angles[2] = {static_cast<float>(std::tan(m_fDSLeft * 3.14159265358979323846 / 180.0) * 100.0),
                                 static_cast<float>(std::tan(m_fDSRight * 3.14159265358979323846 / 180.0) * 100.0)};
        const uint32_t colours[2] = {0xFF00FF, 0x800080};
        m_SlopeAngleDraw.RemoveAllEntities();
        for (int i = 0; i < 2; ++i) {
            util::ref_ptr<SlopeCurve> curve(new SlopeCurve(SlopeCurve::ProfilePlain));
            curve->SetColor(colours[i]);
            curve->Resample(m_fTotalLength, m_fDiaResolutionSAngle, angles[i]);
            m_SlopeAngleDraw.AddEntityImpl(curve.get(), false);
        }
    }
    // An axis drawing with just the radius curve gets its curvature as the second curve: a radius
    // of 100 gives 0.01, and a radius of 0, which means straight, stays 0.
    if (GetAxisCurve(0) && !GetAxisCurve(1)) {
        util::ref_ptr<SlopeCurve> curvature(new SlopeCurve(SlopeCurve::ProfileCurvature));
        curvature->SetColor(0x000080);
        curvature->SetPoints(GetAxisCurve(0)->GetPoints(), SlopeCurve::ConvertRadiusToCurvature);
        m_AxisDraw.AddEntityImpl(curvature.get(), false);
    }
    // A single stored cross-section serves both sides: the right one starts as a copy that can
    // then change on its own.
    if (GetSlopeProfileCurve(0) && !GetSlopeProfileCurve(1)) {
        util::ref_ptr<SlopeCurve> right(new SlopeCurve(*GetSlopeProfileCurve(0)));
        right->SetColor(0x008000);
        m_SlopeProfileDraw.AddEntityImpl(right.get(), false);
    }
    return true;
}
