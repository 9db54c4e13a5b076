#pragma once
// The catalogue's photos as the photo lists read and draw them.
#include "platform/gdi/GdiTypes.h"
#include "program/model/collision/EESCatalogueData.h"
#include "rastex/Dib.h"

#include <filesystem>
#include <string>

namespace gdi {
class Device;
}

// Reads a catalogue picture; null for a missing or damaged file and for one
// whose header declares more pixels than a photo has (refused before reading).
HDIB LoadCataloguePicture(const std::filesystem::path& file);

// A photo list's items are two thirds as high as the list is wide.
inline int EESPhotoItemHeight(int listWidth)
{
    return listWidth * 24 / 36;
}

// One item: its thumbnail fitted into the item less a pixel, a white frame,
// and a black one when selected.
void DrawEESPhotoItem(gdi::Device& dc, const RECT& item, const EESPhotoEntry& entry, const std::wstring& source,
                      bool selected);
