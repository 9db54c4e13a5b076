#pragma once
// What the picture, drawing and vehicle file dialogs decide without their
// windows: filters from the language file matched without regard to case,
// the start folder, the drawing dialog's preview and the vehicle number.
#include <cstdint>
#include <functional>
#include <string>

// Strings of the three dialogs.
enum : uint32_t {
    kStrFilterMissing = 1175,
    kStrDxfDialogTitle = 1186,
    kStrDxfDialogFilter = 1188,
    kStrVehicleFileTitle = 1192,
    kStrVehicleFileFilter = 1194,
    kStrCarDxfDialogTitle = 1196,
};

// A filter of the language file in the toolkit's form "text|pattern|...".
// separator 0 takes the string's last character. A string that cannot be
// loaded shows error box 1175 and gives an empty filter.
std::wstring LoadDialogFilter(uint32_t string, wchar_t separator = 0);

// The filter with every pattern widened so that the file list, which matches
// names case-sensitively, shows "A.DXF" for "*.dxf".
std::wstring NoCaseWildcard(const std::wstring& filter);

// The folder itself when it exists, otherwise the user's home ("c:\" too).
std::wstring ExistingStartFolder(const std::wstring& folder);

// The picture the drawing dialog previews for the file at path: the same
// name with ".jpg", else the folder's "QVL.jpg", each looked up without regard
// to case when the exact name is missing; empty to draw the drawing itself.
std::wstring DxfDialogPreviewPicture(const std::wstring& path, const std::wstring& folder);

// The vehicle number as typed, held to 1 .. count + 1.
int ClampVehicleNumber(int number, int count);

// How many time-dependent drawings the vehicle has in the open vehicle
// drawings dialog; that dialog installs the source, and without it a vehicle
// has none.
using CarDrawingCountSource = std::function<int(int vehicle)>;
void SetCarDrawingCountSource(CarDrawingCountSource source);
int CarDrawingCount(int vehicle);
