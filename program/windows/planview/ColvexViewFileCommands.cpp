// The plan view's commands that bring files and clipboard pictures into the
// project or write drawings and vehicles out, the file drop on the view, the
// vehicle motion text file, and the copy of the scene to the clipboard.
#include "program/windows/planview/ViewFileCommands.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/BitmapInfo.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/VectorDevice.h"
#include "platform/tensa/Units.h"
#include "program/app/AppDocuments.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/core/SceneDrawing.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ProjectTemplates.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewPrinting.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/ViewKeyLink.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/SimHelpers.h"
#include "rastex/DepthConversion.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/tools/DrawHandler.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// FileCommandRows binds these ids to handlers, and each row there spans a single id, with first
// and last equal.
enum : int32_t {
    kCmdOpenProject = 32853,
    kCmdExportDrawing = 471,
    kCmdInsertDrawing = 7223,
    kCmdAddVehicleFile = 7003,
    kCmdSaveVehicleFile = 7002,
    kCmdNewFromTemplate = 7004,
    kCmdRecorderFile = 377,
    kCmdPastePicture = 8110,
    kCmdPrintClipboard = 346,
    kCmdCopyAsPicture = 480,
    kCmdSampleBrakingRun = 32990,
    kCmdSampleCrossingCollision = 32991,
};

constexpr uint32_t kStrExportTitle = 1186;
constexpr uint32_t kStrOpenProjectTitle = 1189;
constexpr uint32_t kStrExportFilter = 1190;
constexpr uint32_t kStrOpenProjectFilter = 1191;
constexpr uint32_t kStrRemovePictures = 293;

// Hide read-only, path must exist, overwrite prompt, template, resizable.
constexpr uint32_t kOpenProjectFlags = 0x800806;
constexpr uint32_t kExportFlags = 0x800006;
// Differs from kOpenProjectFlags by 0x40 alone, the template bit, which goes with the dialog
// template that InsertDrawing sets.
constexpr uint32_t kInsertFlags = 0x800846;
constexpr int kDrawingFileDialog = 173;

// These bits are or-ed into the refresh mode by AddDisplayBits, so that a command can switch on
// the display of what it is about to bring in or write.
constexpr uint32_t kShowDrawingBit = 0x10;
constexpr uint32_t kShowPicturesBit = 0x20;
constexpr uint32_t kDrawingExtrasBit = 0x40;

using Tensa::kDegToRad;
using Tensa::kMsToKmh;

ViewFileCommandHooks s_hooks;

// Switches display bits on and leaves the others as they are; it cannot clear one. Without refresh
// parameters the call does nothing.
void AddDisplayBits(uint32_t bits)
{
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | bits);
}

// Stores the folder of a chosen file for the next dialog, unless the user has set autoKey to 0. A
// missing autoKey counts as 1, so remembering is the default.
void RememberFolder(const wchar_t* key, const wchar_t* autoKey, const std::wstring& path)
{
    fw::Profile& profile = fw::AppProfile();
    if (profile.GetInt(L"DIRECTORIES", autoKey, 1) != 0)
        profile.WriteString(L"DIRECTORIES", key, DxfGetDrivePath(path));
}

// Adds a trailing slash where the stored folder has neither kind of separator. An empty entry
// stays empty, because a slash added to it would point the dialog at the root folder.
std::wstring ProfileFolder(const wchar_t* key)
{
    std::wstring folder = fw::AppProfile().GetString(L"DIRECTORIES", key, L"");
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    return folder;
}

// A filter or title of 0 and a null folderKey leave that part of the setup at its default, which
// InsertDrawing relies on.
FileDialogSetup DialogSetup(bool open, const wchar_t* extension, uint32_t filter, uint32_t title, uint32_t flags,
                            const wchar_t* folderKey)
{
    FileDialogSetup setup;
    setup.open = open;
    setup.defaultExtension = extension;
    if (filter) setup.filters = SplitFileFilter(LoadAppString(filter));
    if (title) setup.title = LoadAppString(title);
    setup.flags = flags;
    if (folderKey) setup.initialFolder = ProfileFolder(folderKey);
    return setup;
}

void RefreshToolWindow(ToolSlot slot)
{
    for (ToolWindow* w : ToolWindows().All(slot))
        if (w->IsOpen()) w->Update();
}

void RefreshSequenceEditor()
{
    if (g_SeqHelper.windows) g_SeqHelper.windows->AddStartSeqToAll();
}

// The windows that show the project, after a project was opened.
void ShowOpenedProject(CColvexView& view)
{
    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
    view.Invalidate(false);
    RefreshToolWindow(ToolSlot::View3DWnd);
    RefreshToolWindow(ToolSlot::SideViewWnd);
}

void ChooseAndOpenProject(CColvexView& view)
{
    g_bRasterImagesChanged = 0;
    const FileDialogSetup setup =
        DialogSetup(true, L"pro", kStrOpenProjectFilter, kStrOpenProjectTitle, kOpenProjectFlags, L"PROJPATH");
    std::wstring path;
    if (!ShowFileDialog(g_hwndView, setup, path)) return;
    // A multibody model joins the project, as when it is dropped on the view
    // away from the vehicles; any other file opens as a project.
    if (UpperExtension(path) == L".MBDEF") {
        // The -1 stands for no vehicle and the null pointer for no drop point, the same -1 that
        // OnDrop passes when the drop is away from the vehicles.
        if (CColvexApp* app = AppIfAny()) app->OpenFileByExt(path, -1, nullptr);
        view.Invalidate(false);
        return;
    }
    // The folder is stored before the project is read, so it is kept whatever the outcome of the
    // opening.
    RememberFolder(L"PROJPATH", L"AUTOUPDATE_PROJPATH", path);
    TheFileOpeners().ProjectFileOp(g_hwndView, PROJ_OPEN, path, 0, kProVersionCurrent);
    ShowOpenedProject(view);
}

// A sample project shipped in samples/projects/ beside the program. It opens
// as a project without a file, as a template does, so that saving asks for a
// name of the user's and the sample stays as shipped.
void OpenSample(CColvexView& view, const wchar_t* name)
{
    g_bRasterImagesChanged = 0;
    // The parts are joined without a separator, so the module path has to end in one.
    const std::wstring path = KZVLib::CKZVWinApp::GetModulePath() + L"samples/projects/" + name + L".pro";
    TheFileOpeners().ProjectFileOp(g_hwndView, PROJ_OPEN, path, 0, kProVersionCurrent);
    // Only the sample just opened loses its path: a project kept by Cancel keeps its own.
    if (g_strDocPath == path) g_strDocPath.clear();
    ShowOpenedProject(view);
}

void ExportDrawing(CColvexView& view)
{
    FileDialogSetup setup = DialogSetup(false, L"dxf", kStrExportFilter, kStrExportTitle, kExportFlags, L"DXFDRAWPATH");
    // Proposes the project's own name for the drawing; a project without a file gives an empty
    // proposal.
    setup.fileName = g_strDocPath.empty() ? std::wstring() : DxfGetFName(g_strDocPath);
    std::wstring path;
    if (!ShowFileDialog(g_hwndView, setup, path)) return;
    AddDisplayBits(kShowDrawingBit | kDrawingExtrasBit);
    RememberFolder(L"DXFDRAWPATH", L"AUTOUPDATE_DXFPATH", path);
    TheFileOpeners().DxfFileIO(kDxfWrite, &g_DxfDraw, path, kPlainDrawing, -1, false);
    view.Invalidate(false);
}

// Reads a drawing file into the drawing being edited, then selects, groups and moves just the new
// entities so that they sit in the middle of the view. The undo step comes first because it has to
// hold the state before the entities arrive.
void InsertDrawing(CColvexView& view)
{
    g_UndoRedo.SaveUndoStep(0, 28);
    AddDisplayBits(kShowDrawingBit);
    // While a vehicle's drawing is being edited, the file goes into that drawing; otherwise it
    // goes into the scene's drawing.
    Zeichna::CDxfDraw* edited = SceneLink::Get().EditedCarDrawing();
    Zeichna::CDxfDraw* drawing = edited ? edited : &g_DxfDraw;
    if (CColvexApp* app = AppIfAny()) app->SetActiveDxf(drawing);
    drawing->SelectNone();
    // The count before reading is the index of the first new entity: with 12 entities present, the
    // new ones start at 12. It has to be taken before DxfFileIO adds to the list.
    const size_t first = static_cast<size_t>(drawing->GetNumEntities());

    FileDialogSetup setup = DialogSetup(true, L"dxf", 0, 0, kInsertFlags, nullptr);
    setup.dialogTemplate = kDrawingFileDialog;
    setup.fileName = L".dxf";
    std::wstring path;
    if (ShowFileDialog(g_hwndView, setup, path))
        TheFileOpeners().DxfFileIO(kDxfReadAsBlock, drawing, path, kPlainDrawing, -1, false);

    // A cancelled dialog leaves no new entities, and nothing below changes.
    drawing->SelectAll(first, 0);
    if (drawing->HasSelection()) {
        drawing->GroupSelected(0, 0);
        // The middle of the enclosing rectangle is the point that gets moved: left 2 and right 6
        // give x = 4. Grouping first makes the inserted entities one unit for later edits.
        Zeichna::fRect r;
        drawing->GetSelEnclosingRect(&r);
        const Tensa::Vector2f from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // DevToWorld converts with the view's current mapping, so the mapping is set up before the
        // window's middle is converted.
        view.SetupViewMapping(false);
        const POINT client = view.Window() ? view.Window()->ClientSize() : POINT{0, 0};
        const Tensa::Vector2d centre = view.DevToWorld(POINT{client.x / 2, client.y / 2});
        drawing->ShiftSelected(from, Tensa::Vector2f(float(centre.x), float(centre.y)), 0.0f);
    }
    view.Invalidate(false);
    view.GetViewport().GetDrawHandler().SetCurrDrawAction(0);
}

void AddVehicleFromFile(CColvexView& view)
{
    g_UndoRedo.SaveUndoStep(1, 22);
    // The last argument is one past the present number of vehicles: with 2 in the project it is 3.
    // The second argument is 1 for reading, while SaveVehicleFile passes 0.
    VehicleFileDlg(g_hwndView, 1, g_nCars + 1);
    RefreshSequenceEditor();
    view.Invalidate(false);
}

void SaveVehicleFile(CColvexView& view)
{
    VehicleFileDlg(g_hwndView, 0, 1);
    RefreshSequenceEditor();
    view.Invalidate(false);
}

// The command has two roles. With vehicles in the project it toggles the properties bar; in a
// project without vehicles it offers the templates and opens the chosen one.
void NewFromTemplate(CColvexView& view)
{
    ViewFileCommandHooks& hooks = TheViewFileCommandHooks();
    if (g_nCars > 0) {
        if (hooks.togglePropertiesBar) hooks.togglePropertiesBar();
        return;
    }
    std::wstring name;
    // A missing dialog hook, a cancelled dialog and an empty name all end here, before NewProject
    // touches the current project.
    if (!hooks.templatesDialog || !hooks.templatesDialog(name) || name.empty()) return;
    const std::wstring path = ProjectTemplatesFolder() + name + L".pct";
    // Yes (save first) or Cancel to the save question keeps the project as it is.
    if (!NewProject()) return;
    TheFileOpeners().ProjectFileOp(g_hwndView, PROJ_OPEN, path, 0, kProVersionCurrent);
    // A template starts a project that has no file yet.
    g_strDocPath.clear();
    // The hook can merely toggle, so the bar is asked first; toggling without that test would
    // close a bar that is already open.
    if (hooks.propertiesBarOpen && !hooks.propertiesBarOpen() && hooks.togglePropertiesBar) hooks.togglePropertiesBar();
    view.Invalidate(false);
}

int CurrentCar()
{
    return g_pCarList ? g_pCarList->GetCurrentIndex() : -1;
}

// The list's index is checked against g_nCars as well, since it may be -1 or lie beyond the
// vehicles in use. The recorder file command is enabled by this test.
bool HasCurrentCar()
{
    const int car = CurrentCar();
    return car >= 0 && car < g_nCars;
}

void ReadRecorderFile(CColvexView& view)
{
    ViewFileCommandHooks& hooks = TheViewFileCommandHooks();
    int vehicle = CurrentCar();
    std::wstring path;
    // The range test stands after the dialog call, so it applies to the index as it is once the
    // dialog has closed. -1, for no current vehicle, is passed to the dialog but not to UdsFileIO.
    if (hooks.recorderFileDialog && hooks.recorderFileDialog(vehicle, path) && vehicle >= 0 && vehicle < g_nCars) {
        if (g_pCarList) g_pCarList->SetCurrentCar(vehicle);
        UdsFileIO(g_hwndView, kUdsRead, path, vehicle);
    }
    // The window is shown even when the dialog was cancelled, so the command also serves to bring
    // it up.
    if (CColvexApp* app = AppIfAny()) app->ShowUdsWnd(kShowNormal);
    view.Invalidate(false);
}

// The return value tells whether the clipboard answered, not whether it holds a picture; that goes
// into ui.enabled. On false, ui is left untouched and the caller decides what the item shows.
bool ClipboardHasPicture(CColvexView& view, ViewCmdUI& ui)
{
    ClipboardPictureService* clipboard = GetClipboardPictureService();
    bool has = false;
    if (!clipboard || clipboard->HasDib(&view, has) != ClipboardResult::Done) return false;
    ui.enabled = has;
    return true;
}

void Always(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = true;
}

// Wraps a handler that needs just the view into a row for one id. Without an update function the
// item is enabled at all times.
ViewCommandRow Row(int32_t id, std::function<void(CColvexView&)> run,
                   std::function<void(CColvexView&, int32_t, ViewCmdUI&)> update = Always)
{
    return {id, id, [run = std::move(run)](CColvexView& v, int32_t) { run(v); }, std::move(update)};
}

// The C locale reads "nan" and "inf" too; such a value would reach the
// vehicle's stored motion, so it ends the line as a number not read would.
bool ReadFiniteNumber(const char*& p, double& out)
{
    char* end = nullptr;
    // The C locale keeps the point as the decimal sign, so "1.5" reads as 1.5 whatever language
    // the user has set. A number too large for a double, such as 1e999, comes back infinite and is
    // refused below.
    const double v = strtod_l(p, &end, KZVLib::CLocale());
    // On failure both p and out keep their values, so a caller can count just the numbers that
    // were read.
    if (end == p || !std::isfinite(v)) return false;
    out = v;
    p = end;
    return true;
}

} // namespace

// Hands out the one shared set by reference, so a hook assigned here takes effect for all
// commands. A hook may be empty; the commands test it before calling.
ViewFileCommandHooks& TheViewFileCommandHooks()
{
    return s_hooks;
}

// Returns a picture in global memory that the caller must free or hand on, or null. Pictures of 1,
// 4, 8, 16 and 32 bits are converted to 24 bits; other depths pass unchanged. The optional result
// tells why there is no picture.
HDIB ReadClipboardPicture(void* owner, ClipboardPictureRead* result)
{
    ClipboardPictureRead ignored;
    ClipboardPictureRead& how = result ? *result : ignored;
    how = ClipboardPictureRead::CannotOpen;
    ClipboardPictureService* clipboard = GetClipboardPictureService();
    std::vector<uint8_t> bytes;
    if (!clipboard || clipboard->GetDib(owner, bytes) != ClipboardResult::Done) return nullptr;
    // Damaged is provisional: it stands for each failure from here on, including a failed
    // allocation or conversion, and gives way to Taken at the end.
    how = bytes.empty() ? ClipboardPictureRead::None : ClipboardPictureRead::Damaged;
    // A header that promises more than the block holds is refused whole.
    const size_t size = CheckedDibSize(bytes.data(), bytes.size());
    if (size == 0) return nullptr;
    // Just the checked size is allocated and copied, so bytes after the picture in the clipboard
    // block are dropped.
    HDIB dib = fw::GlobalAlloc(fw::GHND, size);
    if (!dib) return nullptr;
    {
        fw::GlobalLockScope to(dib);
        std::memcpy(to.get(), bytes.data(), size);
    }
    // The header is copied out instead of being read through a cast pointer, because a byte buffer
    // gives no promise of the header's type.
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), sizeof header);
    HDIB wide = dib;
    switch (header.biBitCount) {
    case 1: wide = DIB1To24(dib); break;
    case 4: wide = DIB4To24(dib); break;
    case 8: wide = DIB8To24(dib, 0); break;
    case 16: wide = DIB16To24(dib, 0); break;
    case 32: wide = DIB32To24(dib, 0); break;
    default: break;
    }
    // Frees the source when a converter returned another handle, and also when it failed and
    // returned null. In the 24-bit case wide is still dib, and freeing it would leave the caller a
    // dead handle.
    if (wide != dib) fw::GlobalFree(dib);
    if (wide) how = ClipboardPictureRead::Taken;
    return wide;
}

// Reads up to ten numbers separated by white space and stops at the first thing that is not a
// finite number. "0.1 5 x 7" gives count 2, with 0.1 and 5 stored.
SimDataLine ParseSimDataLine(const char* line)
{
    SimDataLine out;
    const char* p = line;
    while (out.count < 10 && ReadFiniteNumber(p, out.values[out.count])) ++out.count;
    return out;
}

// Draws the scene into an SVG file with the proportions of the view's window. False means that the
// device could not be created or finished.
bool WriteSceneSvg(CColvexView& view, const std::filesystem::path& file)
{
    // One unit of the picture is one point, so the picture is 3000 across.
    constexpr int32_t kDpi = 72;
    constexpr double kMmPerInch = 25.4;
    const POINT client = view.Window() ? view.Window()->ClientSize()
                                       : POINT{int32_t(view.m_ClientSize[0]), int32_t(view.m_ClientSize[1])};
    const double width = 3000.0;
    // A window of 1200 by 800 gives 800 * 3000 / 1200 = 2000. The 64-bit product cannot overflow,
    // a width of 0 is divided as 1, and the result is at least 1.
    const double height = std::max(double(int64_t(client.y) * 3000 / std::max<int32_t>(client.x, 1)), 1.0);
    // The device wants millimetres: 3000 / 72 * 25.4 is about 1058 mm across.
    auto device = gdi::VectorDevice::Create(gdi::VectorDevice::Format::Svg, file, width / kDpi * kMmPerInch,
                                            height / kDpi * kMmPerInch, kDpi);
    if (!device) return false;
    // The flag is put to 0 while the scene goes to the vector device and gets its old value back
    // afterwards, so the view draws as before.
    const int32_t direct3D = view.m_bDirectX;
    view.m_bDirectX = 0;
    view.SetupViewMapping(true);
    {
        CDC dc;
        dc.Attach(device.get());
        DrawScene2D(view, &dc, nullptr, 1000.0);
        // The device belongs to the unique owner above, not to the DC, so it is detached before
        // the DC goes away and before Finish completes the file.
        dc.Detach();
    }
    view.SetupViewMapping(false);
    view.m_bDirectX = direct3D;
    return device->Finish();
}

// Offers the scene to the clipboard as SVG, by way of a private temporary file, and then adds a
// bitmap of the window.
void CColvexView::CopyAsPicture()
{
    ClipboardPictureService* clipboard = GetClipboardPictureService();
    if (const std::optional<std::filesystem::path> folder = fw::PrivateTempDir()) {
        static std::atomic<int> counter{0};
        // The process id keeps two running programs apart, and the counter keeps copies within one
        // program apart.
        const std::filesystem::path file =
            *folder / ("planview-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".svg");
        if (WriteSceneSvg(*this, file)) {
            std::ifstream in(file, std::ios::binary);
            const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (clipboard && !svg.empty()) clipboard->SetSvg(this, svg);
        }
        // Runs even when the drawing failed, as a partial file may exist. The error_code form
        // reports failure without throwing.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    // Stands outside the SVG branch, so the bitmap is still offered when there is no temporary
    // folder or the drawing failed. It follows SetSvg because it adds to what is there.
    if (clipboard) clipboard->AddWindowBitmap(g_hwndView);
}

void CColvexView::PastePicture()
{
    // The clipboard is read before the question about removing pictures, so an unreadable picture
    // cannot cost the user the existing ones.
    HDIB dib = ReadClipboardPicture(this);
    if (!dib || !g_pRasterImages) {
        // Without a picture list nobody takes the handle over, so it is freed here.
        if (dib) fw::GlobalFree(dib);
        return;
    }
    AddDisplayBits(kShowPicturesBit);
    if (g_pRasterImages->GetCount() > 0 && QuestionBox(kStrRemovePictures) == fw::IDYES) g_pRasterImages->RemoveAll();
    RasterImage* picture = g_pRasterImages->AddFromDib(dib);
    if (!picture) return;
    Tensa::Vector2f corners[4];
    picture->GetCorners(corners);
    const Tensa::Vector2f centre = g_ViewParams.centre;
    // Corners 0 and 1 give the middle in x, corners 0 and 2 the middle in y. With x at 10 and 30
    // the middle is 20; for a view centre of 50, m_X grows by 30.
    const double midX = (double(corners[0].x) + corners[1].x) / 2;
    const double midY = (double(corners[0].y) + corners[2].y) / 2;
    picture->SetPosition(picture->m_X + (centre.x - midX), picture->m_Y + (centre.y - midY));
    g_bRasterImagesChanged = 1;
    Invalidate(false);
}

bool CColvexView::OnDrop(const std::vector<std::wstring>& files, POINT pt)
{
    if (files.empty()) return false;
    SetupViewMapping(false);
    const Tensa::Vector2d world = DevToWorld(pt);
    int car = -1;
    float distance = 1e30f;
    FindNearestCar(Tensa::Vector2f(float(world.x), float(world.y)), &car, &distance);
    // The nearest vehicle counts only within kDropVehicleDistance; otherwise -1 sends the files to
    // the project. The choice is made once, before the loop, so all dropped files go to the same
    // target.
    if (car < 0 || distance > kDropVehicleDistance) car = -1;
    const float point[2] = {float(world.x), float(world.y)};
    CColvexApp* app = AppIfAny();
    for (const std::wstring& file : files)
        if (app) app->OpenFileByExt(file, car, point);
    return true;
}

// Uses the same search and limit as OnDrop, so the cursor foretells the target: Link for a
// vehicle, Copy for the project. A change to one test must be made in the other.
ViewDropEffect CColvexView::OnDragOver(POINT pt)
{
    SetupViewMapping(false);
    const Tensa::Vector2d world = DevToWorld(pt);
    int car = -1;
    float distance = 1e30f;
    FindNearestCar(Tensa::Vector2f(float(world.x), float(world.y)), &car, &distance);
    return car >= 0 && distance <= kDropVehicleDistance ? ViewDropEffect::Link : ViewDropEffect::Copy;
}

// Fills a vehicle's motion from a text file: a line with the vehicle's index, three lines that are
// skipped, then lines of ten numbers: time, position, angles and velocities.
void CColvexView::ReadSimDataFile(const std::wstring& path)
{
    std::ifstream in(fw::ToUtf8(path), std::ios::binary);
    if (!in) return;
    std::string line;
    if (!std::getline(in, line)) return;
    const char* p = line.c_str();
    char* end = nullptr;
    // The index counts from 0, so "2" means the third vehicle. A line without a leading number, or
    // an index outside the project's vehicles, ends the reading before anything changes.
    const long index = std::strtol(p, &end, 10);
    if (end == p || index < 0 || index >= g_nCars) return;
    for (int i = 0; i < 3; ++i)
        if (!std::getline(in, line)) break;

    CCar& car = g_Cars[index];
    car.WriteDataSet(0, true);
    if (!car.GetInitialPos()) {
        fw::ShowMessage(L"Read SimData failed!");
        return;
    }
    car.ReadDataSet(car.GetInitialPos());
    // Positions in the file are offsets from the vehicle's initial position, which was read back
    // just before. With base.x = 100, a value of 5 places the vehicle at 105. The base stays fixed
    // for all lines.
    const Tensa::Vector3d base = car.GetCOGPos();
    DynParams& dyn = car.GetDynParams();
    bool first = true;
    while (std::getline(in, line)) {
        const SimDataLine data = ParseSimDataLine(line.c_str());
        // A short line still sets the local time if it begins with a number, but it changes no
        // position and writes no data set.
        if (data.count >= 1) car.m_dLocalTime = data.values[0];
        if (data.count < 10) continue;
        const double* v = data.values;
        dyn.SetPhi(v[4] * kDegToRad, v[5] * kDegToRad, v[6] * kDegToRad);
        // The file holds km/h and the model takes m/s: 36 becomes 10.
        dyn.SetVel(v[7] / kMsToKmh, v[8] / kMsToKmh, v[9] / kMsToKmh);
        dyn.SetPos(base.x + v[1], base.y + v[2], base.z + v[3]);
        if (first) {
            // A restarted history begins at time 0; the line's own time is kept.
            // Kept results are not restarted, and their record stays as it is.
            car.WriteDataSet(0, true);
            car.m_dLocalTime = v[0];
            const bool restarted = !g_bKeepForwardResults && !g_bKeepBackwardResults;
            if (CDataSet* set = car.GetCurrentPos(); set && restarted) car.DumpDataSet(*set);
            first = false;
        } else {
            // Later lines pass 1 where the first complete line passed 0 to restart the history.
            // The position, angles and velocities have to be set before this call, as it records
            // them.
            car.WriteDataSet(1, true);
        }
    }
    car.SetUdsCar(1);
}

void PlanViewKeyLink::ReadSimDataFile(const std::wstring& path)
{
    if (CColvexView* view = ThePlanView()) view->ReadSimDataFile(path);
}

ViewCommandRows FileCommandRows()
{
    return {
        Row(kCmdOpenProject, ChooseAndOpenProject),
        Row(kCmdSampleBrakingRun, [](CColvexView& v) { OpenSample(v, L"Braking run"); }),
        Row(kCmdSampleCrossingCollision, [](CColvexView& v) { OpenSample(v, L"Crossing collision"); }),
        Row(kCmdExportDrawing, ExportDrawing),
        Row(kCmdInsertDrawing, InsertDrawing),
        Row(kCmdAddVehicleFile, AddVehicleFromFile),
        Row(kCmdSaveVehicleFile, SaveVehicleFile,
            [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = g_nCars > 0; }),
        Row(kCmdNewFromTemplate, NewFromTemplate,
            [](CColvexView&, int32_t, ViewCmdUI& ui) {
                const ViewFileCommandHooks& hooks = TheViewFileCommandHooks();
                ui.enabled = true;
                ui.checked = hooks.propertiesBarOpen && hooks.propertiesBarOpen();
            }),
        Row(kCmdRecorderFile, ReadRecorderFile,
            [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = HasCurrentCar(); }),
        // A clipboard that cannot be opened leaves the paste item as it was.
        Row(
            kCmdPastePicture, [](CColvexView& v) { v.PastePicture(); },
            [](CColvexView& v, int32_t, ViewCmdUI& ui) { ClipboardHasPicture(v, ui); }),
        {kCmdPrintClipboard, kCmdPrintClipboard, nullptr,
         [](CColvexView& v, int32_t, ViewCmdUI& ui) {
             // When the clipboard gives no answer this item is greyed, unlike the paste item,
             // which keeps its state. When it does answer, ui.enabled already holds the result.
             if (!ClipboardHasPicture(v, ui)) ui.enabled = false;
         }},
        Row(kCmdCopyAsPicture, [](CColvexView& v) { v.CopyAsPicture(); }),
    };
}
