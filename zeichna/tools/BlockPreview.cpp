/*
 * Paints a block by wrapping it in a temporary drawing, which is then scaled and drawn like any
 * other.
 */
#include "zeichna/tools/BlockPreview.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/render/DrawContextGDI.h"

namespace Zeichna {

RECT PaintBlockPreview(CDC& dc, const RECT& item, Block* block)
{
    dc.Rectangle(item);
    // The frame is painted by now, so an item without a block still shows an empty box.
    if (!block) return RECT{0, 0, 0, 0};
    // A drawing of its own that holds nothing but one reference to the block.
    CDxfDraw draw;
    const util::ref_ptr<BlockRef> ref(
        new BlockRef(block, Tensa::Vector3d(0, 0, 0), Tensa::Vector3d(0, 0, 1), 0.0, 1.0, 1.0, 1.0));
    draw.AddEntityImpl(ref.get(), false);
    draw.Update();
    // An item from 0 to 100 gives 2 to 97, which stays inside the frame on all sides.
    const RECT inner{item.left + 2, item.top + 2, item.right - 3, item.bottom - 3};
    DrawContextGDI context;
    context.SetMapping(draw.GetEnclosingRect(), inner, 1);
    context.BeginDraw(&dc);
    draw.Draw2D(context, 0);
    context.EndDraw();
    draw.RemoveAllEntities();
    return inner;
}

} // namespace Zeichna
