#include "program/project/ProjectSettingsChunks.h"

#include "zeichna/document/KZVChunk.h"

#include <algorithm>
#include <iterator>

namespace {

// Kept in the order the program writes them; 19 (the preview picture) is
// made anew by each save and never read back.
constexpr int32_t kSettingsChunkIds[] = {1,  2,  3,  4,  18, 21, 22, 23, 24, 25, 27, 28,
                                         29, 30, 31, 32, 33, 34, 44, 46, 47, 49, 50};

constexpr int32_t kHeaderSize = 12;

} // namespace

bool IsSettingsChunkId(int32_t id)
{
    return std::find(std::begin(kSettingsChunkIds), std::end(kSettingsChunkIds), id) != std::end(kSettingsChunkIds);
}

int WriteKeptSettingsChunks(fw::CFile* file, const std::vector<KeptSettingsChunk>& kept)
{
    for (const KeptSettingsChunk& c : kept) {
        Zeichna::CKZVChunk chunk;
        chunk.InitChunk(c.id, c.version, file);
        // A body is below 2 GiB: the chunk size it came with held it.
        if (!c.body.empty()) file->Write(c.body.data(), static_cast<uint32_t>(c.body.size()));
        chunk.CloseChunk(file);
    }
    return 1;
}

bool ReadSettingsChunkFrame(fw::CFile* file, std::vector<KeptSettingsChunk>& kept, std::string& error)
{
    std::vector<KeptSettingsChunk> found;
    const uint64_t length = file->GetLength();
    for (;;) {
        Zeichna::CKZVChunk chunk;
        if (!chunk.ReadChunkHeader(file)) break;
        const uint64_t start = chunk.GetStart();
        if (chunk.GetSize() < kHeaderSize || start > length || static_cast<uint64_t>(chunk.GetSize()) > length - start) {
            error = "settings chunk " + std::to_string(chunk.GetChunkID()) + " at byte " + std::to_string(start) +
                    " has size " + std::to_string(chunk.GetSize()) + ", but " + std::to_string(length - std::min(start, length)) +
                    " bytes remain";
            return false;
        }
        if (IsSettingsChunkId(chunk.GetChunkID())) {
            KeptSettingsChunk c;
            c.id = chunk.GetChunkID();
            c.version = chunk.GetVersion();
            c.body.resize(static_cast<size_t>(chunk.GetSize() - kHeaderSize));
            const auto want = static_cast<uint32_t>(c.body.size());
            if (want != 0 && file->Read(c.body.data(), want) != want) {
                error = "settings chunk " + std::to_string(c.id) + " could not be read in full";
                return false;
            }
            found.push_back(std::move(c));
        }
        chunk.GotoNextChunk(file);
    }
    kept = std::move(found);
    return true;
}
