// Dragging vehicle positions and the multibody system with the mouse.
#include "program/planview/ColvexView.h"

int32_t CColvexView::PickCarForDrag(POINT)
{
    return 0;
}

void CColvexView::DragCar(POINT, uint32_t) {}
