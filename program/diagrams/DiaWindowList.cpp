/*
 * Keeps the diagram windows and moves them to and from the project file. The section is a count,
 * then per window three 32-bit values, the time drawing and the distance drawing; writer and
 * reader must keep the same order. Reading fills a separate list that replaces m_Windows only at
 * the end, so an exception midway leaves the open windows as they were.
 */
#include "program/diagrams/DiaWindowList.h"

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

void CDiaWindowList::Reset()
{
    // On an empty list this adds a null entry, which the next line fills. The first window is
    // replaced too, so pointers to any earlier window become invalid.
    m_Windows.resize(1);
    m_Windows.front() = std::make_unique<CDiaWindow>();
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
    // Must leave out the same windows as the loop below: with three windows, one of them imported,
    // the count is 2 and two records follow.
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
    // Checked before any window is made: a count of 100 asks for 100 x 28 = 2800 bytes. The
    // product is formed in 64 bits, so a huge count cannot overflow it.
    RequireProjectBytes(file, uint64_t(count) * kMinWindowBytes);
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
    m_Windows = std::move(read);
    return 1;
}
