/*
 * Runs the point commands on the selected clouds: picking by click or window, selecting,
 * deselecting or inverting all points, deleting, triangulating and saving. The handler creates the
 * action through a registered factory, and Execute then either acts at once or waits at stage 0
 * for picks, which MouseReleased turns into selection changes. Enter sets stage 2 and calls
 * Execute a second time to finish. The selection itself lives in the clouds, so the commands share
 * it through them. Long operations pump window events while they run, and a busy flag makes mouse
 * releases and keys that arrive meanwhile do nothing.
 */
#include "zeichna/survey/PointCloudAction.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/EventPump.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/survey/Triangulator.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawHandlerDialogs.h"
#include "zeichna/tools/Viewport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace Zeichna {

namespace {

enum Code : int {
    // The three codes for all points must stay consecutive and in this order, because Execute
    // subtracts SelectAllPoints to get the mode for SelectAll.
    SelectPoints = 70,
    SelectAllPoints = 71,
    DeselectAllPoints = 72,
    InvertPoints = 73,
    DeletePointsCode = 74,
    TriangulateCode = 75,
    SaveCode = 82,
};
constexpr unsigned kPrompt = 5483;
constexpr unsigned kVkDelete = 0x2E;
constexpr unsigned kVkEscape = 27;
// Exclusive bound, tested per cloud: 4999999 selected points still pass, which matches
// PointCloud::kMaxSelection.
constexpr uint32_t kMaxWritten = 5000000;

// The initialiser runs for its side effect, registering Create when the library loads; the value
// itself is never read.
[[maybe_unused]] const bool s_factory = [] {
    DrawHandler::SetPointCloudToolFactory(&PointCloud::PointAction::Create);
    return true;
}();

// Keeps the window alive while a long operation runs; true once Esc came.
bool EscapePending()
{
    for (;;) {
        // The event is peeked before it is dispatched, so Esc is recognised here and still leaves
        // the queue. The window's own handling of it then meets the busy flag in KeyPressed.
        const fw::PendingEvent event = fw::PeekEvent();
        if (event.kind == fw::PendingEvent::None) return false;
        const bool escape = event.kind == fw::PendingEvent::KeyDown && event.key == int32_t(kVkEscape);
        if (!fw::DispatchEvent()) return escape;
        if (escape) return true;
    }
}

// Clears the selection's mark on one view's pick rectangle on every way out.
class SelectScope {
public:
    SelectScope(DrawContext& dc, const RECT& r) : m_dc(dc) { m_dc.BeginSelect(r); }
    ~SelectScope() { m_dc.EndSelect(); }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    DrawContext& m_dc;
};

} // namespace

DrawAction* PointCloud::PointAction::Create(DrawHandler& handler, int code)
{
    return new PointAction(&handler, code);
}

PointCloud::PointAction::PointAction(DrawHandler* handler, int code) : ModifyAction(handler, false), m_nCode(code)
{
    GatherSelection();
}

bool PointCloud::PointAction::AcceptsEntity(Entity* entity)
{
    // Compares for the exact class, so a class derived from PointCloud is refused.
    return entity && entity->GetRuntimeClass() == PointCloud::GetThisClass();
}

// Returns plain pointers that are valid only while m_sources holds the entities. The static_cast
// relies on m_sources containing nothing but clouds.
std::vector<PointCloud*> PointCloud::PointAction::Clouds() const
{
    std::vector<PointCloud*> clouds;
    clouds.reserve(m_sources.size());
    for (const auto& e : m_sources) clouds.push_back(static_cast<PointCloud*>(e.get()));
    return clouds;
}

uint32_t PointCloud::PointAction::GetNumSelectedPoints() const
{
    uint32_t n = 0;
    for (PointCloud* c : Clouds()) n += c->GetNumSelectedPoints();
    return n;
}

void PointCloud::PointAction::End()
{
    // KeyPressed swallows keys while m_bBusy is set, so the flag must be clear before this call.
    // Execute touches no member afterwards.
    KeyPressed(kVkEscape, ModFromBar);
}

void PointCloud::PointAction::Execute()
{
    // Latched before the switch so that the second call, made by Enter, can be told from the
    // first.
    const bool first = m_bFirstRun;
    m_bFirstRun = false;
    switch (m_nCode) {
    case SelectPoints:
        if (first) {
            m_nStage = 0;
            return;
        }
        End();
        return;
    case SelectAllPoints:
    case DeselectAllPoints:
    case InvertPoints:
        // The code gives the mode: 71 becomes 0 (select), 72 becomes 1 (deselect) and 73 becomes 2
        // (invert).
        for (PointCloud* c : Clouds())
            if (c->SelectAll(m_nCode - SelectAllPoints)) c->Redraw(false);
        End();
        return;
    case DeletePointsCode:
    case TriangulateCode:
        // An existing selection is used at once. Without one, the first run goes to stage 0 for
        // picking, and the run after Enter proceeds whatever was picked.
        if (!first || GetNumSelectedPoints() > 0) {
            if (m_nCode == DeletePointsCode)
                DeletePoints();
            else
                TriangulatePoints();
            End();
            return;
        }
        m_nStage = 0;
        ShowCount();
        return;
    case SaveCode:
        SavePoints();
        End();
        return;
    default: return;
    }
}

void PointCloud::PointAction::InitInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    std::wstring text;
    LoadLanguageString(kPrompt, text);
    if (const uint32_t n = GetNumSelectedPoints(); n > 0) text += L" (" + std::to_wstring(n) + L")";
    bar->SetStaticText(text, false);
}

void PointCloud::PointAction::StartInput(CDrawControlEdit* bar)
{
    InitInput(bar);
}

void PointCloud::PointAction::ShowCount()
{
    InitInput(m_pHandler->GetDrawInput());
}

void PointCloud::PointAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_bBusy) return;
    if ((modifiers & ModButtons) != ModLeftButton || m_nStage != 1) {
        DrawAction::MouseReleased(pixel, pos, modifiers);
        return;
    }
    Hide();
    m_currentPoint = pos;
    const bool shift = (modifiers & ModShift) != 0;
    // Without Shift the picked points are selected, after clearing the old selection unless
    // pick-add is on. With Shift they are deselected when pick-add is on and inverted when it is
    // off.
    int mode = 0;
    if (shift) {
        mode = m_pHandler->GetPickAdd() ? 1 : 2;
    } else if (!m_pHandler->GetPickAdd()) {
        for (PointCloud* c : Clouds())
            if (c->SelectAll(1)) c->Redraw(false);
    }
    // A press at (100, 100) released at (107, 104) is a click; a release at x = 108 makes it a
    // window.
    if (std::abs(m_ptPress.x - pixel.x) > 7 || std::abs(m_ptPress.y - pixel.y) > 7) {
        m_ptCurrent = pixel;
        SelectByWindow(mode);
    } else {
        SelectByClick(mode);
    }
    // Stage 0 is also what KeyPressed requires before Enter can finish the command.
    m_nStage = 0;
    ShowCount();
}

void PointCloud::PointAction::SelectByClick(int mode)
{
    Viewport* view = m_pHandler->GetActiveViewport();
    if (!view) return;
    DrawContext& dc = view->GetDrawContext();
    bool found = false;
    for (PointCloud* c : Clouds()) {
        // The pick square grows with the drawn point: size 1 gives 2 pixels to each side, size 5
        // gives 4.
        const int32_t half = 2 + int32_t(c->GetPointSize() / 2);
        const RECT r{m_ptPress.x - half, m_ptPress.y - half, m_ptPress.x + half, m_ptPress.y + half};
        bool hit = false;
        {
            // The inner block ends the select state before Redraw is called.
            const SelectScope scope(dc, r);
            hit = c->SelectPointAt(dc, Tensa::Vector2f(m_pressPoint.x, m_pressPoint.y), mode);
        }
        if (hit) {
            found = true;
            c->Redraw(false);
        }
    }
    // A click that hits no cloud clears the selection of all of them, whatever the mode.
    if (!found)
        for (PointCloud* c : Clouds())
            if (c->SelectAll(1)) c->Redraw(false);
}

void PointCloud::PointAction::SelectByWindow(int mode)
{
    Viewport* view = m_pHandler->GetActiveViewport();
    if (!view) return;
    // Sorting the corners lets the window be dragged in any direction. A band without width or
    // height selects nothing.
    const RECT band{std::min(m_ptPress.x, m_ptCurrent.x), std::min(m_ptPress.y, m_ptCurrent.y),
                    std::max(m_ptPress.x, m_ptCurrent.x), std::max(m_ptPress.y, m_ptCurrent.y)};
    if (band.right == band.left || band.bottom == band.top) return;
    DrawContext& dc = view->GetDrawContext();
    for (PointCloud* c : Clouds()) {
        // Widens the band so that points whose drawn square only reaches into it count too: size 3
        // adds 2 pixels per side.
        const int32_t grow = 1 + int32_t(c->GetPointSize() / 2);
        const RECT r{band.left - grow, band.top - grow, band.right + grow, band.bottom + grow};
        bool changed = false;
        {
            const SelectScope scope(dc, r);
            changed = c->SelectPointInRect(dc, mode);
        }
        if (changed) c->Redraw(false);
    }
}

bool PointCloud::PointAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    // Keys that arrive while a long operation pumps the window wait for it.
    if (m_bBusy) return true;
    // Works at any stage and keeps the command running. With no point selected, the key goes on to
    // the base class.
    if (key == kVkDelete && GetNumSelectedPoints() > 0) {
        DeletePoints();
        ShowCount();
        return true;
    }
    if (m_nStage == 0 && key == 13 && !m_sources.empty()) {
        m_nStage = 2;
        Execute();
        return true;
    }
    return ModifyAction::KeyPressed(key, modifiers);
}

void PointCloud::PointAction::DeletePoints()
{
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    bool removed = false;
    std::vector<util::ref_ptr<Entity>> kept;
    for (PointCloud* c : Clouds()) {
        // Clouds without a selection stay in the list untouched; one that loses its last point
        // leaves both the list and the drawing.
        if (c->GetNumSelectedPoints() == 0 || !c->DeleteSelectedPoints()) {
            kept.emplace_back(c);
            continue;
        }
        if (c->GetNumPoints() > 0) {
            c->Redraw(false);
            kept.emplace_back(c);
        } else if (draw) {
            draw->RemoveEntity(c);
            removed = true;
        }
    }
    // Replaced only after the loop, because until then m_sources keeps the clouds behind the plain
    // pointers alive.
    m_sources = std::move(kept);
    if (removed && draw)
        if (Block* block = draw->GetMainBlock()) block->Redraw(true);
}

void PointCloud::PointAction::TriangulatePoints()
{
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    if (!draw) return;
    const fw::ScopedWaitCursor wait;
    m_bBusy = true;
    // Resets the flag on every return path, including cancellation; a flag left set would block
    // all further input to the action.
    struct Idle {
        bool& busy;
        ~Idle() { busy = false; }
    } idle{m_bBusy};
    std::function<bool()> cancel;
    // Up to kLongSelection points the test stays empty, so no events are pumped and Esc cannot
    // interrupt.
    if (GetNumSelectedPoints() > kLongSelection) cancel = EscapePending;
    Triangulator triangulator;
    triangulator.Init(g_LibSettings.m_fMinTriangDist);
    for (PointCloud* c : Clouds()) {
        const uint32_t n = c->GetNumSelectedPoints();
        // Clouds outside 3 to 4999999 selected points are skipped while the others still
        // contribute to one common triangulation.
        if (n > 2 && n < kMaxWritten && !c->GetSelectedPoints(triangulator, cancel)) return;
    }
    triangulator.SetCancel(cancel);
    triangulator.Triangulate(1);
    // Leaving before the triangles are added keeps the drawing unchanged and the selection intact
    // for another try.
    if (triangulator.WasCancelled()) return;
    triangulator.AddTrianglesToDrawing(draw);
    if (Block* block = draw->GetMainBlock()) block->Redraw(true);
    for (PointCloud* c : Clouds())
        if (c->SelectAll(1)) c->Redraw(false);
}

void PointCloud::PointAction::SavePoints()
{
    SaveFileRequest request;
    request.defaultExt = L".asc";
    request.fileName = L"*.asc";
    request.flags = 0x800006; // hide read-only, ask before overwriting, resizable
    request.filter = L"Point cloud (*.asc)|*.asc||";
    std::wstring path;
    if (!DrawDialogs().SaveFileDlg(nullptr, request, path)) return;
    const fw::ScopedWaitCursor wait;
    m_bBusy = true;
    struct Idle {
        bool& busy;
        ~Idle() { busy = false; }
    } idle{m_bBusy};
    const std::string name = fw::ToUtf8(path);
    FILE* file = std::fopen(name.c_str(), "w");
    if (!file) return;
    std::function<bool()> cancel;
    if (GetNumSelectedPoints() > kLongSelection) cancel = EscapePending;
    bool complete = true;
    for (PointCloud* c : Clouds()) {
        const uint32_t n = c->GetNumSelectedPoints();
        // The clouds are written one after another into the same file; the first one that fails or
        // is stopped ends the loop.
        if (n > 2 && n < kMaxWritten && !c->SaveSelectedPoints(file, cancel)) {
            complete = false;
            break;
        }
    }
    // Buffered output may fail only when it is flushed here, so the result counts. Closing also
    // has to come before the removal, since Windows does not delete a file that is open this way.
    const bool closed = std::fclose(file) == 0;
    // A stopped or failed save leaves no half file behind.
    if (!complete || !closed) std::remove(name.c_str());
}

} // namespace Zeichna
