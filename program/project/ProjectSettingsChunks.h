#pragma once
// The numbered chunks that end a project file. Until their owners read them,
// chunks of the program's own ids are kept byte for byte and written back as
// they came, so that opening and saving a project loses none of them.
#include "platform/fw/File.h"

#include <cstdint>
#include <string>
#include <vector>

struct KeptSettingsChunk {
    int32_t id = 0;
    int32_t version = 0;
    std::string body; // the bytes behind the 12-byte header
};

// True for an id the program writes; the reader passes over every other id.
bool IsSettingsChunkId(int32_t id);

// Writes each kept chunk under its own id and version; 1.
int WriteKeptSettingsChunks(fw::CFile* file, const std::vector<KeptSettingsChunk>& kept);

// Walks the chunks from the file's position to the first header that cannot
// be read, keeping the chunks of the program's ids and passing over the rest;
// each next chunk is sought at the chunk's start plus its size. A chunk whose
// size is below its header or runs past the end of the file is refused: false
// with `error` set, `kept` unchanged and the file's position undefined.
bool ReadSettingsChunkFrame(fw::CFile* file, std::vector<KeptSettingsChunk>& kept, std::string& error);
