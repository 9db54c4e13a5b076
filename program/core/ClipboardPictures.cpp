/*
 * Keeps the one installed clipboard picture service; callers must test the getter's result for
 * null.
 */
#include "program/core/ClipboardPictures.h"

namespace {
ClipboardPictureService* s_service = nullptr;
}

void SetClipboardPictureService(ClipboardPictureService* service)
{
    s_service = service;
}

ClipboardPictureService* GetClipboardPictureService()
{
    return s_service;
}
