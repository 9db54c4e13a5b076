/*
 * Turns mouse, scroll bar and command input into changes of one view rectangle and one rotation,
 * and draws the finite-element model through both. ToWorld and Paint build their mapping from the
 * same rectangle, so a pixel under the pointer stands for the point drawn there; the wheel,
 * panning, measuring and both kinds of band rely on that. The rotation goes to the document with
 * requests for bounds and for nodes in a band, because the rectangle lies in the turned frame. The
 * document is reached through the global g_pFEData, which is tested before each use. Display flags
 * outlive the window in the profile.
 */
#include "program/windows/coupling/FEConfigWnd.h"

#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Units.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/AppHelpers.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/WVT.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

CFEConfigWnd* g_pFEConfigWnd = nullptr;

namespace {

constexpr double kPi = std::numbers::pi;

struct StandardView {
    int command;
    bool zyx; // RotZYX, else RotXYZ
    double a, b, c;
};
// SetStandardView searches by command, so the order of the rows has no meaning. The four rows 7155
// to 7158 share the first angle of -45 degrees and differ only in the last: 45, -45, -135 and 135
// degrees.
constexpr std::array<StandardView, 10> kViews = {{
    {7159, true, 0, 0, 0},
    {7150, true, kPi, 0, 0},
    {7151, true, -kPi / 2, kPi / 2, 0},
    {7152, true, -kPi / 2, -kPi / 2, 0},
    {7153, true, -kPi / 2, 0, 0},
    {7154, true, -kPi / 2, kPi, 0},
    {7155, false, -kPi / 4, 0, kPi / 4},
    {7156, false, -kPi / 4, 0, -kPi / 4},
    {7157, false, -kPi / 4, 0, -3 * kPi / 4},
    {7158, false, -kPi / 4, 0, 3 * kPi / 4},
}};

bool Inside(const RECT& r, int32_t x, int32_t y)
{
    // The right and bottom edges lie outside: in an area from 0 to 100, x = 99 is inside and x =
    // 100 is not.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Four whole numbers and nothing else; a broken profile value gives nothing.
std::optional<RECT> ParsePlacement(const std::wstring& stored)
{
    std::string narrow;
    for (wchar_t c : stored) {
        // The cast below keeps only ASCII, so a wider character has to be refused here or it could
        // turn into a digit.
        if (c > 0x7F) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    int32_t v[4] = {};
    const char* p = narrow.data();
    const char* end = p + narrow.size();
    for (int32_t& value : v) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        // from_chars skips no blanks itself, hence the loops around it. It takes a minus sign,
        // which screens left of or above the main one need, and reports a number too large for 32
        // bits as an error.
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || next == p) return std::nullopt;
        p = next;
    }
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // Anything left after the fourth number makes the whole text invalid: "1 2 3 4 5" gives
    // nothing.
    if (p != end) return std::nullopt;
    return RECT{v[0], v[1], v[2], v[3]};
}

// Percent of the view: the thumb's position, else the code's step.
int ScrollPercent(FEScroll code, int pos, const std::array<int, 4>& steps)
{
    // Thumb has the value 4 and would index past the four steps, so it must be tested before the
    // lookup.
    return code == FEScroll::Thumb ? pos : steps[size_t(code)];
}

// The rectangle two corners of a band span, whichever way it was drawn.
Zeichna::fRect Band(const Tensa::Vector2d& p, const Tensa::Vector2d& q)
{
    Zeichna::fRect r(float(p.x), float(p.y), float(q.x), float(q.y));
    r.AdjustRect();
    return r;
}

} // namespace

std::wstring FEStatusText(std::wstring text, std::span<const double> values)
{
    // The texts name metres; the model's lengths are millimetres. The unit
    // stands either alone (" m") or in brackets ("[m]").
    auto replaceAll = [&text](const std::wstring& from, const std::wstring& to) {
        // The search goes on behind the inserted text. Starting again at the same place would find
        // the " m" inside the new " mm" and never end.
        for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replaceAll(L" m", L" mm");
    replaceAll(L"[m]", L"[mm]");
    // The numbers go in last, so the unit replacement sees only the text and its conversions.
    return PutNumbersAtConversions(text, values);
}

// m_pDC can be taken from m_pOwnDC here because m_pOwnDC is declared first and is therefore
// already built.
CFEConfigWnd::CFEConfigWnd() : m_pOwnDC(std::make_unique<Zeichna::DrawContextGDI>()), m_pDC(m_pOwnDC.get())
{
    // Top is greater than bottom because world y points up. This square of 2000 mm around the
    // origin holds until Fit or another view command replaces it.
    m_ViewRect = Zeichna::fRect(-1000.0f, 1000.0f, 1000.0f, -1000.0f);
    m_Orientation.SetIdentity();
    m_nDisplayFlags = fw::AppProfile().GetInt(L"SETTINGS", L"FECONFIGWND_DISPMODE", kFEDisplayDefault);
    g_pFEConfigWnd = this;
}

CFEConfigWnd::~CFEConfigWnd()
{
    // Another window may have taken over the global meanwhile; its entry must stay.
    if (g_pFEConfigWnd == this) g_pFEConfigWnd = nullptr;
}

void CFEConfigWnd::OnModelChanged()
{
    if (m_onModelChanged) m_onModelChanged();
}

bool CFEConfigWnd::HasModel() const
{
    return g_pFEData && g_pFEData->Model();
}

FERotation CFEConfigWnd::Rotation() const
{
    FERotation r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[size_t(i)][size_t(j)] = m_Orientation(i, j);
    return r;
}

bool CFEConfigWnd::Fit()
{
    if (!HasModel()) return false;
    // The bounds are those of the model as turned by the current rotation, so a rectangle fitted
    // for one rotation does not suit another.
    const FEBounds b = g_pFEData->GetBounds(Rotation());
    // A model without nodes has no extent to fit.
    if (b.left > b.right || b.bottom > b.top) return false;
    m_ViewRect = Zeichna::fRect(b.left, b.top, b.right, b.bottom);
    // The factor 1.1 leaves a margin, so that the outermost nodes do not lie on the window's edge.
    m_ViewRect.Scale(1.1f);
    return true;
}

// Returns true for any known command, even without a model: the rotation is then set and the
// rectangle stays as it was.
bool CFEConfigWnd::SetStandardView(int command)
{
    for (const StandardView& v : kViews) {
        if (v.command != command) continue;
        if (v.zyx) {
            m_Orientation.RotZYX(v.a, v.b, v.c);
        } else {
            m_Orientation.RotXYZ(v.a, v.b, v.c);
        }
        // Must follow the rotation, which Fit reads to get the bounds.
        Fit();
        return true;
    }
    return false;
}

void CFEConfigWnd::ToggleZoomWindow()
{
    m_nMouseMode = m_nMouseMode == FEMouseMode::ZoomWindow ? FEMouseMode::None : FEMouseMode::ZoomWindow;
}

Tensa::Vector2d CFEConfigWnd::ToWorld(POINT pt, const RECT& client) const
{
    // The arguments must match those Paint gives to SetMapping; otherwise picking and measuring
    // would miss what is drawn.
    const Zeichna::WVT wvt(m_ViewRect, client, 1);
    return {wvt.DevToLogX(float(pt.x)), wvt.DevToLogY(float(pt.y))};
}

// One notch of 120 gives the factor 0.95 and shrinks the rectangle, which enlarges the model; -120
// gives 1.05. Zooming shifts the world point under the pointer, and the offset brings it back: a
// point at x = 100 before and 95 after moves the rectangle by 5.
void CFEConfigWnd::OnMouseWheel(int delta, POINT pt, const RECT& client)
{
    const Tensa::Vector2d before = ToWorld(pt, client);
    Zoom(1.0 - (delta / 120.0) * 0.05);
    const Tensa::Vector2d after = ToWorld(pt, client);
    m_ViewRect.Offset(float(before.x - after.x), float(before.y - after.y));
}

bool CFEConfigWnd::OnHScroll(FEScroll code, int pos)
{
    // Steps in the order of FEScroll: line up, line down, page up, page down. With a view 2000 mm
    // wide, a page down shifts it by 200 mm.
    const int o = ScrollPercent(code, pos, {-1, 1, -10, 10});
    if (o == 0) return false;
    const float shift = float((double(m_ViewRect.right) - m_ViewRect.left) * o / 100.0);
    m_ViewRect.left += shift;
    m_ViewRect.right += shift;
    return true;
}

bool CFEConfigWnd::OnVScroll(FEScroll code, int pos)
{
    const int o = ScrollPercent(code, pos, {-5, 5, -50, 50});
    if (o == 0) return false;
    // Positive steps move the view down the model.
    const float shift = float((double(m_ViewRect.top) - m_ViewRect.bottom) * -o / 100.0);
    m_ViewRect.top += shift;
    m_ViewRect.bottom += shift;
    return true;
}

void CFEConfigWnd::ZoomToBand(POINT a, POINT b, const RECT& client)
{
    // Both corners are converted with the old rectangle before the assignment replaces it.
    m_ViewRect = Band(ToWorld(a, client), ToWorld(b, client));
    m_nMouseMode = FEMouseMode::None;
}

void CFEConfigWnd::BeginSelect(bool shift)
{
    // With Shift the earlier selection stays, and a following band adds to it.
    if (!shift && g_pFEData) g_pFEData->SelectAll(false);
}

void CFEConfigWnd::SelectInBand(POINT a, POINT b, const RECT& client)
{
    if (!HasModel()) return;
    // The band lies in the turned frame of the view, so the document needs the rotation to compare
    // its nodes with it.
    g_pFEData->SelectNodesInRect(Band(ToWorld(a, client), ToWorld(b, client)), Rotation());
}

void CFEConfigWnd::BeginPan(POINT pt)
{
    m_ptPan = pt;
    m_nMouseMode = FEMouseMode::Pan;
}

bool CFEConfigWnd::PanTo(POINT pt, const RECT& client)
{
    if (m_nMouseMode != FEMouseMode::Pan) return false;
    // Both pixels are converted with the same rectangle, before it moves. If the pointer goes
    // right, now.x exceeds before.x, the rectangle shifts left and the model follows the pointer.
    const Tensa::Vector2d now = ToWorld(pt, client), before = ToWorld(m_ptPan, client);
    m_ViewRect.Offset(float(before.x - now.x), float(before.y - now.y));
    // The next move counts from here; keeping the first point would add the earlier distance
    // again.
    m_ptPan = pt;
    return true;
}

void CFEConfigWnd::EndPan()
{
    m_nMouseMode = FEMouseMode::None;
}

void CFEConfigWnd::BeginMeasure(POINT pt)
{
    m_ptStart = m_ptEnd = pt;
    m_bMeasuring = true;
}

// The start point is kept in pixels and converted on each call, so it follows the current view.
// For dx = 3 and dy = 4 the length is 5 and the direction about 53.13 degrees; directions run from
// -180 to 180, counterclockwise from the x axis.
FEMeasure CFEConfigWnd::Measure(POINT pt, const RECT& client) const
{
    const Tensa::Vector2d p = ToWorld(pt, client), s = ToWorld(m_ptStart, client);
    FEMeasure m;
    m.x = p.x;
    m.y = p.y;
    m.dx = p.x - s.x;
    m.dy = p.y - s.y;
    m.length = std::sqrt(m.dx * m.dx + m.dy * m.dy);
    m.direction = std::atan2(m.dy, m.dx) * Tensa::kRadToDeg;
    return m;
}

std::wstring CFEConfigWnd::StatusText(POINT pt, const RECT& client) const
{
    const FEMeasure m = Measure(pt, client);
    if (m_bMeasuring) {
        // The order has to match the conversions in the loaded text, as the values carry no names.
        const double values[6] = {m.x, m.y, m.dx, m.dy, m.length, m.direction};
        return FEStatusText(LoadAppString(kStrMeasure), values);
    }
    const double values[2] = {m.x, m.y};
    return FEStatusText(LoadAppString(kStrPointer), values);
}

// Replaces the document's selection with the tree's. An empty list leaves it alone, while a list
// of tags that select nothing still clears it.
void CFEConfigWnd::SelectFromTree(const std::vector<uint32_t>& selected)
{
    if (selected.empty() || !HasModel()) return;
    CFEData& doc = *g_pFEData;
    doc.SelectAll(false);
    for (const uint32_t tag : selected) {
        const int index = int(FETagIndexOf(tag));
        switch (FETagKindOf(tag)) {
        case kFENode: doc.SelectNode(index); break;
        case kFEElement: doc.SelectElement(index); break;
        case kFEConstraint: doc.SelectConstraint(index); break;
        case kFEPart: doc.SelectPart(index); break;
        default: break; // materials, trackers, loads and the control set select nothing
        }
    }
}

// Tags of other kinds are passed over. The reverse walk relies on the tree reporting elements by
// rising index: with 2 and 5 selected, 5 goes first and 2 keeps its place, whereas the other order
// would make 5 mean the former 6.
void CFEConfigWnd::DeleteTreeElements(const std::vector<uint32_t>& selected)
{
    if (selected.empty() || !HasModel()) return;
    std::vector<int> elements;
    for (const uint32_t tag : selected)
        if (FETagKindOf(tag) == kFEElement) elements.push_back(int(FETagIndexOf(tag)));
    // From the last collected: the earlier indices still name their elements.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) g_pFEData->DeleteElement(*it);
    g_pFEData->NotifyListeners();
}

void CFEConfigWnd::MoveSelectedNodes(const Tensa::Vector3d& metres)
{
    // A shift of 0.5 m reaches the document as 500 mm. Scale factors and angles below carry no
    // length and pass unchanged.
    if (g_pFEData) g_pFEData->MoveSelectedNodes(metres * 1000.0);
}

void CFEConfigWnd::ScaleSelectedNodes(const Tensa::Vector3d& factors)
{
    if (g_pFEData) g_pFEData->ScaleSelectedNodes(factors);
}

void CFEConfigWnd::RotateSelectedNodes(const Tensa::Vector3d& angles)
{
    if (g_pFEData) g_pFEData->RotateSelectedNodes(angles);
}

void CFEConfigWnd::ToggleMultiThread()
{
    if (!g_pFEData) return;
    g_pFEData->SetMultiThread(!g_pFEData->GetMultiThread());
    g_pFEData->Save();
}

bool CFEConfigWnd::IsMultiThread() const
{
    return g_pFEData && g_pFEData->GetMultiThread();
}

void CFEConfigWnd::SetDisplayFlags(int flags)
{
    m_nDisplayFlags = flags;
    // Written at once under the key the constructor reads, so the next window starts with these
    // flags.
    fw::AppProfile().WriteInt(L"SETTINGS", L"FECONFIGWND_DISPMODE", flags);
}

// A lent context must live until null is passed here or the window is gone, because Paint uses the
// pointer without owning it.
void CFEConfigWnd::SetDrawContext(Zeichna::DrawContext* dc)
{
    m_pDC = dc ? dc : m_pOwnDC.get();
}

void CFEConfigWnd::Paint(CDC& dc, const RECT& client)
{
    // The background comes before the model test, so a window without a model is cleared as well.
    dc.FillSolidRect(client, 0xFFFFFF);
    if (!HasModel()) return;
    Zeichna::DrawContext& ctx = *m_pDC;
    ctx.SetIdentity();
    ctx.SetMapping(m_ViewRect, client, 1);
    ctx.BeginDraw(&dc);
    ctx.SetMatrix(m_Orientation, Tensa::Vector3d(0, 0, 0));
    ctx.SetMapping(m_ViewRect, client, 1);
    CFEData& doc = *g_pFEData;
    // Later calls draw over earlier ones: names lie over the elements, and nodes come on top.
    doc.DrawElements(ctx, unsigned(m_nDisplayFlags));
    doc.DrawConstraintNames(ctx, unsigned(m_nDisplayFlags));
    doc.DrawLoadNames(ctx, unsigned(m_nDisplayFlags));
    doc.DrawNodes(ctx, unsigned(m_nDisplayFlags));
    ctx.EndDraw();
}

RECT CFEConfigWnd::FirstPlacement(const std::wstring& stored, const RECT& planClient)
{
    // A rectangle turned inside out is as broken as one that cannot be read.
    const std::optional<RECT> r = ParsePlacement(stored);
    if (r && r->right > r->left && r->bottom > r->top &&
        (Inside(planClient, r->left, r->top) || Inside(planClient, r->right, r->bottom)))
        return *r;
    // Taken when the stored text is unreadable, inverted or has neither corner in the area. An
    // area of 0, 0, 800, 600 gives 0, 300, 800, 600, its lower half.
    const int32_t top = std::abs(planClient.bottom - planClient.top) / 2;
    return RECT{planClient.left, top, planClient.right, planClient.bottom};
}

std::wstring CFEConfigWnd::FormatPlacement(const RECT& r)
{
    char buffer[64];
    // Same order as ParsePlacement reads. Four numbers of at most 11 characters, three blanks and
    // the end mark take 48 bytes, so the buffer is large enough.
    std::snprintf(buffer, sizeof buffer, "%d %d %d %d", r.left, r.top, r.right, r.bottom);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}
