#include "program/project/UndoRedo.h"

#include "kzvlib/KZVHelpers.h"
#include "platform/fw/CodePage.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/ProjectHost.h"

#include <cerrno>
#include <csignal>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

CUndoRedo g_UndoRedo;

namespace {

// Action number of the step Undo saves of the current state.
constexpr int32_t kActionUndo = 2;

std::filesystem::path OnDisk(const std::wstring& path)
{
    return fw::ToUtf8(path);
}

bool Exists(const std::wstring& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(OnDisk(path), ec);
}

// The process id a snapshot's name carries ("QVL1a2c_01003.PRO"); 0 when the
// name is not one of ours.
pid_t SnapshotOwner(const std::string& name)
{
    if (name.size() < 14 || name.compare(0, 3, "QVL") != 0 || name.compare(name.size() - 4, 4, ".PRO") != 0) return 0;
    const size_t underscore = name.find('_', 3);
    if (underscore == std::string::npos || underscore == 3 || underscore > 11) return 0;
    unsigned long pid = 0;
    for (size_t i = 3; i < underscore; ++i) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return 0;
        pid = pid * 16 + static_cast<unsigned long>(digit);
    }
    return pid > 0 && pid <= 0x7fffffffUL ? static_cast<pid_t>(pid) : 0;
}

// A process that has ended but was not yet reaped counts as ended.
bool ProcessRuns(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'Z';
}

} // namespace

CUndoRedo::~CUndoRedo()
{
    DeleteAllSnapshots();
}

std::wstring CUndoRedo::GetSnapshotName(int32_t number) const
{
    const std::wstring folder = KZVGetTempPath();
    if (folder.empty()) return {};
    wchar_t name[64];
    std::swprintf(name, 64, L"QVL%lx_%05d.PRO", static_cast<unsigned long>(::getpid()), static_cast<int>(number));
    return folder + name;
}

bool CUndoRedo::WriteStep(int32_t action)
{
    g_bModified = 1;
    if (!g_bUndoOn) return false;
    const std::wstring name = GetSnapshotName(m_nCounter);
    ++m_nCounter;
    // Every step keeps the vehicles' stored time histories, also for an edit
    // that does not touch them: opened without them, the step would take the
    // results of every earlier run away.
    const bool written =
        !name.empty() && ProjectFileOp(nullptr, PROJ_SAVESNAPSHOT, name, action, kProVersionCurrent) == 1;
    // Snapshots above the new step belong to undone states of an abandoned
    // branch: Redo must never bring one back in place of this edit.
    DeleteUpFrom(m_nCounter);
    DeleteUpFrom(m_nCounter + m_nDepth);
    DeleteDownFrom(m_nCounter - m_nDepth);
    return written;
}

int CUndoRedo::SaveUndoStep(int32_t /*withData*/, int32_t action)
{
    WriteStep(action);
    return 1;
}

int CUndoRedo::Undo()
{
    if (!g_bUndoOn) return 0;
    if (!Exists(GetSnapshotName(m_nCounter))) {
        // Without the current state on disc, Redo would have nothing to come back to.
        if (!WriteStep(kActionUndo)) return 0;
        --m_nCounter;
    }
    if (!Exists(GetSnapshotName(m_nCounter - 1))) return 0;
    return OpenNeighbour(-1);
}

int CUndoRedo::Redo()
{
    if (!g_bUndoOn || !Exists(GetSnapshotName(m_nCounter + 1))) return 0;
    return OpenNeighbour(1);
}

int CUndoRedo::OpenNeighbour(int32_t step)
{
    const std::wstring docPath = g_strDocPath;
    const std::wstring name = g_strProjectFileName;
    if (ProjectFileOp(nullptr, PROJ_OPENSNAPSHOT, GetSnapshotName(m_nCounter + step)) == 1) {
        m_nCounter += step;
        return 1;
    }
    // A damaged snapshot left the project empty: bring back the state the
    // counter names, which Undo has just saved; the failed open emptied the
    // names, and the document is the same.
    if (Exists(GetSnapshotName(m_nCounter)) &&
        ProjectFileOp(nullptr, PROJ_OPENSNAPSHOT, GetSnapshotName(m_nCounter)) == 1) {
        g_strDocPath = docPath;
        g_strProjectFileName = name;
        TheProjectHost().SetTitle();
    }
    return 0;
}

int32_t CUndoRedo::CanUndo()
{
    if (!g_bUndoOn) return 0;
    const bool can = Exists(GetSnapshotName(m_nCounter - 1));
    DeleteDownFrom(m_nCounter - m_nDepth);
    return can ? 1 : 0;
}

int32_t CUndoRedo::CanRedo()
{
    if (!g_bUndoOn) return 0;
    const bool can = Exists(GetSnapshotName(m_nCounter + 1));
    DeleteUpFrom(m_nCounter + m_nDepth);
    return can ? 1 : 0;
}

void CUndoRedo::DiscardLastStep()
{
    // Nothing was saved while the store was off.
    if (!g_bUndoOn) return;
    --m_nCounter;
    DeleteUpFrom(m_nCounter);
}

void CUndoRedo::Reset()
{
    m_nCounter = kFirstSnapshot;
    DeleteAllSnapshots();
}

void CUndoRedo::DeleteUpFrom(int32_t number)
{
    for (int32_t n = number;; ++n) {
        const std::wstring name = GetSnapshotName(n);
        if (!Exists(name)) return;
        std::error_code ec;
        std::filesystem::remove(OnDisk(name), ec);
        if (n == INT32_MAX) return;
    }
}

void CUndoRedo::DeleteDownFrom(int32_t number)
{
    for (int32_t n = number;; --n) {
        const std::wstring name = GetSnapshotName(n);
        if (!Exists(name)) return;
        std::error_code ec;
        std::filesystem::remove(OnDisk(name), ec);
        if (n == INT32_MIN) return;
    }
}

void CUndoRedo::DeleteAllSnapshots()
{
    const std::wstring folder = KZVGetTempPath();
    if (folder.empty()) return;
    const pid_t self = ::getpid();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(OnDisk(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 7 || name.compare(0, 3, "QVL") != 0 || name.compare(name.size() - 4, 4, ".PRO") != 0)
            continue;
        // A second instance running beside us keeps its own undo history.
        const pid_t owner = SnapshotOwner(name);
        if (owner != 0 && owner != self && ProcessRuns(owner)) continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}
