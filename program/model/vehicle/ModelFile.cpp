#include "program/model/vehicle/ModelFile.h"

#include "platform/fw/CodePage.h"

#include <fcntl.h>
#include <unistd.h>

int g_hVehTextFile = -1;

namespace {

int g_secondFile = -1;

int* Slot(uint16_t type)
{
    switch (type) {
    case kModelFileVehicleText: return &g_hVehTextFile;
    case kModelFileSecond: return &g_secondFile;
    default: return nullptr;
    }
}

} // namespace

int ModelOpenFile(const std::wstring& path, uint16_t type, uint16_t kind)
{
    int flags = 0;
    switch (kind) {
    case kModelOpenRead: flags = O_RDONLY; break;
    case kModelOpenCreate: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case kModelOpenReadWrite: flags = O_RDWR; break;
    case kModelOpenReadWriteCreate: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    default: return 2;
    }
    // A type without a slot could not keep the file: it is not opened at all,
    // so that a create kind empties nothing for it.
    int* slot = Slot(type);
    if (!slot) return 2;
    const int fd = ::open(fw::ToUtf8(path).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return 2;
    if (*slot >= 0) ::close(*slot);
    *slot = fd;
    return 0;
}

int ModelCloseFile(uint16_t type)
{
    int* slot = Slot(type);
    if (slot && *slot >= 0) {
        ::close(*slot);
        *slot = -1;
    }
    return 0;
}

int ModelFileHandle(uint16_t type)
{
    const int* slot = Slot(type);
    return slot ? *slot : -1;
}
