/*
 * Imports a definition file so that the road changes completely or not at all. The stream is first
 * read into memory, with line ends unified and binary content refused. ReadDefinitionFile then
 * fills a copy of the road from that text, and the copy has to pass the tests for leftover text,
 * setting ranges and finite curves. Only after that are the settings and curve points carried over
 * to the real road. The entry by path adds opening the file and telling the user about a damaged
 * one.
 */
#include "program/model/terrain/RoadDefinitionImport.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/util/RefBase.h"
#include "program/core/AppHelpers.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// A road file holds at most some 100,000 points per curve: far below this.
constexpr size_t kMaxFileBytes = 64u << 20;
// "%1" is the file.
constexpr uint32_t kStrDamagedRoadFile = 33084;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

bool Within(float v, float lo, float hi)
{
    return std::isfinite(v) && lo <= v && v <= hi;
}

// The file's bytes, with Windows line ends made plain; false for a file too
// large or with bytes no text file holds.
bool ReadText(FILE* file, std::string& text)
{
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Tested before appending, so the buffer never grows past the limit of 64 MiB.
        if (text.size() + n > kMaxFileBytes) return false;
        text.append(chunk, n);
    }
    // fread returns 0 both at the end and on an error; without this test a partly read file would
    // pass for a short one.
    if (std::ferror(file)) return false;
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and be
        // refused as control characters.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A carriage return is dropped only before a line feed or at the very end: "a\r\n" becomes
        // "a\n", while "a\rb" falls through to the next test and is refused.
        if (c == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) continue;
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return false;
        plain += static_cast<char>(c);
    }
    text.swap(plain);
    return true;
}

// Nothing but blanks after the last line the reader took.
bool AtEnd(FILE* file)
{
    for (int c = std::getc(file); c != EOF; c = std::getc(file))
        if (c != ' ' && c != '\t' && c != '\n') return false;
    return true;
}

bool CurvesFinite(const CRoadParams& road)
{
    // Curves the current mode does not use are tested too, because TakeDefinition copies them all.
    const SlopeCurve* curves[] = {
        road.GetAxisCurve(0),       road.GetAxisCurve(1),         road.GetRotationCurve(0),
        road.GetRotationCurve(1),   road.GetElevationCurve(),     road.GetWidthCurve(0),
        road.GetWidthCurve(1),      road.GetSlopeProfileCurve(0), road.GetSlopeProfileCurve(1),
        road.GetSlopeAngleCurve(0), road.GetSlopeAngleCurve(1)};
    for (const SlopeCurve* c : curves) {
        if (!c) continue;
        for (int i = 0; i < c->GetNumPoints(); ++i) {
            const Tensa::Vector3f& p = c->GetPoint(static_cast<size_t>(i));
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
        for (const Tensa::Vector2f& p : c->GetControlPoints())
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    return true;
}

void TakeCurve(SlopeCurve* to, const SlopeCurve* from)
{
    // When either side lacks the curve, the road keeps what it has.
    if (to && from) to->CopyPoints(*from);
}

// The road takes what a definition file holds; the rest stays its own.
void TakeDefinition(CRoadParams& road, const CRoadParams& read)
{
    // A setting newly added to the file format has to be listed here too; otherwise it is read
    // into the copy and lost with it.
    road.m_nAxisMode = read.m_nAxisMode;
    road.m_fTotalLength = read.m_fTotalLength;
    road.m_fResolution = read.m_fResolution;
    road.m_fWidth = read.m_fWidth;
    road.m_bBSLeft = read.m_bBSLeft;
    road.m_bBSRight = read.m_bBSRight;
    road.m_fDSLeft = read.m_fDSLeft;
    road.m_fDSRight = read.m_fDSRight;
    road.m_fSWidthLeft = read.m_fSWidthLeft;
    road.m_fSWidthRight = read.m_fSWidthRight;
    road.m_fDiaResolutionSLeft = read.m_fDiaResolutionSLeft;
    road.m_fDiaResolutionSRight = read.m_fDiaResolutionSRight;
    road.m_fDiaResolutionRadius = read.m_fDiaResolutionRadius;
    road.m_fDiaResolutionRot = read.m_fDiaResolutionRot;
    road.m_fDiaResolutionIncl = read.m_fDiaResolutionIncl;
    road.m_fDiaResolutionWidth = read.m_fDiaResolutionWidth;
    road.m_fDiaResolutionSAngle = read.m_fDiaResolutionSAngle;
    road.m_bRotLEquR = read.m_bRotLEquR;
    road.m_bWidthLEquR = read.m_bWidthLEquR;
    road.m_bUseSProfile = read.m_bUseSProfile;
    road.m_bSlopeAngleLEquR = read.m_bSlopeAngleLEquR;
    road.m_bSlopeProfileLEquR = read.m_bSlopeProfileLEquR;
    for (int n = 0; n < 2; ++n) {
        TakeCurve(road.GetAxisCurve(n), read.GetAxisCurve(n));
        TakeCurve(road.GetRotationCurve(n), read.GetRotationCurve(n));
        TakeCurve(road.GetWidthCurve(n), read.GetWidthCurve(n));
        TakeCurve(road.GetSlopeProfileCurve(n), read.GetSlopeProfileCurve(n));
        TakeCurve(road.GetSlopeAngleCurve(n), read.GetSlopeAngleCurve(n));
    }
    TakeCurve(road.GetElevationCurve(), read.GetElevationCurve());
}

} // namespace

bool DefinitionInRange(const CRoadParams& road)
{
    // Limits are inclusive and apply to values already in metres. Curve values are not tested
    // here; CurvesFinite looks at those.
    const float steps[] = {road.m_fDiaResolutionRadius, road.m_fDiaResolutionRot, road.m_fDiaResolutionIncl,
                           road.m_fDiaResolutionWidth, road.m_fDiaResolutionSAngle};
    for (float step : steps)
        if (!Within(step, 0.01f, 1000.0f)) return false;
    return road.m_nAxisMode >= 0 && road.m_nAxisMode <= 2 && Within(road.m_fTotalLength, 1.0f, 1000.0f) &&
           Within(road.m_fWidth, 0.1f, 100.0f) && Within(road.m_fResolution, 0.1f, 10.0f) &&
           Within(road.m_fDSLeft, -89.0f, 89.0f) && Within(road.m_fDSRight, -89.0f, 89.0f) &&
           Within(road.m_fSWidthLeft, 0.01f, 100.0f) && Within(road.m_fSWidthRight, 0.01f, 100.0f) &&
           Within(road.m_fDiaResolutionSLeft, 0.1f, 100.0f) && Within(road.m_fDiaResolutionSRight, 0.1f, 100.0f);
}

bool ImportDefinitionFile(CRoadParams& road, FILE* file)
{
    if (!file) return false;
    std::string text;
    // An empty text is refused here, before a memory stream of size zero would be asked for.
    if (!ReadText(file, text) || text.empty()) return false;
    // The stream reads directly from the string's buffer, so the text must stay unchanged while it
    // is open. Being declared later, the stream is closed before the string goes. It can also
    // seek, which the look-ahead in DeclaredPointCount needs.
    std::unique_ptr<FILE, FileCloser> memory(fmemopen(text.data(), text.size(), "r"));
    if (!memory) return false;
    // The copy joins the road list for as long as it lives; it has no surfaces.
    util::ref_ptr<CRoadParams> copy(new CRoadParams(road));
    // The order matters: the end test looks at whatever the reader has left behind.
    if (!copy->ReadDefinitionFile(memory.get()) || !AtEnd(memory.get())) return false;
    if (!DefinitionInRange(*copy) || !CurvesFinite(*copy)) return false;
    // The first change to the caller's road; each return above leaves it untouched.
    TakeDefinition(road, *copy);
    return true;
}

bool ImportDefinitionPath(CRoadParams& road, const std::wstring& path)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(fw::ToUtf8(path).c_str(), "r"));
    if (!file) return false;
    if (ImportDefinitionFile(road, file.get())) return true;
    // The built-in English text stands in when the string resource is empty. A text without "%1"
    // is shown as it is, without the path.
    std::wstring text = LoadAppString(kStrDamagedRoadFile);
    if (text.empty()) text = L"The road definition file %1 is damaged or incomplete.";
    const size_t at = text.find(L"%1");
    if (at != std::wstring::npos) text.replace(at, 2, path);
    fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONEXCLAMATION);
    return false;
}
