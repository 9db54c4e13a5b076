/*
 * Loads a numbered PNG from the pictures folder under the module path. A file that exists but
 * cannot be read also gives an empty bitmap.
 */
#include "program/windows/vehicledata/VehiclePictures.h"

#include "kzvlib/KZVWinApp.h"

#include <wx/filename.h>
#include <wx/image.h>

wxBitmap VehiclePicture(int number)
{
    const wxString path = wxString(KZVLib::CKZVWinApp::GetModulePath()) + wxString::Format("pictures/%d.png", number);
    if (!wxFileName::FileExists(path)) return wxBitmap();
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG)) return wxBitmap();
    return wxBitmap(image);
}
