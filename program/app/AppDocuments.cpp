/*
 * Picks a reader for a file by its upper-cased extension and, for drawings and pictures, by
 * whether a vehicle or the scene is the target. OpenDocumentFile enters OpenFileByExt without
 * vehicle or point; the scene and vehicle drawing branches continue in ReadSceneDrawing and
 * ReadVehicleDrawing. Project, object, DXF, video, background picture and rollover files go
 * through the installed FileOpeners, while car bitmaps and 3D models are loaded by the drawing
 * objects directly. The Shift key, read at the moment of opening, switches some of the targets.
 */
#include "program/app/AppDocuments.h"

#include "program/app/ColvexApp.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/KeyState.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/MessageBoxes.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectFileOp.h"
#include "program/core/RasterImages.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/tools/DrawHandler.h"

#include <filesystem>
#include <initializer_list>
#include <memory>

int FileOpeners::ProjectFileOp(void* owner, int16_t op, const std::wstring& path, int32_t action, int32_t version)
{
    // The leading :: reaches the free function; without it the name would find this member and
    // call itself without end. The two forwarders below depend on it too.
    return ::ProjectFileOp(owner, op, path, action, version);
}

int FileOpeners::ObjectFileIO(void* owner, int op, const std::wstring& path, int vehicle, const float* start)
{
    return ::ObjectFileIO(owner, op, path, vehicle, start);
}

bool FileOpeners::DxfFileIO(int mode, Zeichna::CDxfDraw* drawing, const std::wstring& path, int kind, int vehicle,
                            bool fit)
{
    return ::DxfFileIO(mode, drawing, path, kind, vehicle, fit);
}

namespace {
std::function<void(const std::wstring&)> s_videoPlayer;
} // namespace

void SetVideoPlayer(std::function<void(const std::wstring& path)> player)
{
    s_videoPlayer = std::move(player);
}

void FileOpeners::PlayVideoFile(const std::wstring& path)
{
    // With no player installed the request is dropped silently; calling an empty std::function
    // would throw std::bad_function_call.
    if (s_videoPlayer) s_videoPlayer(path);
}

C2DBitmap* FileOpeners::AddBackgroundPicture(const std::wstring& path)
{
    return g_pRasterImages ? g_pRasterImages->AddFromFile(path) : nullptr;
}

bool FileOpeners::LoadRolloverDefinition(CCar& car, const std::wstring& path)
{
    return car.m_Rollover.LoadDefinition(path) != 0;
}

namespace {

FileOpeners g_programOpeners;
// Starts at the program's own openers and is changed only by SetFileOpeners, which never stores
// null, so TheFileOpeners can dereference it unchecked.
FileOpeners* g_openers = &g_programOpeners;

constexpr uint32_t kStrRemoveBackgroundPictures = 293;
constexpr uint32_t kStrReplaceVehicleDrawing = 372;

// The comparison is exact, so the list entries need the dot and upper case, the form
// UpperExtension gives.
bool OneOf(const std::wstring& ext, std::initializer_list<const wchar_t*> list)
{
    for (const wchar_t* e : list)
        if (ext == e) return true;
    return false;
}

bool ShiftHeld()
{
    return fw::KeyState().IsDown(fw::VK_SHIFT);
}

void AddRefreshMode(uint32_t bits)
{
    // The new bits are joined to those already set, so a refresh requested earlier stays
    // requested. Before the refresh parameters exist the call does nothing.
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | bits);
}

// The selection of the drawing becomes one group; with a point its
// enclosing rectangle is centred on it; then nothing stays selected.
void GroupAndPlaceSelection(Zeichna::CDxfDraw& drawing, const float* point)
{
    drawing.GroupSelected(0, 0);
    // Without a selection there is no enclosing rectangle to centre, so the shift is skipped.
    if (point && drawing.HasSelection()) {
        Zeichna::fRect r;
        drawing.GetSelEnclosingRect(&r);
        // The mean of opposite edges holds whichever way the vertical axis runs: left 2, right 6,
        // top 8 and bottom 4 give the centre (4, 6).
        const Tensa::Vector2f centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        drawing.ShiftSelected(centre, Tensa::Vector2f(point[0], point[1]), 0.0f);
    }
    drawing.SelectNone();
}

} // namespace

FileOpeners& TheFileOpeners()
{
    return *g_openers;
}

void SetFileOpeners(FileOpeners* openers)
{
    g_openers = openers ? openers : &g_programOpeners;
}

CColvexDoc* CColvexApp::OpenDocumentFile(const std::wstring& path)
{
    return OpenFileByExt(path, -1, nullptr);
}

// The result is a document, not a sign of success: the newly opened one for .PRO, otherwise the
// active one, which may be null. An extension no branch knows reaches no reader and still returns
// the active document.
CColvexDoc* CColvexApp::OpenFileByExt(const std::wstring& path, int vehicle, const float* point)
{
    FileOpeners& open = TheFileOpeners();
    const std::wstring ext = UpperExtension(path);
    // An index that names no vehicle in use counts as none.
    CCar* car = vehicle >= 0 ? ListedCar(vehicle) : nullptr;
    if (!car) vehicle = -1;

    // For .PRO the document is opened before the project operation below reads the file. A .PCT
    // file runs the same operation but keeps the active document.
    CColvexDoc* document = ext == L".PRO" ? OpenProjectDocument(path) : ActiveDocument();

    if (OneOf(ext, {L".AVI", L".MPG", L".AVS"})) {
        open.PlayVideoFile(path);
    } else if (OneOf(ext, {L".PRO", L".PCT"})) {
        open.ProjectFileOp(nullptr, PROJ_OPEN, path, 0, kProVersionCurrent);
        InvalidateMainFrame();
        RefreshValuesWindow();
    } else if (OneOf(ext, {L".BMP", L".GIF", L".TIF", L".JPG", L".JPEG", L".PNG"})) {
        // Without a vehicle the picture becomes a scene background. The question about removing
        // the old ones is asked only when there are some, and removal comes before adding so that
        // the new picture is not removed with them.
        if (!car) {
            AddRefreshMode(0x20);
            if (g_pRasterImages && g_pRasterImages->GetCount() > 0 &&
                QuestionBox(kStrRemoveBackgroundPictures) == fw::IDYES)
                g_pRasterImages->RemoveAll();
            // A picture that could not be read comes back null and must not be positioned; without
            // a point it keeps the place it was given on loading.
            if (C2DBitmap* picture = open.AddBackgroundPicture(path); picture && point) {
                picture->m_X = point[0];
                picture->m_Y = point[1];
            }
            InvalidateMainFrame();
        } else if (ShiftHeld()) {
            car->m_DxfTime.LoadSideViewBitmap(path);
        } else {
            car->m_DxfTime.LoadCarBitmap(path);
        }
    } else if (OneOf(ext, {L".DAT", L".XML"})) {
        // The vehicle argument is g_nCars here, not the caller's index, so it makes no difference
        // to these formats whether a vehicle was named.
        open.ObjectFileIO(MainWindowHandle(), kObjectLoad, path, g_nCars, point);
        InvalidateMainFrame();
    } else if (ext == L".MBDEF") {
        // The same format serves two ends: with no vehicle it is loaded as an object, with one it
        // supplies only that vehicle's rollover definition. Shift withholds the point from the
        // object reader.
        if (!car) {
            open.ObjectFileIO(MainWindowHandle(), kObjectLoad, path, g_nCars, ShiftHeld() ? nullptr : point);
            InvalidateMainFrame();
        } else {
            open.LoadRolloverDefinition(*car, path);
        }
    } else if (ext == L".IN") {
        open.ObjectFileIO(MainWindowHandle(), kObjectLoad, path, g_nCars, point);
        InvalidateMainFrame();
    } else if (OneOf(ext, {L".DXF", L".IDF", L".WRL", L".ASC", L".XYZ"})) {
        // 0x58 sets three bits at once (0x40, 0x10 and 0x08), for scene and vehicle drawings
        // alike.
        AddRefreshMode(0x58);
        if (!car)
            ReadSceneDrawing(path, point);
        else
            ReadVehicleDrawing(*car, vehicle, path);
        InvalidateMainFrame();
    } else if (OneOf(ext, {L".W61", L".B61", L".FCE", L".DFF", L".X", L".ENC"})) {
        if (car) {
            car->m_DxfTime.Load3DModel(*car, path);
        } else {
            // Dropping the old selection first keeps entities the user had selected from being
            // grouped and moved along with the mesh.
            g_DxfDraw.SelectNone();
            g_DxfDraw.AddDXMesh(path, true);
            GroupAndPlaceSelection(g_DxfDraw, point);
            InvalidateMainFrame();
        }
    }
    return document;
}

void CColvexApp::ReadSceneDrawing(const std::wstring& path, const float* point)
{
    g_DrawHandler.SetDxfPointer(&g_DxfDraw);
    g_DxfDraw.SelectNone();
    // The count taken before reading marks where the new entities begin: with 40 present, the
    // selection after the read starts at index 40, and the older ones stay out of the group.
    const size_t before = g_DxfDraw.GetNumEntities();
    TheFileOpeners().DxfFileIO(kDxfReadAsBlock, &g_DxfDraw, path, kPlainDrawing, -1, false);
    g_DxfDraw.SelectAll(before, 0);
    GroupAndPlaceSelection(g_DxfDraw, point);
}

void CColvexApp::ReadVehicleDrawing(CCar& car, int vehicle, const std::wstring& path)
{
    FileOpeners& open = TheFileOpeners();
    const uint32_t colour = car.m_Colors[0];
    // With Shift held the file replaces the outline drawing of the side view and the body drawings
    // below stay untouched. The fit and the colouring follow the read because both work on the
    // entities just loaded, and the 3D flag is asked of that new content.
    if (ShiftHeld()) {
        Zeichna::CDxfDraw& drawing = car.m_DxfTime.EditOutlineDrawing();
        open.DxfFileIO(kDxfReadReplace, &drawing, path, kVehicle3DDrawing, vehicle, false);
        car.m_DxfTime.FitSideViewDrawing(car, fw::AppProfile().GetInt(L"SIDEVIEW", L"ROTATEDXF", 0) != 0);
        SetCarDrawingColors(drawing, colour, drawing.IsDxfCar3D());
        return;
    }
    // The count is the index one past the last drawing, so with 2 drawings the file goes to index
    // 2. Answering yes turns this into 0 and the file is read over the first drawing; with none
    // present there is no question.
    int index = car.m_DxfTime.DrawingCount();
    if (index > 0 && QuestionBox(kStrReplaceVehicleDrawing) == fw::IDYES) index = 0;
    Zeichna::CDxfDraw* drawing = car.m_DxfTime.GetDrawing(index);
    // Fitting to the vehicle is on unless the profile holds 0 for this entry.
    const bool fit = fw::AppProfile().GetInt(L"PARAMETERS", L"DXFADAPT", 1) != 0;
    open.DxfFileIO(kDxfReadReplace, drawing, path, kVehicleBodyDrawing, vehicle, fit);
    SetCarDrawingColors(*drawing, colour, 0);
    // The name is set while the index still fits; removing empty drawings afterwards could move
    // the later ones to other places.
    car.m_DxfTime.SetDrawingName(index, DxfGetFName(path));
    car.m_DxfTime.RemoveEmptyDrawings();
}

void CColvexApp::InstallSymbolLibs()
{
    const std::wstring data = DxfGetAppDataPath();
    // Without a data folder there is nowhere to put the libraries, so neither they nor the SYMLIB
    // entry are written.
    if (data.empty()) return;
    const std::wstring folder = data + L"Colvex/";
    std::error_code ec;
    // Passing an error code makes a file system failure come back in ec instead of as an
    // exception; a folder that already exists is no error.
    std::filesystem::create_directories(fw::ToUtf8(folder), ec);
    const std::wstring symbols = GetProgramDirectory() + L"symbols/";
    MakeSymLib(folder + L"NA Traffic Signs.lbr", symbols + L"NA Traffic Signs/");
    MakeSymLib(folder + L"Traffic Signs.lbr", symbols + L"Traffic Signs/");
    fw::AppProfile().WriteString(L"DIRECTORIES", L"SYMLIB", folder + L"Traffic Signs.lbr");
}
