/*
 * Keeps the open diagram windows in a vector of owning pointers and runs the bulk operations as
 * loops over it. The vector is the master and the windows' list and neighbour pointers are derived
 * from it, so whatever adds or removes windows finishes with Relink, the destructor excepted. A
 * diagram may exist without a view, which is why the loops test m_pView before using it. Views are
 * taken down through DestroyWindow before their diagram is freed. A project read builds its
 * windows aside and exchanges them for the open ones only after the whole section has been parsed.
 */
#include "program/project/diagrams/DiaWindowList.h"

#include "program/project/ProjectDrawing.h"
#include "program/project/ProjectFile.h"
#include "program/project/ProjectSections.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"

#include <algorithm>

namespace {

// The speed diagram, which a window without a command becomes.
constexpr int32_t kCommandSpeed = 341;
// Three flags and two drawings of at least a header each.
constexpr uint64_t kMinWindowBytes = 12 + 2 * 8;

} // namespace

CDiaWindowList g_DiaWindows;

// Freeing the vector alone would skip DestroyWindow, so each view is destroyed first, while its
// diagram still exists.
CDiaWindowList::~CDiaWindowList()
{
    while (!m_Windows.empty()) {
        DestroyWindow(m_Windows.back());
        m_Windows.pop_back();
    }
}

// The links are rebuilt from nothing in one pass, so no pointer to an erased neighbour survives.
// For A, B, C the turn of B sets its m_pPrev to A and A's m_pNext to B; C keeps the null m_pNext
// of its own turn.
void CDiaWindowList::Relink()
{
    CDiaWindow* prev = nullptr;
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows) {
        w->m_pList = this;
        w->m_pPrev = prev;
        w->m_pNext = nullptr;
        if (prev) prev->m_pNext = w.get();
        prev = w.get();
    }
}

// The entry stays in the vector, and removing it is the caller's step. Clearing m_pView makes a
// second call on the same window do nothing.
void CDiaWindowList::DestroyWindow(std::unique_ptr<CDiaWindow>& window)
{
    if (window && window->m_pView) {
        window->m_pView->Destroy();
        window->m_pView = nullptr;
    }
}

CDiaWindow* CDiaWindowList::NewWindow(int show)
{
    // The factory gets a reference to the diagram, so the diagram has to exist first. It lives on
    // the heap, and moving the unique_ptr into the vector later does not change its address.
    auto w = std::make_unique<CDiaWindow>();
    if (const DiaWindowFactory& factory = GetDiaWindowFactory()) {
        w->m_pView = factory(*w, DiaWindowSpec{L"ID_25 New Diagramme", 0, 26, 240, 217});
        // Only a factory that fails gives null. With no factory set the diagram is kept and simply
        // has no view.
        if (!w->m_pView) return nullptr;
    }
    w->Init();
    if (w->m_pView) w->m_pView->Show(show);
    m_Windows.push_back(std::move(w));
    Relink();
    return m_Windows.back().get();
}

void CDiaWindowList::Unlink(CDiaWindow* window)
{
    const auto it = std::find_if(m_Windows.begin(), m_Windows.end(),
                                 [window](const std::unique_ptr<CDiaWindow>& w) { return w.get() == window; });
    // A pointer that is not in the list, null included, has no effect. After a successful call the
    // caller's pointer is dangling, because the erase frees the diagram.
    if (it == m_Windows.end()) return;
    DestroyWindow(*it);
    m_Windows.erase(it);
    Relink();
}

void CDiaWindowList::ShowAll(int show)
{
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows)
        if (w->m_pView) w->m_pView->Show(show);
}

void CDiaWindowList::UpdateAll()
{
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows) w->BuildCurves();
}

void CDiaWindowList::InvalidateAll(int erase)
{
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows)
        if (w->m_pView) w->m_pView->Repaint(erase != 0);
}

void CDiaWindowList::SetCursorAll(double x, int kind, int timeOnly, const CDiaWindow* sender)
{
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows) {
        if (w.get() == sender) continue;
        // Skips a window only when all four conditions hold; with timeOnly 0 every window but the
        // sender gets the cursor.
        if (timeOnly && DiaXAxis() != 0 && !w->m_bImported && !w->m_bMultibody) continue;
        w->SetCursor(x, kind);
    }
}

void CDiaWindowList::ReloadMenus()
{
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows)
        if (w->m_pView) w->m_pView->LoadMenu();
}

// A minimised window is left out of the visible count here, although IsAnyVisible does not look at
// the minimised state.
int CDiaWindowList::GetCount(int visibleOnly) const
{
    if (!visibleOnly) return static_cast<int>(m_Windows.size());
    return static_cast<int>(std::count_if(m_Windows.begin(), m_Windows.end(), [](const std::unique_ptr<CDiaWindow>& w) {
        return w->m_pView && w->m_pView->IsVisible() && !w->m_pView->IsMinimised();
    }));
}

bool CDiaWindowList::IsAnyVisible() const
{
    return std::any_of(m_Windows.begin(), m_Windows.end(),
                       [](const std::unique_ptr<CDiaWindow>& w) { return w->m_pView && w->m_pView->IsVisible(); });
}

void CDiaWindowList::Reset()
{
    if (m_Windows.empty()) {
        NewWindow(0);
        // Headless, or a window that could not be made: the diagram all the same.
        if (m_Windows.empty()) {
            m_Windows.push_back(std::make_unique<CDiaWindow>());
            m_Windows.back()->Init();
        }
    } else {
        // The surplus goes from the back, so the first diagram object survives and pointers to it
        // stay valid.
        while (m_Windows.size() > 1) {
            DestroyWindow(m_Windows.back());
            m_Windows.pop_back();
        }
        m_Windows.front()->Init();
    }
    Relink();
}

void CDiaWindowList::ClearAll()
{
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows) {
        w->m_TimeDrawing->ClearAll();
        w->m_DistanceDrawing->ClearAll();
    }
}

int CDiaWindowList::WriteToProFile(Zeichna::CBinOutputFile& file, int32_t version) const
{
    // The count uses the same test as the skip in the loop below. If the two differed, the reader
    // would expect more or fewer records than follow.
    const auto stored = std::count_if(m_Windows.begin(), m_Windows.end(),
                                      [](const std::unique_ptr<CDiaWindow>& w) { return w->m_bImported == 0; });
    file.lWrite(static_cast<int32_t>(stored));
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows) {
        if (w->m_bImported != 0) continue;
        file.lWrite(w->m_nCommand);
        file.lWrite(w->m_bImported);
        file.lWrite(w->m_bMultibody);
        uint64_t end = 0;
        // The drawing writer refuses only versions older than any we write.
        if (WriteDrawingToProFile(file, *w->m_TimeDrawing, end, version) != 0 ||
            WriteDrawingToProFile(file, *w->m_DistanceDrawing, end, version) != 0)
            return 0;
    }
    return 1;
}

int CDiaWindowList::ReadFromProFile(Zeichna::CBinInputFile& file, int32_t version)
{
    RequireProjectBytes(file, 4);
    const int32_t count = file.lRead();
    if (count < 0) FailProjectOpen(kStrProReadFailed);
    if (count == 0) return 1;
    // Checked before the loop, so a corrupt count is caught before a window is built: a count of 3
    // asks for 3 * 28 = 84 bytes. The cast to 64 bits keeps the product from overflowing.
    RequireProjectBytes(file, uint64_t(count) * kMinWindowBytes);
    // A throw midway through the loop frees only this local vector, since m_Windows has not been
    // touched yet.
    std::vector<std::unique_ptr<CDiaWindow>> read;
    for (int32_t k = 0; k < count; ++k) {
        auto w = std::make_unique<CDiaWindow>();
        RequireProjectBytes(file, 12);
        w->m_nCommand = file.lRead();
        w->m_bImported = file.lRead();
        w->m_bMultibody = file.lRead();
        if (w->m_nCommand == 0) w->m_nCommand = kCommandSpeed;
        // The drawing reader shows its own message.
        if (ReadDrawingFromProFile(file, *w->m_TimeDrawing, version, false) != 0 ||
            ReadDrawingFromProFile(file, *w->m_DistanceDrawing, version, false) != 0)
            throw ProjectOpenFailed{};
        read.push_back(std::move(w));
    }
    while (!m_Windows.empty()) {
        DestroyWindow(m_Windows.back());
        m_Windows.pop_back();
    }
    m_Windows = std::move(read);
    // Links come before the views and SetType, so that code called from there finds m_pList and
    // the neighbours already set.
    Relink();
    for (const std::unique_ptr<CDiaWindow>& w : m_Windows) {
        // A window the window layer cannot make stays a diagram without one.
        if (const DiaWindowFactory& factory = GetDiaWindowFactory())
            w->m_pView = factory(*w, DiaWindowSpec{L"ID_25 New Diagramme", 0, 26, 240, 217});
        if (w->m_pView) w->m_pView->Show(0);
        w->SetType(w->m_nCommand);
    }
    if (CDiaWindow* first = GetFirst(); first && first->m_pView) first->m_pView->CascadeOthers();
    return 1;
}
