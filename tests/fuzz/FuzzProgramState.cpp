// The program state that the application holds and the project's sections
// reach, as the program's tests have it: the background picture list.
#include "program/core/RasterImages.h"

namespace {
RasterImageList s_pictures;
}
