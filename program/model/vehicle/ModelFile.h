#pragma once
// The kept handles of vehicle text files: the import reads through the first
// slot, the export writes through it; a second slot is kept for one more file.
#include <cstdint>
#include <string>

enum : uint16_t {
    kModelFileVehicleText = 4,
    kModelFileSecond = 64,
};

// How ModelOpenFile opens: 1 read an existing file, 2 write a new or emptied
// file, 3 read and write an existing file, 4 read and write a new or emptied file.
enum : uint16_t {
    kModelOpenRead = 1,
    kModelOpenCreate = 2,
    kModelOpenReadWrite = 3,
    kModelOpenReadWriteCreate = 4,
};

// 0 when the file was opened and its descriptor kept in the slot of type;
// 2 for another type or kind, or when the open fails.
int ModelOpenFile(const std::wstring& path, uint16_t type, uint16_t kind);
// Closes the descriptor kept for type; 0. Other types and closed slots are ignored.
int ModelCloseFile(uint16_t type);
// The descriptor kept for type, -1 when there is none.
int ModelFileHandle(uint16_t type);

// The descriptor of the vehicle text file, -1 while none is open.
extern int g_hVehTextFile;
