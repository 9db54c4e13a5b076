#pragma once
// Single files loaded into and saved out of the current project, the reader
// or writer picked by the file's extension: drawings for the scene or a
// vehicle body, object files (multibody definitions, finite-element models,
// vehicle data) and recorder files; the vehicle file dialog and File New.
#include <cstdint>
#include <functional>
#include <string>

namespace Zeichna {
class CDxfDraw;
}

enum DxfFileMode : int {
    kDxfReadReplace = 0, // read, a vehicle drawing cleared first
    kDxfWrite = 1,
    kDxfRead = 2,
    kDxfReadAsBlock = 3, // read as a block named after the file
};

// Which drawing DxfFileIO works on.
enum DxfDrawingKind : int {
    kPlainDrawing = 0,
    kVehicleBodyDrawing = 1,
    kVehicle3DDrawing = 2,
};

enum ObjectFileOp : int {
    kObjectLoad = 100,
    kObjectSave = 101,
};

enum UdsFileType : int {
    kUdsRead = 1,
    kUdsWrite = 2,
};

// Messages of the file routines.
enum : uint32_t {
    kStrReplaceMultibody = 292,
    kStrFileWriteFailed = 1115,
    kStrFileCloseFailed = 1119,
    kStrNoSuchVehicle = 1161,
    kStrReplaceVehicle = 1165,
    kStrOverwriteRecorderFile = 5103,
};

// Reads (a missing file is silently not read) or writes a drawing; a vehicle
// drawing is placed on the vehicle with its index, fitted to its length with
// fit. Nothing happens without a drawing. A file that cannot be read or
// written is reported in a message box and leaves the drawing as it was.
// True when the drawing was read or written.
bool DxfFileIO(int mode, Zeichna::CDxfDraw* drawing, const std::wstring& path, int kind, int vehicle, bool fit);

// Scales a vehicle drawing to the vehicle's length and puts its front edge on
// the vehicle's front; a drawing narrower than 1e-4 is left unscaled.
void FitCarDrawing(Zeichna::CDxfDraw* drawing, int vehicle);

// Loads (100) or saves (101) a multibody definition (".MBDEF"), a
// finite-element model (".in") or a vehicle data file (any other extension)
// into or out of vehicle index vehicle; start is the place (x, y) for loaded
// objects, null for none. TRUE when done.
int ObjectFileIO(void* owner, int op, const std::wstring& path, int vehicle, const float* start = nullptr);

// The vehicle file dialog for vehicle number (from 1): opens into it (several
// copies when the multiple-load mode asks for them) or saves it. Always 1.
int VehicleFileDlg(void* owner, int open, int number, int unused = 0);

// The vehicle file dialog of the windows, with its vehicle number: number
// holds the one proposed and comes back as the user left it; true with the
// chosen path. Without one, VehicleFileDlg shows the common file dialog.
using VehicleFileDialog = std::function<bool(void* owner, bool open, int& number, std::wstring& path)>;
void SetVehicleFileDialog(VehicleFileDialog dialog);

// Empties the project after the save-changes question; TRUE when done, FALSE
// when the user chose Yes (the Save As runs afterwards) or Cancel.
int NewProject();

// Reads a recorder file into a vehicle (type 1: 1 when the index was valid)
// or writes the recorder window's records (type 2).
int UdsFileIO(void* owner, int type, const std::wstring& path, int vehicle);

// Writes every vehicle's record list as text; TRUE when written and closed.
// path: 8-bit, UTF-8 here.
int WriteRecorderFile(void* recorderWindow, const char* path);

// The extension with its dot, ASCII upper-cased ("a/b.dxf" -> ".DXF"); empty
// when the file name has none.
std::wstring UpperExtension(const std::wstring& path);
// The file name without folder and extension.
std::wstring FileTitle(const std::wstring& path);
