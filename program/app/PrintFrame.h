#pragma once
// The print template: the drawing laid over every printed page, in metres of
// paper, and the switch that chooses the built-in layout instead.
#include <string>

namespace Zeichna {
class CDxfDraw;
class DrawHandler;
} // namespace Zeichna

// Made on first use, so that it never depends on the order of start-up.
Zeichna::CDxfDraw& PrintFrameDrawing();
extern Zeichna::CDxfDraw& g_PrintFrameDraw;
// Nonzero: the built-in layout is used and the template is not drawn
// (PARAMETERS/USEDEFAULTFRAMES).
extern int g_bStdPrintFrame;

// Loads the print template from the file at path (PARAMETERS/PRINTFRAME): a
// ".DXF" file becomes the drawing tools' current drawing and is read into it,
// any other kind is read as an exchange file and its path written back to the
// profile. Without such a file the default template of eight solids is built.
// The template is emptied first; a file that cannot be read is reported and
// leaves it empty.
void CheckPrintFrame(const std::wstring& path, Zeichna::DrawHandler& drawTools);
