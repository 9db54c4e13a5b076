/*
 * Writes a road's settings and curves as a line-based text file and reads such files back, older
 * layouts included. Writing scales lengths by one factor into the unit named in the head, then
 * puts out keyword lines and curve blocks in an order the reader repeats exactly. Reading turns
 * lengths back into metres and fills the road directly, so a failed read can leave it partly
 * changed. The current version holds curve blocks; versions 100 to 106 hold a table that is
 * gathered into columns and thinned into curves. A damaged setting or curve block clears a flag
 * while reading goes on.
 */
#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kMagic = "3D_ROADOBJ_DEFINITION";
// Written into new files and also the highest version the reader accepts. The reader compares with
// this constant to choose between curve blocks and per-metre tables, so raising it would send
// files of version 107 down the table path unless those tests change as well.
constexpr int kVersion = 107;
constexpr float kFootInMetres = 0.3048f;
// Rows of the old per-metre tables.
constexpr int kMaxTableRows = 999;

// Writes a curve with its lengths in the file unit; the values are written
// as they are, without the profile type's rule.
void WriteCurve(FILE* file, const SlopeCurve* curve, double xScale, double yScale, const std::string& caption)
{
    if (!curve) return;
    // Scaling happens in a temporary copy, because the road's own curve has to keep its metres.
    SlopeCurve scaled(SlopeCurve::ProfilePlain);
    util::PodVector<Tensa::Vector3f> points;
    for (int i = 0; i < curve->GetNumPoints(); ++i) {
        const Tensa::Vector3f& p = curve->GetPoint(static_cast<size_t>(i));
        points.PushBack(Tensa::Vector3f(static_cast<float>(p.x * xScale), static_cast<float>(p.y * yScale), 0.0f));
    }
    scaled.SetPoints(points, SlopeCurve::ConvertNone);
    // Control points are a list of their own beside the points and need the same two factors.
    // ReadCurve later counts both lists against the number the block declares.
    for (const Tensa::Vector2f& c : curve->GetControlPoints())
        scaled.AddControlPoint(Tensa::Vector2f(static_cast<float>(c.x * xScale), static_cast<float>(c.y * yScale)));
    // Set last: switching the spline mode on would merge the control points.
    if (curve->GetSplineMode() != 0) scaled.Zeichna::CDxfLine::SetSplineMode(curve->GetSplineMode());
    scaled.WriteText(file, caption.c_str());
}

// Replaces only "%s" and copies every other character, so a caption may hold a bare percent sign:
// "Dist [%s]\tRotLeft [%]" with "ft" gives "Dist [ft]\tRotLeft [%]". A printf format would misread
// that "%]".
std::string Caption(const char* format, const char* unit)
{
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += unit;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// One line of the file; false at its end with nothing read.
bool NextLine(FILE* file, char line[257])
{
    // The last line may arrive together with the end of the file; it still counts as read when it
    // has text.
    const int more = FReadLine(file, line);
    return more || line[0] != '\0';
}

// "keyword value": the value, or the field as it was when it does not parse;
// false then.
template <class T>
bool ReadValue(FILE* file, T& field, double scale = 1.0)
{
    // The keyword must be there but its spelling is not compared: the order of the lines alone
    // decides which field gets which value. A unit behind the number, as in "Width 8.0 ft", stays
    // unread, since the head of the file has already settled the scale. The scale applies to float
    // fields only.
    char line[257];
    if (!NextLine(file, line)) return false;
    char word[64];
    if constexpr (std::is_same_v<T, int32_t>) {
        int v = 0;
        if (std::sscanf(line, "%63s %d", word, &v) != 2) return false;
        field = v;
    } else {
        float v = 0;
        // "nan", "inf" and overflows leave the field as one that does not parse.
        if (std::sscanf(line, "%63s %f", word, &v) != 2 || !std::isfinite(v)) return false;
        const float scaled = static_cast<float>(v * scale);
        if (!std::isfinite(scaled)) return false;
        field = static_cast<T>(scaled);
    }
    return true;
}

// The block's head as the curve will read it: a "UseSpline" line and the
// number of points; -1 when the head is damaged. The file stays where it was.
int DeclaredPointCount(FILE* file)
{
    // Looking ahead needs a seekable stream. When the position cannot be told, the block counts as
    // damaged and nothing has been consumed.
    const long start = std::ftell(file);
    if (start < 0) return -1;
    char line[257];
    char word[257];
    int flag = 0;
    int count = -1;
    NextLine(file, line);
    const bool head = std::sscanf(line, "%256s %d", word, &flag) == 2;
    // The first line needs a word and a number, the second has to begin with the count. The
    // position is restored on this path too, so the curve's own reader starts at the head again.
    if (!head || !NextLine(file, line) || std::sscanf(line, "%d", &count) != 1) count = -1;
    std::fseek(file, start, SEEK_SET);
    return count;
}

// False when the block held fewer readable points than it declares.
bool ReadCurve(FILE* file, SlopeCurve* curve, float xScale, float yScale)
{
    if (!curve) return false;
    // The count must be taken before ReadText consumes the block. Even when the head is damaged
    // the curve still reads what it can; only the result tells the caller.
    const int declared = DeclaredPointCount(file);
    curve->ReadText(file, xScale, yScale);
    curve->PropertyChanged(Zeichna::CDxfLine::PropVertices, Zeichna::CDxfLine::kAllElements);
    const size_t read = static_cast<size_t>(curve->GetNumPoints()) + curve->GetControlPoints().size();
    // Points and control points share one declared number: with 5 declared, 3 points and 2 control
    // points make a whole block, 3 and 1 do not. The sign is tested first because -1 would turn
    // into a huge size_t.
    return declared >= 0 && read == static_cast<size_t>(declared);
}

// A curve rebuilt from a per-metre column: points k·d while below the length.
void FromColumn(SlopeCurve* curve, const std::vector<double>& column, float length, float step)
{
    if (!curve || column.empty()) return;
    // The spacing is the diagram's step, but never finer than a fiftieth of the length. Length 100
    // with step 1 gives d = 2 and 51 points from 0 to 100; length 100 with step 30 gives points at
    // 0, 30, 60, 90 and 120.
    const double d = std::max<double>(length / 50.0, step);
    const int last = static_cast<int>(column.size()) - 1;
    util::PodVector<Tensa::Vector3f> points;
    points.PushBack(Tensa::Vector3f(0.0f, static_cast<float>(column[0]), 0.0f));
    // d is at least length / 50: at most 51 points.
    for (int k = 1; d > 0 && k * d - d < length; ++k) {
        const double x = k * d;
        // The row is x rounded down, as rows lie one metre apart, and points beyond the table
        // repeat its last row. The minimum is taken in double first, so that a large x cannot
        // overflow the int.
        const int row = std::min(static_cast<int>(std::min(x, static_cast<double>(last))), last);
        points.PushBack(
            Tensa::Vector3f(static_cast<float>(x), static_cast<float>(column[static_cast<size_t>(row)]), 0.0f));
    }
    curve->SetPoints(points, SlopeCurve::ConvertNone);
}

} // namespace

void CRoadParams::WriteDefinitionFile(FILE* file) const
{
    if (!file) return;
    // Held for the whole writing so that numbers get a decimal point in any user locale; the
    // reader opens the same scope before it parses.
    const KZVLib::ScopedCLocale cLocale;
    const bool imperial = AppUnitWay() == 1;
    const char* unit = imperial ? "ft" : "m";
    // The unit word comes from AppUnitWay and the factor from this global; the two have to agree,
    // because the reader picks its factor from the word alone.
    const double f = g_m2Ft;
    std::fprintf(file, "%s\n%d\n%s\n", kMagic, kVersion, imperial ? "IMPERIAL" : "METRIC");
    std::fprintf(file, "TotalLength %f %s\n", m_fTotalLength * f, unit);
    std::fprintf(file, "Width       %f %s\n", m_fWidth * f, unit);
    std::fprintf(file, "Resolution  %f %s\n", m_fResolution * f, unit);
    std::fprintf(file, "DiaResolutionRadius %f %s\n", m_fDiaResolutionRadius * f, unit);
    std::fprintf(file, "DiaResolutionRot    %f %s\n", m_fDiaResolutionRot * f, unit);
    std::fprintf(file, "DiaResolutionWidth  %f %s\n", m_fDiaResolutionWidth * f, unit);
    std::fprintf(file, "DiaResolutionIncl   %f %s\n", m_fDiaResolutionIncl * f, unit);
    std::fprintf(file, "DiaResolutionSAngle %f %s\n", m_fDiaResolutionSAngle * f, unit);
    // The axis mode is split over two flags: mode 0 writes Straight 0 and UsePath 0, mode 1 writes
    // 1 and 0, mode 2 writes 0 and 1.
    std::fprintf(file, "Straight %d\n", m_nAxisMode == 1 ? 1 : 0);
    std::fprintf(file, "BSLeft   %d\n", m_bBSLeft);
    std::fprintf(file, "DSLeft   %f\n", m_fDSLeft);
    std::fprintf(file, "BSRight  %d\n", m_bBSRight);
    std::fprintf(file, "DSRight  %f\n", m_fDSRight);
    std::fprintf(file, "UsePath     %d\n", m_nAxisMode == 2 ? 1 : 0);
    std::fprintf(file, "UseSProfile %d\n", m_bUseSProfile);
    // These four lines exist only with the flag set. The reader decides by the flag it has just
    // read, so the flag must stay ahead of them.
    if (m_bUseSProfile) {
        std::fprintf(file, "SWidthLeft %f %s\n", m_fSWidthLeft * f, unit);
        std::fprintf(file, "SWidthRight %f %s\n", m_fSWidthRight * f, unit);
        std::fprintf(file, "DiaResolutionSLeft %f %s\n", m_fDiaResolutionSLeft * f, unit);
        std::fprintf(file, "DiaResolutionSRight %f %s\n", m_fDiaResolutionSRight * f, unit);
    }
    // Only mode 0 stores the axis curves, and the reader skips them under the same condition.
    if (m_nAxisMode == 0) {
        WriteCurve(file, GetAxisCurve(0), f, f, Caption("Dist [%s]\tRadius [%s]", unit));
        WriteCurve(file, GetAxisCurve(1), f, 1.0 / f, Caption("Dist [%s]\tCurvature [1/%s]", unit));
    }
    WriteCurve(file, GetElevationCurve(), f, f, Caption("Dist [%s]\tElev [%s]", unit));
    // Left curve, the equality flag, the right curve unless it is the left one.
    auto pair = [&](const SlopeCurve* left, const SlopeCurve* right, int32_t equal, const char* flag, double yScale,
                    const char* leftCaption, const char* rightCaption) {
        WriteCurve(file, left, f, yScale, Caption(leftCaption, unit));
        // The flag stands between the two blocks because it tells the reader whether a right block
        // follows at all.
        std::fprintf(file, "%s %d\n", flag, equal ? 1 : 0);
        if (!equal) WriteCurve(file, right, f, yScale, Caption(rightCaption, unit));
    };
    pair(GetWidthCurve(0), GetWidthCurve(1), m_bWidthLEquR, "WidthLEquR", f, "Dist [%s]\tWidthLeft [%s]",
         "Dist [%s]\tWidthRight [%s]");
    // Rotation is a ratio, not a length, so its values keep the scale 1.0 while the distances are
    // still converted.
    pair(GetRotationCurve(0), GetRotationCurve(1), m_bRotLEquR, "RotLEquR", 1.0, "Dist [%s]\tRotLeft [%]",
         "Dist [%s]\tRotRight [%]");
    if (m_bUseSProfile)
        pair(GetSlopeProfileCurve(0), GetSlopeProfileCurve(1), m_bSlopeProfileLEquR, "SlopeProfileLEquR", f,
             "Dist [%s]\tSProfileLeft [%s]", "Dist [%s]\tSProfileRight [%s]");
    else
        pair(GetSlopeAngleCurve(0), GetSlopeAngleCurve(1), m_bSlopeAngleLEquR, "SlopeAngleLEquR", 1.0,
             "Dist [%s]\tSAngleLeft [%]", "Dist [%s]\tSAngleRight [%]");
}

bool CRoadParams::ReadDefinitionFile(FILE* file)
{
    if (!file) return false;
    const KZVLib::ScopedCLocale cLocale;
    char line[257];
    // The whole line has to equal the magic text; trailing characters make the file fail before
    // any field is touched.
    if (!NextLine(file, line) || std::strcmp(line, kMagic) != 0) return false;
    if (!NextLine(file, line)) return false;
    int version = 0;
    if (std::sscanf(line, "%d", &version) != 1 || version < 100 || version > kVersion) return false;
    // Every line the version holds was there and parsed.
    bool whole = true;

    float f = 1.0f;
    // Files before version 105 have no unit line and are taken as metres. From 105 on, any word
    // other than METRIC means feet.
    if (version >= 105) {
        if (!NextLine(file, line)) return false;
        if (std::strcmp(line, "METRIC") != 0) f = kFootInMetres;
    }
    // The &= operator always evaluates its right side, so each line is consumed even after an
    // earlier one failed and the file position stays in step with the layout.
    whole &= ReadValue(file, m_fTotalLength, f);
    whole &= ReadValue(file, m_fWidth, f);
    whole &= ReadValue(file, m_fResolution, f);
    if (version >= 105) {
        whole &= ReadValue(file, m_fDiaResolutionRadius, f);
        whole &= ReadValue(file, m_fDiaResolutionRot, f);
        whole &= ReadValue(file, m_fDiaResolutionWidth, f);
        whole &= ReadValue(file, m_fDiaResolutionIncl, f);
        whole &= ReadValue(file, m_fDiaResolutionSAngle, f);
    } else {
        // Older files hold a single step for all five diagrams. Starting from the radius step
        // means that a line that does not parse spreads the road's present radius step instead of
        // an undefined number.
        float step = m_fDiaResolutionRadius;
        whole &= ReadValue(file, step, f);
        m_fDiaResolutionRadius = m_fDiaResolutionRot = m_fDiaResolutionWidth = m_fDiaResolutionIncl =
            m_fDiaResolutionSAngle = step;
    }
    int32_t flag = 0;
    whole &= ReadValue(file, flag);
    m_nAxisMode = flag ? 1 : 0;
    whole &= ReadValue(file, m_bBSLeft);
    whole &= ReadValue(file, m_fDSLeft);
    whole &= ReadValue(file, m_bBSRight);
    whole &= ReadValue(file, m_fDSRight);
    if (version >= 103) {
        // Cleared because ReadValue leaves the field alone on failure: a damaged UsePath line
        // would otherwise inherit Straight = 1 and switch the mode to 2.
        flag = 0;
        whole &= ReadValue(file, flag);
        if (flag) m_nAxisMode = 2;
        whole &= ReadValue(file, m_bUseSProfile);
    } else {
        m_bUseSProfile = 0;
    }
    if (m_bUseSProfile && version == kVersion) {
        whole &= ReadValue(file, m_fSWidthLeft, f);
        whole &= ReadValue(file, m_fSWidthRight, f);
        whole &= ReadValue(file, m_fDiaResolutionSLeft, f);
        whole &= ReadValue(file, m_fDiaResolutionSRight, f);
    } else {
        // Used when the side profile is off or the version is older. The values lie inside the
        // limits of DefinitionInRange, which tests them in either case.
        m_fSWidthLeft = m_fSWidthRight = 10.0f;
        m_fDiaResolutionSLeft = m_fDiaResolutionSRight = 1.0f;
    }

    if (version == kVersion) {
        if (m_nAxisMode == 0) {
            whole &= ReadCurve(file, GetAxisCurve(0), f, f);
            // Curvature scales inversely to length: with f = 0.3048, a value of 0.003048 per foot
            // becomes 0.01 per metre.
            whole &= ReadCurve(file, GetAxisCurve(1), f, 1.0f / f);
        }
        whole &= ReadCurve(file, GetElevationCurve(), f, f);
        auto pair = [&](SlopeCurve* left, SlopeCurve* right, int32_t& equal, float yScale) {
            whole &= ReadCurve(file, left, f, yScale);
            // Stored straight into the road's flag, which then decides whether a right block is
            // expected. With the flag set the right curve becomes a copy of the left.
            whole &= ReadValue(file, equal);
            if (equal) {
                if (left && right) right->CopyPoints(*left);
            } else {
                whole &= ReadCurve(file, right, f, yScale);
            }
        };
        pair(GetWidthCurve(0), GetWidthCurve(1), m_bWidthLEquR, f);
        pair(GetRotationCurve(0), GetRotationCurve(1), m_bRotLEquR, 1.0f);
        if (m_bUseSProfile)
            pair(GetSlopeProfileCurve(0), GetSlopeProfileCurve(1), m_bSlopeProfileLEquR, f);
        else
            pair(GetSlopeAngleCurve(0), GetSlopeAngleCurve(1), m_bSlopeAngleLEquR, 1.0f);
        return whole;
    }

    // Versions 100 to 106: one row per metre. A length that is no number
    // gives no table; a negative or huge one is held to 0..999 rows.
    if (std::isnan(m_fTotalLength)) return false;
    // The length is already in metres here. A length of 120.7 gives n = 120 and so 121 rows, from
    // metre 0 to metre 120.
    const int n = static_cast<int>(std::clamp<double>(m_fTotalLength, 0.0, kMaxTableRows));
    // Counts the values after the leading distance: 4 in versions 100 and 101, 6 in 102 and 103, 8
    // from 104 to 106.
    const int columns = version >= 104 ? 8 : version >= 102 ? 6 : 4;
    std::vector<double> radius, elevation, widthL, widthR, rotL, rotR, angleL, angleR;
    if (!NextLine(file, line)) return false; // column heads
    double running = 0.0;
    int rows = 0;
    for (int row = 0; row <= n; ++row) {
        if (!NextLine(file, line)) break;
        double v[9] = {};
        const int got = std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4],
                                    &v[5], &v[6], &v[7], &v[8]);
        // This test has to come before the range test: for a blank line sscanf returns -1, which
        // would put the end of the range before its start. The range test is negated so that NaN,
        // which fails every comparison, is caught as well.
        if (got < columns + 1) break;
        // A row with a number beyond the curves' float range ends the table as a short one does.
        if (std::any_of(v, v + got, [](double x) { return !(std::fabs(x) <= 3.0e38); })) break;
        radius.push_back(v[1] * f);
        double height = v[2];
        if (version == 100) {
            // An inclination per metre [degree]: the heights are its running sum from 0.
            if (!elevation.empty()) running += std::tan(v[2] * 3.14159265358979323846 / 180.0);
            // The first row's inclination is not added. Rows of 10, 45 and 45 degrees give the
            // heights 0, 1 and 2, since tan 45° is 1.
            height = running;
        }
        elevation.push_back(height * f);
        if (columns == 4) {
            // The four-value layout has one full width and one rotation: a width of 8 becomes 4 on
            // each side, and the rotation serves both sides.
            widthL.push_back(v[3] * f * 0.5);
            widthR.push_back(v[3] * f * 0.5);
            rotL.push_back(v[4]);
            rotR.push_back(v[4]);
        } else {
            widthL.push_back(v[3] * f);
            widthR.push_back(v[4] * f);
            rotL.push_back(v[5]);
            rotR.push_back(v[6]);
        }
        angleL.push_back(columns == 8 ? v[7] : 0.0);
        angleR.push_back(columns == 8 ? v[8] : 0.0);
        ++rows;
    }
    // A table that broke off early fails the read, yet the rows collected so far still go into the
    // curves below.
    whole &= rows == n + 1;
    // The side section has eleven heights; versions before 103 store none and get a flat one. In
    // the file two lines precede them, and only the second number of each line is used.
    std::vector<double> heights(11, 0.0);
    if (version >= 103) {
        if (NextLine(file, line) && NextLine(file, line)) {
            for (double& h : heights) {
                if (!NextLine(file, line)) {
                    whole = false;
                    break;
                }
                float a = 0, b = 0;
                if (std::sscanf(line, "%f %f", &a, &b) == 2 && std::isfinite(b))
                    h = b * f;
                else
                    whole = false;
            }
        } else {
            whole = false;
        }
    }
    const float length = m_fTotalLength;
    // An empty column leaves its curve as it was, which happens when not even the first row could
    // be read.
    FromColumn(GetAxisCurve(0), radius, length, m_fDiaResolutionRadius);
    FromColumn(GetRotationCurve(0), rotL, length, m_fDiaResolutionRot);
    FromColumn(GetRotationCurve(1), rotR, length, m_fDiaResolutionRot);
    FromColumn(GetElevationCurve(), elevation, length, m_fDiaResolutionIncl);
    FromColumn(GetWidthCurve(0), widthL, length, m_fDiaResolutionWidth);
    FromColumn(GetWidthCurve(1), widthR, length, m_fDiaResolutionWidth);
    FromColumn(GetSlopeAngleCurve(0), angleL, length, m_fDiaResolutionSAngle);
    FromColumn(GetSlopeAngleCurve(1), angleR, length, m_fDiaResolutionSAngle);
    // The tables hold radii only, so the curvature curve is derived from the radius curve. That
    // curve must be filled first.
    if (SlopeCurve* radiusCurve = GetAxisCurve(0); radiusCurve && GetAxisCurve(1))
        GetAxisCurve(1)->SetPoints(radiusCurve->GetPoints(), SlopeCurve::ConvertRadiusToCurvature);
    // The heights sit at x = 0 to 10 by their index, and both sides receive the same section.
    util::PodVector<Tensa::Vector3f> section;
    for (int i = 0; i < 11; ++i)
        section.PushBack(Tensa::Vector3f(static_cast<float>(i), static_cast<float>(heights[i]), 0.0f));
    if (SlopeCurve* c = GetSlopeProfileCurve(0)) c->SetPoints(section, SlopeCurve::ConvertNone);
    if (SlopeCurve* c = GetSlopeProfileCurve(1)) c->SetPoints(section, SlopeCurve::ConvertNone);
    return whole;
}
