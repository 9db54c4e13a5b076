#pragma once
// The photo file dialog of the 3D window.
#include <string>

class wxWindow;

// The open dialog for the photograph; on OK raster pictures are shown, the
// folder is remembered when the setting asks for it and the 3D view's record
// takes the path. False when cancelled.
bool SelectPhotoFile(wxWindow* parent);

// The project's photograph into the 3D window, when there is one; a picture
// that cannot be read is reported and the window keeps no photograph.
void LoadProjectPhoto(const std::wstring& file);

// While the camera-placing tool is current, inverts the 3D camera's marker
// in the plan view: called before and after each change of the camera.
void UpdateCameraMarker();
