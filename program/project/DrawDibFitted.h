#pragma once
// Drawing a packed bitmap into a rectangle with its aspect ratio kept: the
// previews of the file dialogs and the photo lists.
#include "platform/gdi/Gdi.h"
#include "rastex/Dib.h"

// Narrows rect about its centre to the bitmap's aspect ratio and draws the
// bitmap stretched into it; nothing for a null device context or bitmap.
void DrawDibFitted(CDC* dc, RECT& rect, HDIB dib);
void DrawDibFitted(gdi::HDC dc, RECT& rect, HDIB dib);
