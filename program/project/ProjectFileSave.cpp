/*
 * Writes the program's global project state to a binary file. SaveProject checks the requested
 * version, lets WriteProject fill a temporary file and swaps that in for the target as the last
 * step. WriteProject emits the parts in a fixed order and goes back twice to patch the header,
 * since two of its words are positions known only once the parts before them are written. Results
 * are 0 for success and 2 for failure.
 */
#include "program/project/ProjectFile.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/TempFolder.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramSettings.h"
#include "program/core/SceneDrawing.h"
#include "program/project/LegacyVehicleRecord.h"
#include "program/project/ProjectDrawing.h"
#include "program/project/ProjectSections.h"
#include "program/project/ProjectSupport.h"
#include "program/project/ProjectSettingsChunks.h"
#include "program/project/ProjectTaggedBlocks.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace {

constexpr int kVehicleSlots = 4;

// Four words take 16 bytes and zeros fill the rest, so the header takes kProHeaderBytes whatever
// the words hold. That fixed size lets it be rewritten without touching the data behind it.
void WriteHeader(Zeichna::CBinOutputFile& file, const int32_t (&words)[4])
{
    for (const int32_t w : words) file.lWrite(w);
    const char zeros[kProHeaderBytes - 16] = {};
    file.Write(zeros, sizeof zeros);
}

// Overwrites the header at the start of the file, then returns to the old position so that the
// next write continues where the last one ended.
void RewriteHeader(Zeichna::CBinOutputFile& file, const int32_t (&words)[4])
{
    const uint64_t back = file.GetPosition();
    file.Seek(0, fw::CFile::begin);
    WriteHeader(file, words);
    file.Seek(static_cast<int64_t>(back), fw::CFile::begin);
}

// The scene drawing, then four vehicle slots: from 0x13131422 the number of
// body drawings and the first of them, before that one drawing each (empty
// for a slot without a vehicle).
int WriteDrawingArea(Zeichna::CBinOutputFile& file, int32_t version)
{
    uint64_t end = 0;
    if (WriteDrawingToProFile(file, g_DxfDraw, end, version) != 0) return 2;
    const Zeichna::CDxfDraw empty;
    for (int i = 0; i < kVehicleSlots; ++i) {
        // With two cars, slots 0 and 1 are used, while 2 and 3 get a count of 0 or an empty
        // drawing. The slots are written regardless, so the area keeps its shape.
        const bool used = i < std::clamp<int>(g_nCars, 0, kMaxCars);
        const CDxfTime& bodies = g_Cars[i].m_DxfTime;
        const int count = used ? bodies.DrawingCount() : 0;
        // Cars with 1 and 3 body drawings give: 1, drawing, 3, drawing, 0, 0. The count may exceed
        // the drawings that follow, as only the first is stored.
        if (version >= kProVersionBodyDrawingCounts) {
            file.lWrite(count);
            if (count != 0 && WriteDrawingToProFile(file, *bodies.FindDrawing(0), end, version) != 0) return 2;
        } else if (WriteDrawingToProFile(file, count != 0 ? *bodies.FindDrawing(0) : empty, end, version) != 0) {
            return 2;
        }
    }
    return 0;
}

int WriteProject(Zeichna::CBinOutputFile& file, int op, int32_t actionCode, int32_t version)
{
    // Words 0 and 3 are placeholders until the positions of the drawing area and the settings
    // chunks are known.
    int32_t header[4] = {0, version, 1, 0};
    WriteHeader(file, header);

    file.lWrite(actionCode);
    // A snapshot without data leaves out only the data sets; the flag written next records whether
    // they are there.
    const bool withData = op != kProOpSnapshotWithoutData;
    file.lWrite(withData ? 1 : 0);
    file.lWrite(std::clamp<int>(g_nCars, 0, kMaxCars));
    if (withData) WriteAllDataSets(&file, version);

    // The drawing area starts here: if the data sets end at byte 5000, word 0 becomes 5000.
    header[0] = static_cast<int32_t>(file.GetPosition());
    RewriteHeader(file, header);

    if (WriteDrawingArea(file, version) != 0) return 2;
    // The byte before the marker is a gap the reader skips: written as 0.
    file.BWrite(0);
    file.WWrite(0xD340);
    WriteTaggedBlocks(file, version);
    for (int i = 0; i < std::clamp<int>(g_nCars, 0, kMaxCars); ++i)
        if (WriteLegacyVehicleRecord(&file, static_cast<int16_t>(i), version) != 0) return 2;
    WriteProjectSectionsA(file, version);
    WriteProjectSectionsB1(file, version);
    WriteProjectSectionsB2(file, version);

    // Taken before the settings chunks are written, so word 3 points at the first of them.
    header[3] = static_cast<int32_t>(file.GetPosition());
    RewriteHeader(file, header);
    WriteSettingsChunks(&file, op);
    return 0;
}

} // namespace

int SaveProject(const std::wstring& path, int op, int32_t actionCode, int32_t version)
{
    // Refused before any file is touched, so an unsupported version leaves the existing project as
    // it is.
    if (version < kProVersionOldestWritable || version > kProVersionCurrent) {
        ErrorBox(kStrProVersionUnsupported);
        return 2;
    }
    if ((op == kProOpSave || op == kProOpSaveAs) && GetProgramSettings()->m_bSaveDXObjects) CopyReferencedFiles(path);
    // The new file is renamed over the old one only when all of it was
    // written, so a failed save never leaves half a project behind.
    fw::FileReplacer replacer{std::filesystem::path(fw::ToUtf8(path))};
    if (!replacer.IsOpen()) {
        // Copied at once, because later library calls may change errno before the message is
        // built.
        const int err = errno;
        fw::ShowMessage(fw::FileException(fw::FileException::ErrnoToCause(err), err, path).GetErrorMessage(),
                        fw::MB_OK | fw::MB_ICONERROR);
        return 2;
    }
    // Each failure in here returns before Commit, and exceptions become a message and the result 2
    // instead of reaching the caller.
    try {
        Zeichna::CBinOutputFile file(0x40000, 0x100000);
        if (!file.Open(fw::FromUtf8(replacer.TempPath().string()), fw::CFile::modeCreate | fw::CFile::modeWrite)) {
            ErrorBox(kStrProWriteFailed);
            return 2;
        }
        if (WriteProject(file, op, actionCode, version) != 0) return 2;
        // Closed before Commit and inside the try, so an exception while closing still counts as a
        // failed save.
        file.Close();
    } catch (const fw::Exception& e) {
        fw::ShowMessage(e.GetErrorMessage(), fw::MB_OK | fw::MB_ICONERROR);
        return 2;
    } catch (...) {
        ErrorBox(kStrProWriteFailed);
        return 2;
    }
    if (!replacer.Commit()) {
        ErrorBox(kStrProWriteFailed);
        return 2;
    }
    return 0;
}
