/*
 * Holds a road's settings together with the curves and surfaces that depend on them.
 * InitDefaultProfiles builds the profile curves of six drawings afresh; the setters store a value
 * and then resample or refill the curves it affects. Each spline surface has two derived forms,
 * one for display and one for line intersection, which UpdateSurface rebuilds when a surface is
 * set, moved or loaded. IntersectLine works from the surfaces alone, so it finds nothing until
 * they are set and m_bUseBSplineSurface is on. Constructors and destructor keep the road's place
 * in g_pRoadList.
 */
#include "program/model/terrain/RoadParams.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/Archive.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/SlopeCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The index in these tables is the curve's place in its drawing, the same number NthCurve takes:
// on the axis 0 is the radius and 1 the curvature.
constexpr int32_t kAxisTypes[2] = {SlopeCurve::ProfileRadius, SlopeCurve::ProfileCurvature};
constexpr int32_t kPlainTypes[2] = {SlopeCurve::ProfilePlain, SlopeCurve::ProfilePlain};
// Colours keep red in the lowest byte, as ReadColour packs them, so 0x0000FF is pure red and
// 0xFF0000 pure blue.
constexpr uint32_t kAxisColours[2] = {0x0000FF, 0x000080};
constexpr uint32_t kRotationColours[2] = {0xFF0000, 0x800000};
constexpr uint32_t kElevationColours[1] = {0x00FF00};
constexpr uint32_t kWidthColours[2] = {0xFF00FF, 0x800080};
constexpr uint32_t kSlopeProfileColours[2] = {0x00FF00, 0x008000};
constexpr uint32_t kSlopeAngleColours[2] = {0xFF00FF, 0x800080};

// The slope settings are in degrees but the slope angle curves hold percent: 45 degrees becomes
// 100.
float SlopeGradient(float degrees)
{
    return static_cast<float>(std::tan(degrees * kPi / 180.0) * 100.0);
}

// "r g b" from the profile, written back in its plain form. Parts the text
// does not hold keep the default's.
uint32_t ReadColour(const wchar_t* key, const char* def)
{
    fw::Profile& profile = fw::AppProfile();
    int rgb[3] = {0, 0, 0};
    std::sscanf(def, "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
    const std::wstring text = profile.GetString(L"PARAMETERS", key, fw::FromUtf8(def));
    std::sscanf(fw::ToUtf8(text).c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
    // A part beyond a byte would spill into the next colour.
    for (int& c : rgb) c = std::clamp(c, 0, 255);
    // Written after the clamp, so the profile holds the values in use: "300 -5 20" is stored as
    // "255 0 20" and returned as 0x1400FF.
    profile.WriteString(L"PARAMETERS", key, fw::FromUtf8(KZVLib::FormatC("%d %d %d", rgb[0], rgb[1], rgb[2])));
    return static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]) << 16;
}

// Unlike the colours, these values are only read and not written back to the profile.
float ReadMarking(const wchar_t* key, const wchar_t* def)
{
    return static_cast<float>(KZVLib::LeadingDouble(fw::AppProfile().GetString(L"MARKING", key, def)));
}

} // namespace

CRoadParams::CRoadParams()
{
    ReadProfileSettings();
    // A road made while no list exists belongs to none; the destructor copes with that, since
    // RemoveRoad ignores a road it does not find.
    if (g_pRoadList) g_pRoadList->AddRoad(this);
}

// The copy takes over the profile drawings and settings, the road id included, and joins the list
// as its newest road. The surfaces are not among the copied members, so IntersectLine has nothing
// to hit on the copy until it is given its own.
CRoadParams::CRoadParams(const CRoadParams& other)
    : util::RefBase(other), m_AxisDraw(other.m_AxisDraw, false), m_RotationDraw(other.m_RotationDraw, false),
      m_ElevationDraw(other.m_ElevationDraw, false), m_WidthDraw(other.m_WidthDraw, false),
      m_SlopeProfileDraw(other.m_SlopeProfileDraw, false), m_SlopeAngleDraw(other.m_SlopeAngleDraw, false),
      m_nAxisMode(other.m_nAxisMode), m_fTotalLength(other.m_fTotalLength), m_fResolution(other.m_fResolution),
      m_fWidth(other.m_fWidth), m_bBSLeft(other.m_bBSLeft), m_bBSRight(other.m_bBSRight), m_fDSLeft(other.m_fDSLeft),
      m_fDSRight(other.m_fDSRight), m_fSWidthLeft(other.m_fSWidthLeft), m_fSWidthRight(other.m_fSWidthRight),
      m_fDiaResolutionSLeft(other.m_fDiaResolutionSLeft), m_fDiaResolutionSRight(other.m_fDiaResolutionSRight),
      m_fDiaResolutionRadius(other.m_fDiaResolutionRadius), m_fDiaResolutionRot(other.m_fDiaResolutionRot),
      m_fDiaResolutionIncl(other.m_fDiaResolutionIncl), m_fDiaResolutionWidth(other.m_fDiaResolutionWidth),
      m_fDiaResolutionSAngle(other.m_fDiaResolutionSAngle), m_nRoadId(other.m_nRoadId),
      m_bFillAreas(other.m_bFillAreas), m_bRotLEquR(other.m_bRotLEquR), m_bWidthLEquR(other.m_bWidthLEquR),
      m_bUseSProfile(other.m_bUseSProfile), m_bSlopeAngleLEquR(other.m_bSlopeAngleLEquR),
      m_bSlopeProfileLEquR(other.m_bSlopeProfileLEquR), m_bUseBSplineSurface(other.m_bUseBSplineSurface),
      m_nLeftEdgeMarking(other.m_nLeftEdgeMarking), m_nRightEdgeMarking(other.m_nRightEdgeMarking),
      m_nLaneCount(other.m_nLaneCount), m_fDashLength(other.m_fDashLength), m_fDashGap(other.m_fDashGap),
      m_fMarginLeft(other.m_fMarginLeft), m_fMarginRight(other.m_fMarginRight), m_crRoadColour(other.m_crRoadColour),
      m_crSlopeColour(other.m_crSlopeColour)
{
    std::copy(std::begin(other.m_nLaneMarking), std::end(other.m_nLaneMarking), m_nLaneMarking);
    std::copy(std::begin(other.m_fLaneWidth), std::end(other.m_fLaneWidth), m_fLaneWidth);
    std::copy(std::begin(other.m_crMarkingColour), std::end(other.m_crMarkingColour), m_crMarkingColour);
    if (g_pRoadList) g_pRoadList->AddRoad(this);
}

void CRoadParams::ReadProfileSettings()
{
    m_fDashLength = ReadMarking(L"LENGTH", L"6.0");
    m_fDashGap = ReadMarking(L"DISTBETWEEN", L"9.0");
    m_fMarginLeft = ReadMarking(L"MARGINLEFT", L"0.1");
    m_fMarginRight = ReadMarking(L"MARGINRIGHT", L"0.1");
    m_crRoadColour = ReadColour(L"COL3DROAD", "186 186 186");
    m_crSlopeColour = ReadColour(L"COL3DSLOPE", "0 128 0");
}

// Only entities whose class is exactly SlopeCurve are counted, because n drops only after the
// class test has passed. In a drawing of a line and two curves, n = 1 gives the third entity. The
// result is null when there are too few curves, and the drawing still owns it.
SlopeCurve* CRoadParams::NthCurve(const Zeichna::CDxfDraw& drawing, int n)
{
    if (n < 0) return nullptr;
    for (const auto& e : drawing.GetEntities())
        if (e->GetRuntimeClass() == SlopeCurve::GetThisClass() && n-- == 0) return static_cast<SlopeCurve*>(e.get());
    return nullptr;
}

// Both tables need at least count entries. A count of 0 just empties the drawing, which
// InitDefaultProfiles uses where the two sides need different values.
void CRoadParams::ResetCurves(Zeichna::CDxfDraw& drawing, int count, const int32_t types[], const uint32_t colours[],
                              float length, float step, float value)
{
    // Curves fetched with NthCurve before this point may be gone afterwards and have to be fetched
    // again.
    drawing.RemoveAllEntities();
    for (int i = 0; i < count; ++i) {
        util::ref_ptr<SlopeCurve> curve(new SlopeCurve(types[i]));
        curve->SetColor(colours[i]);
        curve->Resample(length, step, value);
        drawing.AddEntityImpl(curve.get(), false);
    }
}

void CRoadParams::ResampleCurves(const Zeichna::CDxfDraw& drawing, float length, float step, float value)
{
    // The first missing curve ends the loop, so a drawing without curves is left alone.
    for (int i = 0; SlopeCurve* curve = NthCurve(drawing, i); ++i) curve->Resample(length, step, value);
}

namespace {

// With the points removed first, nothing of the earlier profile, edits included, carries over into
// the new one.
void ClearAndResample(SlopeCurve* curve, float length, float step, float value)
{
    if (!curve) return;
    curve->RemoveAllPoints();
    curve->Resample(length, step, value);
}

} // namespace

// Needs the lengths, widths, steps and slope angles to be set beforehand, since every curve is
// derived from them. Whatever the six drawings held is discarded.
void CRoadParams::InitDefaultProfiles()
{
    const float l = m_fTotalLength;
    ResetCurves(m_AxisDraw, 2, kAxisTypes, kAxisColours, l, m_fDiaResolutionRadius, 0.0f);
    ResetCurves(m_RotationDraw, 2, kPlainTypes, kRotationColours, l, m_fDiaResolutionRot, 0.0f);
    ResetCurves(m_ElevationDraw, 1, kPlainTypes, kElevationColours, l, m_fDiaResolutionIncl, 0.0f);
    // Each width curve describes one side and starts at half the road width: a road 8 wide gives 4
    // on the left and 4 on the right.
    ResetCurves(m_WidthDraw, 2, kPlainTypes, kWidthColours, l, m_fDiaResolutionWidth, m_fWidth * 0.5f);
    // Each side of the slope curves has its own default.
    ResetCurves(m_SlopeAngleDraw, 0, kPlainTypes, kSlopeAngleColours, l, 0.0f, 0.0f);
    m_SlopeProfileDraw.RemoveAllEntities();
    const float angles[2] = {SlopeGradient(m_fDSLeft), SlopeGradient(m_fDSRight)};
    const float widths[2] = {m_fSWidthLeft, m_fSWidthRight};
    const float steps[2] = {m_fDiaResolutionSLeft, m_fDiaResolutionSRight};
    for (int i = 0; i < 2; ++i) {
        util::ref_ptr<SlopeCurve> angle(new SlopeCurve(SlopeCurve::ProfilePlain));
        angle->SetColor(kSlopeAngleColours[i]);
        angle->Resample(l, m_fDiaResolutionSAngle, angles[i]);
        m_SlopeAngleDraw.AddEntityImpl(angle.get(), false);
    }
    for (int i = 0; i < 2; ++i) {
        util::ref_ptr<SlopeCurve> profile(new SlopeCurve(SlopeCurve::ProfilePlain));
        profile->SetColor(kSlopeProfileColours[i]);
        // The cross-section runs over the width of its own side with its own step, not along the
        // road's length like the other profiles.
        profile->Resample(widths[i], steps[i], 0.0f);
        m_SlopeProfileDraw.AddEntityImpl(profile.get(), false);
    }
}

// Curves already converted fail the exact class test, so a second call changes nothing. The radius
// flag goes to the first line found, which need not be the first entity.
void CRoadParams::ConvertLinesToCurves(Zeichna::CDxfDraw& drawing, bool firstIsRadius)
{
    bool first = true;
    for (size_t i = 0; i < static_cast<size_t>(drawing.GetNumEntities()); ++i) {
        Zeichna::Entity* e = drawing.GetEntity(i);
        if (e->GetRuntimeClass() != Zeichna::CDxfLine::GetThisClass()) continue;
        // The curve is built while the line still exists; the replacement below may destroy it.
        util::ref_ptr<SlopeCurve> curve(new SlopeCurve(*static_cast<Zeichna::CDxfLine*>(e), first && firstIsRadius));
        first = false;
        // Replaced at the same index, so the order that NthCurve counts by is kept.
        drawing.ReplaceEntityImpl(i, curve.get(), false);
    }
}

// The slope cross-sections are left out because their extent is the side width, not the road
// length. The points of the other curves are not cleared first, unlike in SetWidth.
void CRoadParams::SetTotalLength(float length)
{
    if (length == m_fTotalLength) return;
    m_fTotalLength = length;
    ResampleCurves(m_AxisDraw, length, m_fDiaResolutionRadius, 0.0f);
    ResampleCurves(m_RotationDraw, length, m_fDiaResolutionRot, 0.0f);
    ResampleCurves(m_ElevationDraw, length, m_fDiaResolutionIncl, 0.0f);
    ResampleCurves(m_WidthDraw, length, m_fDiaResolutionWidth, 0.0f);
    ResampleCurves(m_SlopeAngleDraw, length, m_fDiaResolutionSAngle, 0.0f);
}

// Refills both width curves with half the new width, so a width that varied along the road is
// lost. An unchanged value returns early and so spares the profile.
void CRoadParams::SetWidth(float width)
{
    if (width == m_fWidth) return;
    m_fWidth = width;
    for (int i = 0; i < 2; ++i)
        ClearAndResample(GetWidthCurve(i), m_fTotalLength, m_fDiaResolutionWidth, m_fWidth * 0.5f);
}

void CRoadParams::SetAxisMode(int32_t mode)
{
    if (mode == m_nAxisMode) return;
    m_nAxisMode = mode;
    // Only entering mode 1 rebuilds the axis, discarding what the drawing held; switching to
    // another mode leaves it as it is.
    if (mode == 1) ResetCurves(m_AxisDraw, 2, kAxisTypes, kAxisColours, m_fTotalLength, m_fDiaResolutionRadius, 0.0f);
}

// Makes the setters for the steps of profiles that run along the road. An equal step returns
// early, so the curves are not resampled for nothing; otherwise every curve in the drawing gets
// the new step.
#define ROAD_STEP_SETTER(Name, field, drawing)                                                                         \
    void CRoadParams::Name(float step)                                                                                 \
    {                                                                                                                  \
        if (step == field) return;                                                                                     \
        field = step;                                                                                                  \
        ResampleCurves(drawing, m_fTotalLength, step, 0.0f);                                                           \
    }
ROAD_STEP_SETTER(SetDiaResolutionRadius, m_fDiaResolutionRadius, m_AxisDraw)
ROAD_STEP_SETTER(SetDiaResolutionRot, m_fDiaResolutionRot, m_RotationDraw)
ROAD_STEP_SETTER(SetDiaResolutionIncl, m_fDiaResolutionIncl, m_ElevationDraw)
ROAD_STEP_SETTER(SetDiaResolutionWidth, m_fDiaResolutionWidth, m_WidthDraw)
ROAD_STEP_SETTER(SetDiaResolutionSAngle, m_fDiaResolutionSAngle, m_SlopeAngleDraw)
#undef ROAD_STEP_SETTER

void CRoadParams::SetDSLeft(float degrees)
{
    if (degrees == m_fDSLeft) return;
    m_fDSLeft = degrees;
    // Refills the left curve with one gradient for the whole length: 45 degrees gives 100 %
    // throughout, and any variation edited in before is dropped.
    ClearAndResample(GetSlopeAngleCurve(0), m_fTotalLength, m_fDiaResolutionSAngle, SlopeGradient(degrees));
}

void CRoadParams::SetDSRight(float degrees)
{
    if (degrees == m_fDSRight) return;
    m_fDSRight = degrees;
    ClearAndResample(GetSlopeAngleCurve(1), m_fTotalLength, m_fDiaResolutionSAngle, SlopeGradient(degrees));
}

void CRoadParams::SetSWidthLeft(float width)
{
    if (width == m_fSWidthLeft) return;
    m_fSWidthLeft = width;
    // Index 0 is the left side and 1 the right. Without a curve the width is still stored, and
    // InitDefaultProfiles uses it when it builds one.
    if (SlopeCurve* c = GetSlopeProfileCurve(0)) c->Resample(m_fSWidthLeft, m_fDiaResolutionSLeft, 0.0f);
}

void CRoadParams::SetDiaResolutionSLeft(float step)
{
    if (step == m_fDiaResolutionSLeft) return;
    m_fDiaResolutionSLeft = step;
    if (SlopeCurve* c = GetSlopeProfileCurve(0)) c->Resample(m_fSWidthLeft, m_fDiaResolutionSLeft, 0.0f);
}

void CRoadParams::SetSWidthRight(float width)
{
    if (width == m_fSWidthRight) return;
    m_fSWidthRight = width;
    if (SlopeCurve* c = GetSlopeProfileCurve(1)) c->Resample(m_fSWidthRight, m_fDiaResolutionSRight, 0.0f);
}

void CRoadParams::SetDiaResolutionSRight(float step)
{
    if (step == m_fDiaResolutionSRight) return;
    m_fDiaResolutionSRight = step;
    if (SlopeCurve* c = GetSlopeProfileCurve(1)) c->Resample(m_fSWidthRight, m_fDiaResolutionSRight, 0.0f);
}

// The tolerance is stored in the curves and the road has no copy of its own, so curves built later
// by InitDefaultProfiles do not inherit it.
void CRoadParams::SetHeightTolerance(double tolerance)
{
    for (SlopeCurve* c : {GetElevationCurve(), GetSlopeProfileCurve(0), GetSlopeProfileCurve(1)})
        if (c) c->SetTolerance(tolerance);
}

double CRoadParams::GetHeightTolerance() const
{
    // The elevation curve answers for all three, since SetHeightTolerance gives them the same
    // value.
    const SlopeCurve* c = GetElevationCurve();
    return c ? c->GetTolerance() : 0.01;
}

// Writing and reading must keep the same order: version, widths, steps, two flag bytes, the
// surfaces if in use, then the colours. The version decides which parts the reader expects, so a
// further field needs a higher number and a test for it.
void CRoadParams::SerializeExtra(fw::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{2} << m_fSWidthLeft << m_fSWidthRight << m_fDiaResolutionSLeft << m_fDiaResolutionSRight;
        ar << static_cast<uint8_t>(m_bSlopeProfileLEquR != 0) << static_cast<uint8_t>(m_bUseBSplineSurface != 0);
        // Every slot is written, empty or not, because the reader takes exactly SurfaceCount
        // objects.
        if (m_bUseBSplineSurface)
            for (const auto& surface : m_surfaces) ar.WriteObject(surface.get());
        ar << static_cast<int32_t>(m_crRoadColour) << static_cast<int32_t>(m_crSlopeColour);
        return;
    }
    // Read whole before anything changes: a damaged record leaves the road as it was.
    int32_t version = 0;
    float widths[2] = {}, steps[2] = {};
    uint8_t equal = 0, useSurfaces = 0;
    ar >> version >> widths[0] >> widths[1] >> steps[0] >> steps[1] >> equal >> useSurfaces;
    util::ref_ptr<Geom::BSplineSurface> surfaces[SurfaceCount];
    const bool readSurfaces = version >= 1 && useSurfaces == 1;
    if (readSurfaces)
        for (auto& surface : surfaces)
            surface = util::ref_ptr<Geom::BSplineSurface>(ar.ReadObjectOf<Geom::BSplineSurface>());
    // Preset with the present colours, so a record older than version 2 leaves them unchanged.
    int32_t road = static_cast<int32_t>(m_crRoadColour), slope = static_cast<int32_t>(m_crSlopeColour);
    if (version >= 2) ar >> road >> slope;

    // Assigned directly, because the setters would resample the slope profile curves.
    m_fSWidthLeft = widths[0];
    m_fSWidthRight = widths[1];
    m_fDiaResolutionSLeft = steps[0];
    m_fDiaResolutionSRight = steps[1];
    m_bSlopeProfileLEquR = equal == 1;
    m_bUseBSplineSurface = useSurfaces == 1;
    if (version >= 1) {
        if (readSurfaces)
            for (int i = 0; i < SurfaceCount; ++i) m_surfaces[i] = surfaces[i];
        // Runs for every slot so that the display copies and intersectors match m_surfaces again.
        for (int i = 0; i < SurfaceCount; ++i) UpdateSurface(i);
    }
    m_crRoadColour = static_cast<uint32_t>(road);
    m_crSlopeColour = static_cast<uint32_t>(slope);
}

CRoadParams::~CRoadParams()
{
    if (g_pRoadList) g_pRoadList->RemoveRoad(this);
}

// The surface is shared, not copied. Whoever changes it in place afterwards has to call
// UpdateSurface for the slot; a null surface empties the slot.
void CRoadParams::SetSurface(int slot, const util::ref_ptr<Geom::BSplineSurface>& surface)
{
    if (slot < 0 || slot >= SurfaceCount) return;
    m_surfaces[slot] = surface;
    UpdateSurface(slot);
}

void CRoadParams::UpdateSurface(int slot)
{
    if (slot < 0 || slot >= SurfaceCount) return;
    // Both derived forms are emptied before the null test, so a cleared slot keeps no remains of
    // its former surface.
    m_displaySurfaces[slot] = Zeichna::NurbSurface();
    m_intersectors[slot].Reset();
    if (!m_surfaces[slot]) return;
    CopyToNurbSurface(*m_surfaces[slot], m_displaySurfaces[slot]);
    m_intersectors[slot].Initialize(m_surfaces[slot]);
}

void CRoadParams::CopyToNurbSurface(const Geom::BSplineSurface& surface, Zeichna::NurbSurface& copy)
{
    const int nU = surface.NbUPoles(), nV = surface.NbVPoles();
    copy.Resize(nU, nV, surface.UDegree(), surface.VDegree());
    // Poles count from 1 and control points from 0, so Pole(1, 1) becomes point (0, 0). All points
    // get weight 1.
    for (int i = 1; i <= nU; ++i)
        for (int j = 1; j <= nV; ++j) {
            const gp::Pnt p = surface.Pole(i, j);
            copy.SetControlPoint(i - 1, j - 1, Zeichna::R3POINT{p.X(), p.Y(), p.Z(), 1.0});
        }
    const math::Array1<double> u = surface.UKnotSequence(), v = surface.VKnotSequence();
    // The loops stop at the shorter of the two knot arrays, and Lower() makes them independent of
    // the index the source array starts at.
    for (int k = 0; k < copy.GetNumKnotsU() && k < u.Length(); ++k) copy.KnotU(k) = u(u.Lower() + k);
    for (int k = 0; k < copy.GetNumKnotsV() && k < v.Length(); ++k) copy.KnotV(k) = v(v.Lower() + k);
}

void CRoadParams::TransformSurface(int slot, const Tensa::AffineTransformation3d& transform)
{
    if (!m_bUseBSplineSurface || slot < 0 || slot >= SurfaceCount || m_bTransformed[slot]) return;
    // Marks the slot before the null test, so a repeated call can't move a surface twice and an
    // empty slot counts as done as well.
    m_bTransformed[slot] = 1;
    if (!m_surfaces[slot]) return;
    m_surfaces[slot]->Transform(transform);
    // Transform changed the surface in place, which leaves both derived forms at the old position
    // until they are rebuilt.
    UpdateSurface(slot);
}

// Slots are tried in index order and the first with a hit answers, even if a later one would be
// met sooner along the line. Each output may be null, and none is written on a miss.
bool CRoadParams::IntersectLine(const gp::Lin& line, double* parameter, Tensa::Vector3d* point, Tensa::Vector3d* normal)
{
    if (!m_bUseBSplineSurface) return false;
    for (int slot = 0; slot < SurfaceCount; ++slot) {
        if (!m_surfaces[slot]) continue;
        IntCurveSurface::Intersection& intersector = m_intersectors[slot];
        // The result is kept inside the slot's intersector, which is why this method is not const
        // and two threads must not query one road at once.
        intersector.Perform(line);
        if (!intersector.IsDone() || intersector.NbPoints() < 1) continue;
        const IntCurveSurface::IntersectionPoint& hit = intersector.Point(0);
        if (parameter) *parameter = hit.W();
        if (point) *point = Tensa::Vector3d(hit.Pnt().X(), hit.Pnt().Y(), hit.Pnt().Z());
        if (normal) {
            gp::Pnt p;
            gp::Vec su, sv;
            m_surfaces[slot]->D1(hit.U(), hit.V(), p, su, sv);
            // u runs along the road; v runs rightwards on the carriageway and
            // outwards on each slope, so the left slope needs the other order.
            const gp::Vec c = slot == SurfaceLeftSlope ? su.Crossed(sv) : sv.Crossed(su);
            // With u = (1, 0, 0) and v = (0, -1, 0) on the carriageway, v x u is (0, 0, 1),
            // pointing up. On the left slope v is (0, 1, 0) and u x v gives the same. Where the
            // tangents are parallel the product is zero and straight up is used instead.
            Tensa::Vector3d n(c.X(), c.Y(), c.Z());
            if (!n.Normalize()) n = Tensa::Vector3d(0, 0, 1);
            *normal = n;
        }
        return true;
    }
    return false;
}
