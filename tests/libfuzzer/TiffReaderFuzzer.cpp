// libFuzzer entry for the TIFF reader of the image conversion library: each
// input is written to one temporary file and read as a picture. A refusal is
// the reader's answer to a bad file; every sanitizer report is a finding, and
// so is a bitmap whose rows its block does not hold.
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "rastex/DibAccess.h"
#include "rastex/TifFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class SilentMessages : public fw::RecordingMessageService {
public:
    int Show(const fw::MessageRecord&) override { return fw::IDOK; }
};

const std::string& CasePath()
{
    static const std::string path = [] {
        std::string pattern = "/tmp/tiff-fuzz-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) std::abort();
        close(fd);
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentMessages messages;
    fw::SetMessageService(&messages);
    FILE* f = std::fopen(CasePath().c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    HDIB dib = ConvertTIFtoDIB(fw::FromUtf8(CasePath()).c_str());
    if (!dib) return 0;
    BITMAPINFOHEADER h;
    if (!rastex::ReadHeader(dib, h) || !rastex::BlockHolds(dib, rastex::LayoutOf(h))) std::abort();
    fw::GlobalFree(dib);
    return 0;
}
