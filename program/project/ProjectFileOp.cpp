/*
 * Turns an operation code into one of two paths, Open or Save, which wrap the actual reading and
 * writing in the housekeeping around them. Open may stop at the save question; otherwise it resets
 * the program, reads the file and then brings pictures, vehicles, dialogs and undo steps in line
 * with it. Save settles the target name, writes, and clears the change marks only after a normal
 * save has succeeded. Both work on the program's global state and reach the windows through
 * ProjectHost. The reset empties path and name, so they are set or put back after it.
 */
#include "program/project/ProjectFileOp.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/StoredPath.h"
#include "platform/fw/TempFolder.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/project/ProjectHost.h"
#include "program/project/UndoRedo.h"
#include "program/project/View3DProjectLink.h"
#include "program/core/RasterImages.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/ForwardRun.h"

#include <cstdlib>
#include <system_error>

namespace {

constexpr int32_t kActionOpened = 35;
// The plan view's command that opens the forward impact dialog.
constexpr int32_t kCmdForwardImpactDialog = 106;

std::filesystem::path OnDisk(const std::wstring& path)
{
    return fw::ToUtf8(path);
}

bool FileExists(const std::wstring& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(OnDisk(path), ec);
}

// Folder part with its separator ("d/" of "d/a.pro"), empty for a bare name.
std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FileNameOf(const std::wstring& path)
{
    return path.substr(FolderOf(path).size());
}

// The extension with its dot, empty when the file name has none.
std::wstring ExtensionOf(const std::wstring& path)
{
    // Only the file name is searched, so the dot in "v1.2/a" is not taken for an extension;
    // "a.b.pro" gives ".pro".
    const std::wstring name = FileNameOf(path);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

std::wstring AsciiLower(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// The name a save gives the project: the file name with ".pro", a template
// keeping its own kind of extension.
std::wstring ProjectNameFor(const std::wstring& path, bool keepTemplate)
{
    const std::wstring name = FileNameOf(path);
    const std::wstring ext = ExtensionOf(path);
    const std::wstring wanted = keepTemplate && IsProjectTemplate(path) ? AsciiLower(ext) : L".pro";
    // ext is the tail of name, so the length cannot underflow: "d/a.QVT" gives "a.qvt" with
    // keepTemplate and "a.pro" without, and a bare "a" gives "a.pro".
    return name.substr(0, name.size() - ext.size()) + wanted;
}

bool MentionsRecoveryFile(const std::wstring& path)
{
    return path.find(kRecoverFileName) != std::wstring::npos;
}

// "//server/share" of a network path; a local path has no drive here.
std::wstring DriveOf(const std::wstring& path)
{
    // "//srv/share/x/a.pro" gives "//srv/share"; "//srv" and "//srv/" name no share and give an
    // empty string, as does "/home/a.pro".
    if (path.size() < 3 || path.compare(0, 2, L"//") != 0 || path[2] == L'/') return {};
    const size_t server = path.find(L'/', 2);
    if (server == std::wstring::npos || server + 1 >= path.size()) return {};
    const size_t share = path.find(L'/', server + 1);
    return path.substr(0, share == std::wstring::npos ? path.size() : share);
}

// A picture stored elsewhere (often on another machine's drive) is looked for
// on the drive the project came from, under its stored folders.
void RebaseMissingPicture(std::wstring& stored, const std::wstring& openedPath)
{
    if (stored.empty() || FileExists(stored)) return;
    const std::wstring drive = DriveOf(openedPath);
    const fw::StoredPathParts parts = fw::SplitStoredPath(stored);
    std::wstring relative;
    for (const std::wstring& c : parts.components) relative += (relative.empty() ? L"" : L"/") + c;
    // Without a network drive the search starts at the root. When nothing is found the composed
    // path is stored all the same, for example "//srv/share/pics/a.jpg" from the components pics
    // and a.jpg.
    const auto found = fw::ResolveInFolder(OnDisk(drive.empty() ? L"/" : drive), relative);
    stored = found ? fw::FromUtf8(found->string()) : drive + L"/" + relative;
}

bool AnyChangeUnsaved()
{
    if (g_bModified || g_bDataModified) return true;
    for (int32_t changed : g_bCarChanged)
        if (changed) return true;
    return false;
}

void ClearChangeFlags()
{
    // The per-vehicle marks in g_bCarChanged are not touched here; Save clears them itself.
    g_bModified = 0;
    g_bDataModified = 0;
}

void ReloadPictures(int16_t op, const std::wstring& path, ProjectHost& host)
{
    std::wstring photo = View3DProject().GetPhotoFile();
    if (g_pRasterImages && g_pRasterImages->GetCount() > 0) {
        if (op == PROJ_OPENRECOVER) {
            RebaseMissingPicture(g_pRasterImages->GetAt(0)->m_strFileName, path);
            RebaseMissingPicture(photo, path);
            View3DProject().SetPhotoFile(photo);
        }
        g_pRasterImages->ReloadMissing();
    }
    if (!photo.empty()) host.LoadTexture3D(photo);
}

// A vehicle name shorter than two characters is taken from the box name behind its three-character
// number: both "1  Van" and "10 Van" give "Van". A box name with nothing behind the number leaves
// the name empty.
void PrepareOpenedVehicles()
{
    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        car.ModelToUser();
        // The box name is "%-2d " and the vehicle name.
        if (car.m_strName.size() < 2) car.m_strName = car.m_strBoxName.size() > 3 ? car.m_strBoxName.substr(3) : L"";
        car.SetSimStatus(CCar::Active);
    }
}

void ReopenForwardImpactDialog(ProjectHost& host)
{
    // The impact vehicles come from the file; only vehicles in use are touched.
    for (int32_t index : {g_RurovCar1, g_RurovCar2})
        if (index >= 0 && index < g_nCars) g_Cars[index].SetSimStatus(CCar::Active);
    g_bImpactDlgFromSim = 1;
    host.SendCommand(kCmdForwardImpactDialog);
    g_bImpactDlgFromSim = 0;
    host.RefreshForwardImpactDialog();
}

int Open(void* owner, int16_t op, const std::wstring& path)
{
    ProjectHost& host = TheProjectHost();
    // Only a plain open asks, and only with bit 0x10 of the message level set; the recovery and
    // snapshot codes go straight on.
    if (op == PROJ_OPEN && AnyChangeUnsaved() && (g_nMessageLevel & 0x10)) {
        const int answer = QuestionBoxCancel(kStrSaveChanges);
        if (answer != fw::IDNO) {
            // Yes and Cancel both leave the project as it is. The question may have come from a
            // vehicle mark alone, so the general flag is raised too.
            g_bModified = 1;
            if (host.OwnerKind(owner) == ProjectOwnerKind::ModalDialog) host.EndDialog(owner, 0);
            // Posted, not sent: Save As runs after this call has returned, and the open is not
            // taken up again by itself.
            if (answer == fw::IDYES) host.PostCommand(kCmdProjectSaveAs);
            return 1;
        }
    }
    ClearChangeFlags();
    g_bSimStarted = 0;
    host.CloseImpactAndSequenceWindows();
    host.InvalidatePlanView();

    const std::wstring docPathAtEntry = g_strDocPath;
    const std::wstring nameAtEntry = g_strProjectFileName;
    host.InitProgramState(0, op);
    const bool fromFile = op == PROJ_OPEN || op == PROJ_OPENRECOVER;
    if (fromFile) {
        g_strDocPath = path;
        // A project from a file starts a new undo history; a snapshot open must keep the existing
        // one.
        g_UndoRedo.Reset();
    }

    std::wstring resolved = path;
    // A bare recovery name is looked up in the recovery folder; one that comes with a folder is
    // used as given.
    if (op == PROJ_OPENRECOVER && FolderOf(path).empty() && MentionsRecoveryFile(path)) {
        const std::wstring folder = RecoveryFolder();
        if (!folder.empty()) resolved = folder + path;
    }
    if (!IsProjectTemplate(resolved) && FileExists(resolved) && !MentionsRecoveryFile(resolved) &&
        op != PROJ_OPENSNAPSHOT)
        host.AddToRecentFileList(resolved);

    if (OpenProject(resolved) == 2) {
        // A later Save must not write the emptied project over a file that
        // could not be read: the project has no path and no name now.
        g_strDocPath.clear();
        g_strProjectFileName.clear();
        return 0;
    }

    UpdateAllNormalCars();
    ReloadPictures(op, resolved, host);
    if (fromFile) {
        // Built from the path, whatever name the read left: opening the template "d/a.qvt" yields
        // the project name "a.pro".
        g_strProjectFileName = ProjectNameFor(path, false);
        host.SetTitle();
    }
    PrepareOpenedVehicles();
    host.RefreshSequenceEditor();
    // Save raises this flag before writing when the dialog is visible, so the dialog comes back
    // with the project.
    if (g_bRurovFwdDlgOpen) ReopenForwardImpactDialog(host);

    if (op == PROJ_OPENSNAPSHOT) {
        // The reset emptied both; a snapshot is the same document.
        g_strDocPath = docPathAtEntry;
        g_strProjectFileName = nameAtEntry;
        host.SetTitle();
    } else {
        // The opened state becomes the first undo step, so it is stored after the vehicles are
        // prepared. A snapshot adds none.
        g_UndoRedo.SaveUndoStep(1, kActionOpened);
    }
    ClearChangeFlags();
    host.FillCarCombo();
    return 1;
}

int Save(int16_t op, const std::wstring& path, int32_t action, int32_t version)
{
    ProjectHost& host = TheProjectHost();
    const bool saveAs = op == PROJ_SAVE || op == PROJ_SAVEAS;
    const bool showsCursor = saveAs || op == PROJ_SAVECOPY;
    std::wstring resolved = path;
    if (saveAs) {
        g_strDocPath = path;
        g_strProjectFileName = ProjectNameFor(path, true);
        const std::wstring folder = FolderOf(path);
        // "d/a.txt" is written as "d/a.pro"; a bare "a" goes to the program directory as "a.pro".
        resolved = (folder.empty() ? host.GetProgramDirectory() : folder) + g_strProjectFileName;
    }
    // Must precede SaveProject, so that the file records the open dialog.
    if (host.IsForwardImpactDialogVisible()) g_bRurovFwdDlgOpen = 1;
    if (showsCursor) fw::ShowWaitCursor();
    if (SaveProject(resolved, op, action, version) == 2) {
        if (showsCursor) fw::ShowArrowCursor();
        return 0;
    }
    if (saveAs && !IsProjectTemplate(resolved) && !MentionsRecoveryFile(resolved)) host.AddToRecentFileList(resolved);
    if (showsCursor) fw::ShowArrowCursor();
    if (saveAs) {
        ClearChangeFlags();
        for (int32_t& changed : g_bCarChanged) changed = 0;
        g_bRurovFwdDlgOpen = 0;
        host.SetTitle();
    }
    return 1;
}

} // namespace

int ProjectFileOp(void* owner, int16_t op, const std::wstring& path, int32_t action, int32_t version)
{
    switch (op) {
    case PROJ_OPEN:
    case PROJ_OPENRECOVER:
    case PROJ_OPENSNAPSHOT: return Open(owner, op, path);
    case PROJ_SAVE:
    case PROJ_SAVEAS:
    case PROJ_SAVECOPY:
    case PROJ_SAVESNAPSHOT:
    case PROJ_SAVESNAPSHOT_NODATA: return Save(op, path, action, version);
    default:
        fw::ShowArrowCursor();
        ClearChangeFlags();
        return 0;
    }
}

bool IsProjectTemplate(const std::wstring& path)
{
    const std::wstring ext = AsciiLower(ExtensionOf(path));
    return ext == L".qvt" || ext == L".pct";
}

std::wstring RecoveryFolder()
{
    std::filesystem::path base;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // Only absolute values count; an unset, empty or relative variable falls through to the next
    // choice, and with neither the result is empty.
    if (state && *state == '/')
        base = std::filesystem::path(state) / "colvex";
    else if (home && *home == '/')
        base = std::filesystem::path(home) / ".local" / "state" / "colvex";
    else
        return {};
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    if (ec) return {};
    const auto folder = fw::PrivateTempDirIn(base);
    if (!folder) return {};
    std::wstring text = fw::FromUtf8(folder->string());
    if (text.empty() || text.back() != L'/') text += L'/';
    return text;
}

std::wstring RecoveryFilePath()
{
    const std::wstring folder = RecoveryFolder();
    // An empty folder gives an empty result, not the bare name, which a file call would take
    // relative to the working directory.
    return folder.empty() ? std::wstring() : folder + kRecoverFileName;
}
