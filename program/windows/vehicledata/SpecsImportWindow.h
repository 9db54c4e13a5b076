#pragma once
// The specification import with its progress window: the year being read,
// and Cancel between two files.
#include <string>

class wxWindow;

// 1, as the import itself gives.
int ImportVehicleSpecsWithProgress(wxWindow* parent, const std::wstring& sourceFolder,
                                   const std::wstring& targetFolder);
