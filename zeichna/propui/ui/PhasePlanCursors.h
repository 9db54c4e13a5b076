#pragma once
// The phase-plan editor's two cursors, drawn in code: 182 while a row is
// dragged over a place it can land, 181 where it cannot.
#include <wx/cursor.h>
#include <wx/image.h>

namespace Zeichna {

constexpr int kRowNoDropCursor = 181;
constexpr int kRowDropCursor = 182;

// 32 x 32 with a mask and the hot spot at the arrow's tip; invalid for
// another number.
wxImage DrawPhasePlanCursorImage(int number);
wxCursor LoadPhasePlanCursor(int number);

} // namespace Zeichna
