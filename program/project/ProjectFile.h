#pragma once
// The project file: one little-endian stream of a 48-byte header, the
// vehicles' time histories, the drawings, the marker, the tagged blocks, the
// legacy vehicle records, the sections later releases appended and the
// numbered settings chunks. Every release that added data raised the version
// word; the reader walks the same order and reads what the version holds.
#include "program/core/ProjectRead.h"

#include <cstdint>
#include <string>

// The dispatcher's operation codes that reach the file.
enum ProjectFileOpCode : int {
    kProOpSave = 101,
    kProOpSaveAs = 102,
    kProOpSaveCopy = 103,
    kProOpSnapshot = 106,
    kProOpSnapshotWithoutData = 107,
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
