/*
 * Saves which curves of each diagram window are visible, together with the x axis and the
 * phase-line option, and restores them. Entries carry no window name: the reader pairs them with
 * g_DiaWindows by position, so the windows must already exist, in the order they were written. It
 * parses the body into local values first and changes windows and options only after that.
 */
#include "program/project/diagrams/DiaSettingsChunk.h"

#include "program/core/RefreshParams.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/project/ProjectChunkBody.h"
#include "program/project/ProjectChunks.h"
#include "zeichna/document/BinOutputFile.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kDiagramsChunkVersion = 2;

void WriteCurveStates(Zeichna::CBinOutputFile* file, const CDiaWindow& w)
{
    // The count and the flags after it must agree. When m_YCurves is shorter than m_nCurves, the
    // missing curves are written as visible; a negative count becomes 0.
    const int32_t n = std::max(w.m_nCurves, 0);
    file->lWrite(n);
    for (int32_t k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        file->BWrite(static_cast<unsigned char>(i < w.m_YCurves.size() ? w.m_YCurves[i].m_bVisible : 1));
    }
}

} // namespace

int WriteDiagramsChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkDiagrams, kDiagramsChunkVersion);
    // The reader expects this many entries, so the number must equal the windows written by the
    // loops below.
    file->lWrite(g_DiaWindows.GetCount(0));
    // The reader matches entries to the windows the window section made,
    // which holds no imported window: those come last, where the reader
    // ignores them.
    for (const bool imported : {false, true})
        for (const std::unique_ptr<CDiaWindow>& w : g_DiaWindows.m_Windows)
            if ((w->m_bImported != 0) == imported) WriteCurveStates(file, *w);
    file->BWrite(static_cast<unsigned char>(DiaXAxis()));
    file->BWrite(static_cast<unsigned char>(g_pRefreshParams ? g_pRefreshParams->m_bDrawSeqLines : 0));
    return 1;
}

int ReadDiagramsChunk(ChunkBody& body)
{
    const int32_t count = body.I32();
    if (count < 0) throw ChunkBodyShort{};
    // An entry takes at least the 4 bytes of its own count, so this checks a damaged count against
    // the body before memory is reserved for it.
    body.Require(static_cast<uint64_t>(count), 4);
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = body.I32();
        if (n < 0) throw ChunkBodyShort{};
        body.Require(static_cast<uint64_t>(n), 1);
        std::string flags(static_cast<size_t>(n), '\0');
        for (char& f : flags) f = static_cast<char>(body.Byte());
        entries.push_back(std::move(flags));
    }
    int32_t xAxis = 0, seqLines = 0;
    const bool options = body.Version() > 1;
    if (options) {
        xAxis = body.Byte();
        seqLines = body.Byte();
    }

    size_t i = 0;
    // Surplus entries are dropped, and surplus windows keep their flags.
    for (const std::unique_ptr<CDiaWindow>& w : g_DiaWindows.m_Windows) {
        if (i >= entries.size()) break;
        const std::string& flags = entries[i++];
        for (size_t k = 0;
             k < flags.size() && k < static_cast<size_t>(std::max(w->m_nCurves, 0)) && k < w->m_YCurves.size(); ++k)
            w->m_YCurves[k].m_bVisible = static_cast<unsigned char>(flags[k]);
        w->AutoRange();
        if (w->m_pView) w->m_pView->Repaint(false);
    }
    // A version 1 chunk ends after the curve flags and leaves both options as they are.
    if (options) {
        DiaXAxis() = xAxis;
        if (g_pRefreshParams) g_pRefreshParams->m_bDrawSeqLines = seqLines;
    }
    return 1;
}
