/*
 * Draws a rectangle from two opposite corners, either as a closed polyline with optional rounded
 * or cut corners or, without the polyline option, as a CDxfSolid. m_nStage steers the tool: 0 and
 * 1 wait for the corners, 2 to 10 are side trips for the chamfer distances and the fillet radius,
 * entered as one length or picked with two points. The input handlers store a value, set the stage
 * and call StartInput, which chooses the field and prompt by that stage. A side trip ends at the
 * stage kept in m_nReturnStage, and Commit goes back to stage 0 for the next rectangle.
 */
#include "zeichna/tools/DrawRectAction.h"

#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolPointFields.h"
#include "zeichna/tools/Viewport.h"

#include <cmath>
#include <cwctype>

namespace Zeichna {

namespace {

constexpr int32_t kRectCommand = 6;
constexpr unsigned kFirstCornerPrompt = 5424;
constexpr unsigned kSecondCornerPrompt = 5425;
constexpr unsigned kChamfer1Prompt = 5426;
constexpr unsigned kChamfer2Prompt = 5427;
constexpr unsigned kFilletPrompt = 5428;
constexpr unsigned kSecondPointPrompt = 5412;
constexpr unsigned kCaptions[3] = {42659, 5429, 5430};
// A single length, or the point A of a length picked with two points.
constexpr uint32_t kDistanceStyle = 0x360;
// The bulge of a quarter circle, tan(22.5°).
constexpr float kQuarterBulge = 0.41421357f;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kRectCommand, &DrawRectAction::Create);
    return true;
}();

bool IsLeftClick(uint32_t modifiers)
{
    return modifiers >= 0x1000 && modifiers <= 0x1FFF;
}

// Stages 2 and 5 ask for the two chamfer distances, 8 for the fillet radius. Each has a transient
// stage after it and then one for a second point, so 2 leads to 4, 5 to 7 and 8 to 10.
bool IsDistanceStage(int32_t stage)
{
    return stage == 2 || stage == 5 || stage == 8;
}

bool IsDistancePointStage(int32_t stage)
{
    return stage == 4 || stage == 7 || stage == 10;
}

unsigned DistancePrompt(int32_t stage)
{
    if (stage <= 4) return kChamfer1Prompt;
    if (stage <= 7) return kChamfer2Prompt;
    return kFilletPrompt;
}

} // namespace

// Carries the last choice over to the next tool that Create makes.
bool DrawRectAction::s_polyline = false;

DrawAction* DrawRectAction::Create(DrawHandler& handler)
{
    return new DrawRectAction(&handler, s_polyline);
}

DrawRectAction::DrawRectAction(DrawHandler* handler, bool polyline)
    : DrawAction(handler), m_bPolyline(polyline),
      m_firstField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_secondField(CDrawControlEdit::kControlId, 2, 2, Tavlin::DDXControl::Manual),
      m_distField(CDrawControlEdit::kControlId, 1, 3, Tavlin::DDXControl::Manual),
      m_distPointField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    SetUpLengthField(m_firstField, kFirstPointStyle);
    SetUpLengthField(m_secondField, kNextPointStyle);
    SetUpLengthField(m_distField, kDistanceStyle);
    m_distField.SetFFormat(GetLinearPrecision(), 15);
    SetUpLengthField(m_distPointField, kNextPointStyle);
    const wchar_t defaults[3] = {L'p', L'f', L'c'};
    for (int i = 0; i < 3; ++i) {
        LoadLanguageString(kCaptions[i], m_captions[i]);
        m_letters[i] = PrepareOption(m_captions[i], defaults[i]);
    }
}

DrawRectAction::~DrawRectAction() = default;

// Fills the line with the outline, walking from p1 along x first. On this walk u is cut off before
// a corner and v after it. For p1 (0,0), p2 (10,6) and chamfers 1 and 2 the points are (2,0),
// (9,0), (10,2), (10,5), (8,6), (1,6), (0,4), (0,1).
void DrawRectAction::SetCorners(CDxfLine& line, const Tensa::Vector3f& p1, const Tensa::Vector3f& p2, float fillet,
                                float chamfer1, float chamfer2)
{
    // A fillet above zero overrides both chamfers.
    const float u = fillet > 0 ? fillet : chamfer1;
    const float v = fillet > 0 ? fillet : chamfer2;
    // The signs point from p1 towards p2, so p2 may lie on either side of p1 in x and y.
    const float sx = p1.x > p2.x ? -1.0f : 1.0f;
    const float sy = p1.y > p2.y ? -1.0f : 1.0f;
    const float z = p1.z;
    util::PodVector<Tensa::Vector3f> pts;
    if (u > 0 || v > 0) {
        pts.PushBack({p1.x + sx * v, p1.y, z});
        pts.PushBack({p2.x - sx * u, p1.y, z});
        pts.PushBack({p2.x, p1.y + sy * v, z});
        pts.PushBack({p2.x, p2.y - sy * u, z});
        pts.PushBack({p2.x - sx * v, p2.y, z});
        pts.PushBack({p1.x + sx * u, p2.y, z});
        pts.PushBack({p1.x, p2.y - sy * v, z});
        pts.PushBack({p1.x, p1.y + sy * u, z});
    } else {
        pts.PushBack({p1.x, p1.y, z});
        pts.PushBack({p2.x, p1.y, z});
        pts.PushBack({p2.x, p2.y, z});
        pts.PushBack({p1.x, p2.y, z});
    }
    // The first point again closes the ring, giving 9 points with cut corners and 5 without.
    pts.PushBack(pts[0]);
    // The same line is refilled for each feedback draw, so bulges from the previous pass must go
    // first.
    line.RemoveAllBulges();
    line.SetPoints(pts);
    // The odd segments span the corners. sx * sy is positive when the walk runs counter-clockwise,
    // as from (0,0) to (10,6), and negative for (0,0) to (10,-6), so the arcs curve outwards
    // either way.
    if (fillet > 0 && pts.Size() == 9)
        for (size_t i : {1u, 3u, 5u, 7u}) line.SetBulge(i, sx * sy * kQuarterBulge);
}

bool DrawRectAction::GetStatusText(std::wstring& text) const
{
    if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->GetDefaultStatusText(text, !IsDistanceStage(m_nStage));
    return true;
}

void DrawRectAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (!IsLeftClick(modifiers)) return;
    Hide();
    if (m_nStage == 0) {
        SetCorner(pos);
    } else if (m_nStage == 1) {
        // The second corner takes the height of the first, which keeps the rectangle level.
        m_p2 = Tensa::Vector3f(pos.x, pos.y, m_p1.z);
        Commit();
    } else if (IsDistanceStage(m_nStage)) {
        StartDistance(Tensa::Vector2f(pos.x, pos.y));
    } else if (IsDistancePointStage(m_nStage)) {
        m_b = Tensa::Vector2f(pos.x, pos.y);
        s_lastPoint = Tensa::Vector3f(m_b.x, m_b.y, 0);
        TakeDistance(std::hypot(m_b.x - m_a.x, m_b.y - m_a.y));
    }
    Show();
}

void DrawRectAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    if (m_nStage == 1) {
        Hide();
        m_p2 = Tensa::Vector3f(pos.x, pos.y, m_p1.z);
        if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->SetBasePoint(m_p1);
        Show();
    } else if (IsDistancePointStage(m_nStage)) {
        Hide();
        m_b = Tensa::Vector2f(pos.x, pos.y);
        Show();
    }
}

void DrawRectAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    // Acts only for the right button on its own. While a distance is asked for it ends the entry;
    // otherwise it counts as Escape, key code 27.
    if ((modifiers & ModButtons) != ModRightButton) return;
    if (IsDistanceStage(m_nStage) || IsDistancePointStage(m_nStage))
        m_pHandler->EndInput();
    else
        KeyPressed(27, ModFromBar);
}

bool DrawRectAction::HandleOptionChar(unsigned ch)
{
    const auto lower = static_cast<wchar_t>(ch < 0x110000 ? std::towlower(wint_t(ch)) : ch);
    // The option ids must run on from OptPolyline in the order of the captions. Letters of the
    // loaded captions are tried before the fixed ones.
    for (unsigned i = 0; i < 3; ++i)
        if (lower == m_letters[i]) return HandleOption(OptPolyline + i, true);
    const wchar_t fixed[3] = {L'p', L'f', L'c'};
    for (unsigned i = 0; i < 3; ++i)
        if (lower == fixed[i]) return HandleOption(OptPolyline + i, true);
    return DrawAction::HandleOptionChar(ch);
}

bool DrawRectAction::HandleOption(unsigned id, bool byLetter)
{
    CDrawControlEdit* bar = m_pHandler->GetDrawInput();
    switch (id) {
    case OptChamfer:
    case OptFillet:
        // Side trips start from a corner stage alone, so the stage saved below is 0 or 1 and not
        // that of another distance.
        if (m_nStage != 0 && m_nStage != 1) return false;
        Hide();
        m_nReturnStage = m_nStage;
        m_nStage = id == OptChamfer ? 2 : 8;
        StartInput(bar);
        Show();
        return true;
    case OptPolyline:
        m_bPolyline = !m_bPolyline;
        s_polyline = m_bPolyline;
        ShowOptionButtons(bar);
        if (m_nStage == 0) {
            m_pHandler->UpdateInput(0);
            return true;
        }
        Hide();
        // Fillet and chamfers shape the polyline alone, so switching it off in the middle of their
        // entry goes back to the corner stage.
        if (!m_bPolyline && m_nStage >= 2) {
            m_nStage = m_nReturnStage;
            StartInput(bar);
        } else {
            m_pHandler->UpdateInput(0);
        }
        if (m_bPolyline)
            BuildPolyline();
        else
            m_rect = nullptr;
        Show();
        return true;
    default: return DrawAction::HandleOption(id, byLetter);
    }
}

void DrawRectAction::ShowOptionButtons(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->SetOptionChecked(OptPolyline, m_bPolyline);
    bar->ShowOptionButton(OptFillet, m_bPolyline);
    bar->ShowOptionButton(OptChamfer, m_bPolyline);
}

void DrawRectAction::InitOptions(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddOptionButton(OptPolyline, m_captions[0], true);
    bar->AddOptionButton(OptFillet, m_captions[1], false);
    bar->AddOptionButton(OptChamfer, m_captions[2], false);
    ShowOptionButtons(bar);
}

void DrawRectAction::DoneOptions(CDrawControlEdit* bar)
{
    if (!bar) return;
    for (unsigned id : {OptPolyline, OptFillet, OptChamfer}) bar->RemoveOptionButton(int(id));
}

void DrawRectAction::InitInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    for (auto* f : {&m_firstField, &m_secondField, &m_distField, &m_distPointField}) bar->AddControl(f);
}

void DrawRectAction::DoneInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    for (auto* f : {&m_firstField, &m_secondField, &m_distField, &m_distPointField}) bar->RemoveControl(f);
}

void DrawRectAction::ActivateFirstCorner(CDrawControlEdit* bar)
{
    m_firstField.SetPoint(s_lastPoint);
    if (bar) bar->SetInput(&m_firstField, kFirstCornerPrompt, false);
}

void DrawRectAction::StartInput(CDrawControlEdit* bar)
{
    float d = 0;
    switch (m_nStage) {
    case 0: ActivateFirstCorner(bar); return;
    case 1:
        m_secondField.SetPoint(Tensa::Vector2f(m_p2.x, m_p2.y));
        if (bar) bar->SetInput(&m_secondField, kSecondCornerPrompt, false);
        return;
    case 2:
    case 5:
        // The second distance proposes the first.
        d = m_pHandler->GetChamferDist1ForRect();
        break;
    case 8: d = m_pHandler->GetFilletRadiusForRect(); break;
    default:
        // The transient stages 3, 6 and 9 get no field.
        if (!IsDistancePointStage(m_nStage)) return;
        m_distPointField.SetPoint(Tensa::Vector3f(m_b.x, m_b.y, 0));
        if (bar) {
            bar->SetStaticText(DistancePrompt(m_nStage), false);
            bar->SetInput(&m_distPointField, kSecondPointPrompt, true);
        }
        return;
    }
    m_distField.SetPoint(1, &d);
    if (bar) bar->SetInput(&m_distField, DistancePrompt(m_nStage), false);
}

void DrawRectAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 0) {
        Tensa::Vector3f p;
        m_firstField.GetPoint(p, s_lastPoint, 0.0f);
        SetCorner(p);
    } else if (m_nStage == 1) {
        Tensa::Vector2f p;
        m_secondField.GetPoint(p, Tensa::Vector2f(m_p1.x, m_p1.y));
        m_p2 = Tensa::Vector3f(p.x, p.y, m_p1.z);
        Commit();
    } else if (IsDistanceStage(m_nStage)) {
        // A single value is the length itself; anything else is read as the first of two points.
        if (m_distField.GetValues().size() == 1) {
            TakeDistance(m_distField.GetValues()[0]);
        } else {
            Tensa::Vector3f a;
            m_distField.GetPoint(a, s_lastPoint, 0.0f);
            StartDistance(Tensa::Vector2f(a.x, a.y));
        }
    } else if (IsDistancePointStage(m_nStage)) {
        Tensa::Vector3f b;
        m_distPointField.GetPoint(b, Tensa::Vector3f(m_a.x, m_a.y, 0), 0.0f);
        m_b = Tensa::Vector2f(b.x, b.y);
        s_lastPoint = Tensa::Vector3f(b.x, b.y, 0);
        TakeDistance(std::hypot(m_b.x - m_a.x, m_b.y - m_a.y));
    }
    Show();
}

void DrawRectAction::NextStage()
{
    ++m_nStage;
    StartInput(m_pHandler->GetDrawInput());
}

void DrawRectAction::SetCorner(const Tensa::Vector3f& p)
{
    // With p2 equal to p1 the feedback has an empty rectangle to draw before the first pointer
    // move.
    m_p1 = m_p2 = p;
    if (m_bPolyline) BuildPolyline();
    m_nStage = 1;
    StartInput(m_pHandler->GetDrawInput());
}

void DrawRectAction::BuildPolyline()
{
    const Tensa::Vector3f pts[4] = {m_p1, {m_p2.x, m_p1.y, m_p1.z}, {m_p2.x, m_p2.y, m_p1.z}, {m_p1.x, m_p2.y, m_p1.z}};
    // Starts with four plain corners; SetCorners replaces them for each feedback draw and again in
    // Commit.
    m_rect = new CDxfLine(pts, 4, true);
    m_rect->SetPolyline3D(false);
    m_rect->SetLeftWidth(m_pHandler->GetActLeftWidth());
    m_rect->SetRightWidth(m_pHandler->GetActRightWidth());
}

void DrawRectAction::Commit()
{
    if (m_bPolyline) {
        if (!m_rect) BuildPolyline();
        // The corners are set once more, since m_p2 or the distances may have changed after the
        // last feedback draw.
        SetCorners(*m_rect, m_p1, m_p2, m_pHandler->GetFilletRadiusForRect(), m_pHandler->GetChamferDist1ForRect(),
                   m_pHandler->GetChamferDist2ForRect());
        // The local reference takes over the line, so m_rect is already empty when the object is
        // added and the next rectangle builds a new one.
        const util::ref_ptr<CDxfLine> rect = std::move(m_rect);
        m_rect = nullptr;
        m_pHandler->AddObjectImpl(rect.get());
    } else {
        const float z = m_p1.z;
        const Tensa::Vector3f corners[4] = {m_p1, {m_p2.x, m_p1.y, z}, {m_p2.x, m_p2.y, z}, {m_p1.x, m_p2.y, z}};
        const util::ref_ptr<CDxfSolid> solid(new CDxfSolid(corners, nullptr, false));
        solid->CalcNormals(g_LibSettings.GetProfileInt(L"DXFIMPORT", L"INVERTNVECTORS", 0));
        m_pHandler->AddObjectImpl(solid.get());
    }
    // The second corner is proposed for the next rectangle, so it is stored before StartInput
    // fills the field.
    s_lastPoint = m_p2;
    m_nStage = 0;
    StartInput(m_pHandler->GetDrawInput());
}

void DrawRectAction::StartDistance(const Tensa::Vector2f& a)
{
    // With A and B equal the feedback line starts with no length. From stage 2 the increment below
    // gives 3 and NextStage makes it 4.
    m_a = m_b = a;
    // Through the transient stage to the stage of B.
    ++m_nStage;
    NextStage();
}

void DrawRectAction::TakeDistance(float d)
{
    // Written this way round, the test turns NaN into 0 as well as negative lengths.
    if (!(d > 0)) d = 0;
    // Stages 2 and 4 store the first chamfer distance and go on to 5; 5 and 7 store the second, 8
    // and 10 the radius, and these return to the corner stage the option was called from.
    if (m_nStage <= 4) {
        m_pHandler->SetChamferDist1ForRect(d);
        m_nStage = 5;
    } else {
        if (m_nStage <= 7)
            m_pHandler->SetChamferDist2ForRect(d);
        else
            m_pHandler->SetFilletRadiusForRect(d);
        m_nStage = m_nReturnStage;
    }
    StartInput(m_pHandler->GetDrawInput());
}

void DrawRectAction::DrawFeedback(DrawContext& dc)
{
    if (m_nStage == 1) {
        if (m_bPolyline && m_rect) {
            // The preview is refilled with the current corner and distances at each draw, using
            // the same routine as Commit, so both give the same shape.
            SetCorners(*m_rect, m_p1, m_p2, m_pHandler->GetFilletRadiusForRect(), m_pHandler->GetChamferDist1ForRect(),
                       m_pHandler->GetChamferDist2ForRect());
            DrawObject(dc, m_rect.get(), 0);
        } else {
            const float z = m_p1.z;
            const Tensa::Vector3f pts[4] = {m_p1, {m_p2.x, m_p1.y, z}, {m_p2.x, m_p2.y, z}, {m_p1.x, m_p2.y, z}};
            dc.DrawPolyline(4, pts, true, 0);
        }
    } else if (IsDistancePointStage(m_nStage)) {
        dc.DrawLine(m_a, m_b, 0.0f);
    }
}

} // namespace Zeichna
