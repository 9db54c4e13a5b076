#pragma once
// The diagrams' settings chunk of the project file: per window the visible
// flags of its curves, then the x axis and the phase-line option.
class ChunkBody;
namespace Zeichna {
class CBinOutputFile;
}

int WriteDiagramsChunk(Zeichna::CBinOutputFile* file);
// Reads the whole chunk before it changes anything; a damaged chunk throws
// ChunkBodyShort.
int ReadDiagramsChunk(ChunkBody& body);
