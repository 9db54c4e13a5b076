#pragma once
// Small routines that the vehicle record and its users share.
#include <string>

// Notifies, once per vehicle in use, of a static spring deflection below
// 0.05 m or above 0.5 m on an axle the vehicle has.
void CheckStaticDeflection();
// The tyre width [m] of a size text ("185/65-14", "7.50-16", "31x10.50-15").
double ParseTireWidth(const std::wstring& size);
