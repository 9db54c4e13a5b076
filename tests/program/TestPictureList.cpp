// The background picture list that the application holds in the program;
// tests that make an application see the application's own while it lives.
#include "program/core/RasterImages.h"

namespace {
RasterImageList s_pictures;
}
