#pragma once
// Where the picture of a command lies, relative to the program folder: the
// standard commands take the icon theme's picture from toolbar/theme/, the
// program's own commands their own from toolbar/, by command id.
#include <string>

// "toolbar/theme/NAME-symbolic.svg" or "toolbar/ID.svg".
std::wstring ToolPictureFile(int command);
// The picture of an icon resource (the activation icons 381, 1097, 1098):
// "toolbar/iconN.svg".
std::wstring IconPictureFile(int icon);
