/*
 * Reads and writes drawing files through one entry point, DxfFileIO, which checks its arguments,
 * shows the wait cursor and turns an exception into a message and false. ReadOrWrite picks the
 * route: a write goes by extension and drawing kind, a read goes to the vehicle or the plain
 * branch. Vehicle drawings are lined up with a car of g_Cars and, with fit, scaled to its length;
 * plain ones are centred with fit. A constant's initialiser also registers DxfFileIO as the reader
 * of the vehicles' side outlines.
 */
#include "program/project/FileIO.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "program/core/ProgramSettings.h"
#include "program/project/ProjectLinks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DxfTime.h"
#include "tavlin/Throwable.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace {

// Flags of ReadDXF.
constexpr uint32_t kDxfVehicleFlags = 7;
constexpr uint32_t kDxfExplodeBlocks = 0x01;
constexpr uint32_t kDxfAsBlock = 0x10;
constexpr uint32_t kDxfUnreferencedBlocks = 0x20;

// The drawing's state codes.
constexpr int32_t kStatePlain = 1;
constexpr int32_t kStateVehicle = 2;

// Symbol lines of kind 2: two-point lines along the drawing's horizontal edges.
constexpr int kHorizontalSymLines = 2;

// The vehicles' side outlines are read here; the model has no drawing files.
const bool g_outlineReaderSet = [] {
    // Registered during static initialisation. The outline is read as a 3D drawing without fit, so
    // neither the scaling nor the hull generation in ReadVehicleDrawing runs for it.
    SetOutlineDrawingReader([](Zeichna::CDxfDraw& drawing, const std::wstring& path, int vehicle) {
        DxfFileIO(kDxfReadReplace, &drawing, path, kVehicle3DDrawing, vehicle, false);
    });
    return true;
}();

// Front overhang plus the centre of gravity's place behind the front axle [m].
double FrontDistance(const CCar& car)
{
    return car.m_dFrontOverhang + car.GetCOGPosition(1);
}

bool FileExists(const std::wstring& path)
{
    // With an error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(fw::ToUtf8(path), ec);
}

void ReadVehicleDrawing(int mode, Zeichna::CDxfDraw& drawing, const std::wstring& path, int kind, CCar& car, bool fit)
{
    if (mode == kDxfReadReplace) drawing.ClearAll();
    drawing.m_nState = kStateVehicle;
    if (UpperExtension(path) == L".DXF")
        ReadDXF(path, &drawing, kDxfVehicleFlags);
    else
        ReadIDF(path, &drawing, mode != kDxfReadReplace);
    drawing.ConvertArcs2Polys();
    const float length = drawing.GetEnclosingRect().Width();
    // Half the surplus length goes in front: a 4.6 m drawing on a 4.4 m car lands 0.1 m ahead of
    // the car's front, which leaves 0.1 m behind its rear as well.
    const double front = FrontDistance(car) + (length - car.m_dLength) / 2.0;
    drawing.ShiftDXFDrawing(drawing.GetEnclosingRect().right, 0, static_cast<float>(front), 0, 0, 0);
    if (drawing.IsDxfCar3D()) ProjectLink().Mark3DVehicleBodyLoaded();

    // Fitting replaces the even split above: once the lengths agree, the front edge goes exactly
    // on the car's front.
    if (fit) FitCarDrawing(&drawing, CarTableIndex(&car));
    if (kind == kVehicleBodyDrawing && GetProgramSettings()->m_bAutGenVehOutline) {
        // The hull is computed over the selected entities, so everything is selected first; the
        // selection is cleared again before the contact shape is updated from the drawing.
        drawing.SelectAll(0, 0);
        const float half = static_cast<float>(car.m_dWidth / 2.0);
        drawing.CalcConvHullSelected(-half, half, car.m_Colors[0]);
        drawing.SelectNone();
        car.UpdateCarContactShape(&drawing);
    }
}

void ReadPlainDrawing(int mode, Zeichna::CDxfDraw& drawing, const std::wstring& path, bool fit)
{
    drawing.m_nState = kStatePlain;
    if (UpperExtension(path) == L".DXF") {
        const CProgramSettings& settings = *GetProgramSettings();
        // Exploding wins over reading as a block: with m_bExplodeBlocks set, kDxfReadAsBlock still
        // gives 0x01, or 0x21 when unreferenced blocks are wanted. Without it the same mode gives
        // 0x10 or 0x30.
        uint32_t flags = settings.m_bExplodeBlocks ? kDxfExplodeBlocks : mode == kDxfReadAsBlock ? kDxfAsBlock : 0;
        if (settings.m_bReadUnreferencedBlocks) flags |= kDxfUnreferencedBlocks;
        ReadDXF(path, &drawing, flags);
    } else {
        ReadIDF(path, &drawing, mode != kDxfReadReplace);
    }
    if (fit) ProjectLink().CenterDxfDrawing(drawing);
}

} // namespace

std::wstring UpperExtension(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    const size_t dot = path.rfind(L'.');
    // A dot in a folder name starts no extension: "a.b/c" gives an empty string.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return ext;
}

std::wstring FileTitle(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    // The folder is cut off first, so a dot in it cannot be taken for the extension's. Only the
    // last dot counts: "a.b/c.d.dxf" gives "c.d".
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

void FitCarDrawing(Zeichna::CDxfDraw* drawing, int vehicle)
{
    if (!drawing || vehicle < 0 || vehicle >= kCarTableSize) return;
    const CCar& car = g_Cars[vehicle];
    // The symbol lines go before the width is measured, so that they cannot widen the rectangle
    // the scale is taken from.
    drawing->RemoveSymLines(kHorizontalSymLines);
    const float width = drawing->GetEnclosingRect().Width();
    // A width near zero would give a huge or infinite scale below.
    if (width <= 1e-4f) return;
    drawing->ZoomDrawing(static_cast<float>(car.m_dLength / width));
    // The rectangle is asked for again because the scaling has moved its right edge.
    drawing->ShiftDXFDrawing(drawing->GetEnclosingRect().right, 0, static_cast<float>(FrontDistance(car)), 0, 0, 0);
}

namespace {

bool ReadOrWrite(int mode, Zeichna::CDxfDraw& drawing, const std::wstring& path, int kind, int vehicle, bool fit)
{
    const bool vehicleDrawing = kind == kVehicleBodyDrawing || kind == kVehicle3DDrawing;
    const std::wstring ext = UpperExtension(path);
    if (mode == kDxfWrite) {
        // The extension .IDF takes precedence over the kind. Otherwise a vehicle drawing is
        // written as DXF whatever its extension, and a plain path exports the project's own view
        // without using the drawing passed in.
        if (ext == L".IDF") return WriteIDF(path, &drawing) != 0;
        if (vehicleDrawing) return WriteDXFNew(path, &drawing, 0) != 0;
        if (ext == L".EMF")
            ProjectLink().DrawScene2DToFile(path);
        else
            ProjectLink().ExportPlanViewDxf(path);
        return true;
    }
    if (mode != kDxfReadReplace && mode != kDxfRead && mode != kDxfReadAsBlock) return false;
    if (!FileExists(path)) return false;
    if (vehicleDrawing) {
        // The drawing is cleared before it is read: a file that cannot be
        // read must fail before that, on a drawing of its own.
        if (mode == kDxfReadReplace) {
            // Read only to provoke the reader's exception, which leaves through DxfFileIO before
            // ReadVehicleDrawing reaches ClearAll.
            Zeichna::CDxfDraw trial;
            if (ext == L".DXF")
                ReadDXF(path, &trial, kDxfVehicleFlags);
            else
                ReadIDF(path, &trial, false);
        }
        ReadVehicleDrawing(mode, drawing, path, kind, g_Cars[vehicle], fit);
    } else {
        ReadPlainDrawing(mode, drawing, path, fit);
    }
    return true;
}

} // namespace

bool DxfFileIO(int mode, Zeichna::CDxfDraw* drawing, const std::wstring& path, int kind, int vehicle, bool fit)
{
    if (!drawing) return false;
    const bool vehicleDrawing = kind == kVehicleBodyDrawing || kind == kVehicle3DDrawing;
    // A vehicle drawing is placed on a vehicle of the table.
    if (vehicleDrawing && (vehicle < 0 || vehicle >= kCarTableSize)) return false;
    fw::ScopedWaitCursor wait;
    // A damaged file is the user's to mend: its reader's message is shown and
    // the program goes on.
    try {
        return ReadOrWrite(mode, *drawing, path, kind, vehicle, fit);
    } catch (const Tavlin::Exception& e) {
        fw::ShowMessage(path + L"\n" + e.GetFullMessage(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    } catch (const std::exception& e) {
        fw::ShowMessage(path + L"\n" + fw::FromUtf8(e.what()), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    }
    return false;
}
