#pragma once
// A drawing as one block of the project file: the flat entity lists of the
// older layouts behind a header of counts and byte sizes, the layer table,
// the texture names and, from 0x13131401 on, the drawing's own objects.
// The caller positions the stream; the block begins one byte after it.
#include <cstdint>

namespace Zeichna {
class CDxfDraw;
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

// Writes the block for the target version; `end` receives the stream
// position behind it. 0, or 2 when the drawing cannot be stored at that
// version (below 0x13131393, or more textures than the count holds):
// message 1116 shown, nothing written.
int WriteDrawingToProFile(Zeichna::CBinOutputFile& file, const Zeichna::CDxfDraw& draw, uint64_t& end, int32_t version);

// Reads a block of the file's version into the drawing; `append` goes on to
// the drawing's object reader. 0, or 2 when the block is damaged or cut
// short: message 1117 (1127 for a failed seek) is shown here, and the drawing
// is left cleared, never half-filled.
int ReadDrawingFromProFile(Zeichna::CBinInputFile& file, Zeichna::CDxfDraw& draw, int32_t version, bool append);

// The drawing's own objects as CDxfDraw::ReadObjects reads them; false when
// they are damaged, the drawing library's messages then left for the caller's one.
bool ReadDrawingObjects(Zeichna::CBinInputFile& file, Zeichna::CDxfDraw& draw, bool append);
