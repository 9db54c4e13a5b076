/*
 * Keeps the installed picture functions; the getter returns null until some are set.
 */
#include "program/core/PictureFunctions.h"

namespace {
PictureFunctions* s_functions = nullptr;
}

void SetPictureFunctions(PictureFunctions* functions)
{
    s_functions = functions;
}

PictureFunctions* GetPictureFunctions()
{
    return s_functions;
}
