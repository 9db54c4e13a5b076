#pragma once
// The numbered chunks that end a project file: the program's settings and the
// per-vehicle extras added after the body had frozen. Chunks whose owners the
// program does not have yet are kept byte for byte with the project and
// written back as they came, so that opening and saving loses none of them.
#include "platform/fw/File.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

struct KeptSettingsChunk {
    int32_t id = 0;
    int32_t version = 0;
    std::string body; // the bytes behind the 12-byte header
};

// The kept chunks of the project in file order; an open replaces them, a
// reset of the project and a failed open empty them.
extern std::vector<KeptSettingsChunk> g_KeptSettingsChunks;
void ClearKeptSettingsChunks();

// True for an id the program writes; the reader passes over every other id.
bool IsSettingsChunkId(int32_t id);

// Writes each kept chunk under its own id and version; 1.
int WriteKeptSettingsChunks(fw::CFile* file, const std::vector<KeptSettingsChunk>& kept);

// Writes every chunk in the program's order at the file's position; `op` is
// the save's operation code (the preview only for save and save as). 1.
int WriteSettingsChunks(Zeichna::CBinOutputFile* file, int op);

// Reads the chunks from the file's position to its end. A header cut short,
// a size below the header's or past the end of the file, or a chunk whose
// fields run past its size fails the open (1117); unknown ids and the tails
// of newer versions are passed over by the chunk's size. 1.
int ReadSettingsChunks(Zeichna::CBinInputFile* file);

// The values outside the vehicle records that reading the chunks changes, as
// they stand before an open; the returned function puts them back.
std::function<void()> KeepSettingsChunksState();
