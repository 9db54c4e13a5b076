/*
 * Writes the car record list as a text file, and routes the recorder dialog's two request types:
 * reading values into a listed vehicle, or writing that file after an overwrite question. The
 * results are 1 for done and 0 for refused or failed.
 */
#include "program/project/FileIO.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectLinks.h"
#include "program/model/vehicle/CarList.h"

#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// g_nMessageLevel: file errors are shown.
constexpr int32_t kShowFileErrors = 0x4;

} // namespace

int WriteRecorderFile(void*, const char* path)
{
    if (!path) return 0;
    const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (g_nMessageLevel & kShowFileErrors) ErrorBox(kStrFileWriteFailed);
        return 0;
    }
    // A record list that could not be written is a failed file, not a written one.
    const bool written = ProjectLink().WriteCarRecordListText(fd);
    // The descriptor is closed before the write result is looked at, so a failed write does not
    // leak it. A failed close is reported whatever g_nMessageLevel says, and returns first, so one
    // call shows at most one box.
    if (::close(fd) != 0) {
        ErrorBox(kStrFileCloseFailed);
        return 0;
    }
    if (!written) {
        if (g_nMessageLevel & kShowFileErrors) ErrorBox(kStrFileWriteFailed);
        return 0;
    }
    return 1;
}

int UdsFileIO(void* owner, int type, const std::wstring& path, int vehicle)
{
    if (type == kUdsRead) {
        if (vehicle < 0 || vehicle >= ListedCarCount()) return 0;
        fw::ScopedWaitCursor wait;
        ProjectLink().ReadRecorderValues(vehicle, path);
        ProjectLink().RecorderCurrentVehicle(vehicle);
        return 1;
    }
    if (type == kUdsWrite) {
        std::error_code ec;
        // The question has to come before WriteRecorderFile, whose O_TRUNC empties an existing
        // file on opening.
        if (std::filesystem::exists(fw::ToUtf8(path), ec) && QuestionBox(kStrOverwriteRecorderFile) != fw::IDYES)
            return 0;
        fw::ScopedWaitCursor wait;
        return WriteRecorderFile(owner, fw::ToUtf8(path).c_str());
    }
    return 0;
}
