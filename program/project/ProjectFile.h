#pragma once
// The project file: one little-endian stream of a 48-byte header, the
// vehicles' time histories, the drawings, the marker, the tagged blocks, the
// legacy vehicle records, the sections later releases appended and the
// numbered settings chunks. Every release that added data raised the version
// word; the reader walks the same order and reads what the version holds.
#include <cstdint>
#include <string>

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

// The dispatcher's operation codes that reach the file.
enum ProjectFileOpCode : int {
    kProOpSave = 101,
    kProOpSaveAs = 102,
    kProOpSaveCopy = 103,
    kProOpSnapshot = 106,
    kProOpSnapshotWithoutData = 107,
};

// Messages of the project file.
enum : uint32_t {
    kStrProWriteFailed = 1116,
    kStrProReadFailed = 1117,
    kStrProSeekFailed = 1127,
    kStrProVersionUnsupported = 1136,
};

constexpr int kProHeaderBytes = 48;

// Writes the project into a new file beside path and renames it over path
// only when the whole file was written. 0 on success, 2 on failure (with
// message 1116 or the file's own report). version: 0x131313a7 to 0x13131442.
int SaveProject(const std::wstring& path, int op, int32_t actionCode, int32_t version = kProVersionCurrent);

// Reads the file into the project the dispatcher has reset. 0 on success;
// 2 on failure with message 1117, 1127 or 1136 (or the boxes for other
// editions and incompatible files), the project reset again.
int OpenProject(const std::wstring& path);
