#pragma once
// The two lists of tagged blocks behind the marker: fixed-size records of the
// first four vehicles and of the project, the oldest part of the format.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

// A zero-terminated 8-bit text in a field of size bytes: cut to size - 1
// bytes when written, read up to its first zero.
void WriteRawText(Zeichna::CBinOutputFile& file, const std::wstring& text, size_t size);
std::wstring ReadRawText(Zeichna::CBinInputFile& file, size_t size);

// Both lists, the u16 0x2370 between them included.
void WriteTaggedBlocks(Zeichna::CBinOutputFile& file, int32_t version);

enum class TaggedBlocksResult { Read, Incompatible, Damaged };
// Reads both lists and leaves the stream at the byte behind the last block.
// Tag 1 of the second list adds vehicles up to its count. Incompatible: a
// tag 2 or 4 in the second list (the message is shown); Damaged: a count the
// tables cannot hold (nothing shown: the caller reports it).
TaggedBlocksResult ReadTaggedBlocks(Zeichna::CBinInputFile& file, int32_t version);

// Tag 5 of the second list stores the storage interval in seconds; the open
// keeps it in g_dCurTimeStep until the end and then turns it back into steps.
void ApplyStoredInterval();
