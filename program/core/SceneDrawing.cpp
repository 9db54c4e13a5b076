/*
 * Holds the scene drawing in a function-local static behind a global reference.
 */
#include "program/core/SceneDrawing.h"

Zeichna::CDxfDraw& SceneDrawing()
{
    static Zeichna::CDxfDraw drawing;
    return drawing;
}

Zeichna::CDxfDraw& g_DxfDraw = SceneDrawing();
