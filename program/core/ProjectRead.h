#pragma once
// What the project reader shares with the model's own sections of the file:
// the version words, the messages and the guards that fail a damaged open.
#include <cstdint>

namespace Zeichna {
class CBinInputFile;
}

enum : int32_t {
    kProVersionOldest = 0x13131313,
    kProVersionCurrent = 0x13131442,
    kProVersionOldestWritable = 0x131313a7,
    // Files of two other editions of the product.
    kProVersionV50r = 0x13131339,
    kProVersionV50s = 0x1313133a,
    // From here on the file starts with the preamble; below it with the old
    // vehicle block whose length header word 0 gives.
    kProVersionPreamble = 0x13131339,
    kProVersionDrawingAlways = 0x13131408,
    kProVersionBodyDrawingCounts = 0x13131422,
};

// Messages of the project file.
enum : uint32_t {
    kStrProWriteFailed = 1116,
    kStrProReadFailed = 1117,
    kStrProSeekFailed = 1127,
    kStrProVersionUnsupported = 1136,
};

// Thrown by a section reader when the file is damaged or cut short; the open
// then fails with result 2 and the message already shown.
struct ProjectOpenFailed {};

// Shows `message` (1117 for a damaged file) and throws ProjectOpenFailed.
[[noreturn]] void FailProjectOpen(uint32_t message);

// Fails the open with 1117 unless `bytes` more bytes can be read.
void RequireProjectBytes(const Zeichna::CBinInputFile& file, uint64_t bytes);

// Fails the open with 1117 when a read of the file came short.
void CheckProjectNotShort(const Zeichna::CBinInputFile& file);
