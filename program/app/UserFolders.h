#pragma once
// The folders where a user keeps the data the program browses and reads:
// vehicles, their drawings, 3D models and pictures, drawing symbols, side
// views and projects. Each lies below the user's own data folder, never in
// the program's folder, which the user may not write and an update replaces.
#include <string>

namespace fw {
class Profile;
}

// $XDG_DATA_HOME/colvex/ (an absolute XDG_DATA_HOME only), else
// $HOME/.local/share/colvex/, with a trailing separator; empty when neither
// variable names a folder.
std::wstring UserDataFolder();

// The default of a DIRECTORIES path of the profile: the user's own folder for
// that kind of data ("vehicles/", "projects/", ...), the data folder itself
// for any other key; empty without a data folder.
std::wstring DefaultDataFolder(const std::wstring& key);

// At start: every data path of DIRECTORIES that is missing or empty gets its
// default, written to the profile, and a default folder that does not exist
// is created. A folder created gets the files of the same name's subfolder
// of samples (the shipped samples folder; none when empty); the vehicles
// folder also those of "multibody". Folders the user chose are left as they
// are. Paths the profile could not be given (no data folder) stay unset.
void SetUpUserDataFolders(fw::Profile& profile, const std::wstring& samples = {});
