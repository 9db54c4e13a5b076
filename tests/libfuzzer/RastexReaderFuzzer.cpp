// libFuzzer entry for the picture readers of the image conversion library:
// each input is read as a GIF, a PCX and a BMP file from a memory file. A null
// picture after a message is the readers' answer to a bad file; every
// sanitizer report is a finding.
#include "platform/fw/MessageService.h"
#include "rastex/BmpFile.h"
#include "rastex/Gif.h"
#include "rastex/Pcx.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

// Messages are answered with their default button and not kept.
class Silent : public fw::MessageService {
public:
    int Show(const fw::MessageRecord& m) override
    {
        (void)m;
        return fw::IDOK;
    }
    bool PromptText(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Silent silent;
    fw::SetMessageService(&silent);
    const int fd = memfd_create("picture", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, data, size) != ssize_t(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const std::wstring wide(path.begin(), path.end());
    fw::GlobalFree(ConvertGIFtoDIB(wide.c_str()));
    fw::GlobalFree(ConvertPCXtoDIB(wide.c_str()));
    fw::GlobalFree(ReadDIB(wide.c_str()));
    close(fd);
    return 0;
}
