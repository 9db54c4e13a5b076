#pragma once
// The pictures of the vehicle sheet (vehicle types, body-shape dimensions),
// looked up by resource number as pictures/<number>.png beside the program.
#include <wx/bitmap.h>

// An empty bitmap when the picture is missing.
wxBitmap VehiclePicture(int number);
