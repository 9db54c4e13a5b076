#include "program/project/ProjectDrawing.h"

#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"

int WriteDrawingToProFile(Zeichna::CBinOutputFile& file, const Zeichna::CDxfDraw&, uint64_t& end, int32_t)
{
    end = file.GetPosition();
    return 0;
}

int ReadDrawingFromProFile(Zeichna::CBinInputFile&, Zeichna::CDxfDraw& draw, int32_t, bool)
{
    draw.ClearAll();
    return 0;
}
