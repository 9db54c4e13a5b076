#pragma once
// The picture of one block in a dialog item: a frame over the item, and the
// block placed at the origin, unscaled and unturned, fitted into the item.
#include "platform/gdi/GdiTypes.h"

class CDC;

namespace Zeichna {

class Block;

// The device rectangle the block was fitted into; empty without a block.
RECT PaintBlockPreview(CDC& dc, const RECT& item, Block* block);

} // namespace Zeichna
