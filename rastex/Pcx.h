#pragma once
// PCX files, and SCR files (another first byte, lines without padding), of
// 1, 4, 8 and 24 bits; written as version 5, run-length encoded or not.
#include "rastex/Dib.h"
#include "rastex/FormatDialogs.h"

#include <cstdint>
#include <string>

struct PcxOptions {
    uint16_t version = 256;
    uint8_t pcxVersion = 5;
    int32_t bitsPerPixel = 0; // shown in the dialog; the writer takes the bitmap's
    int32_t rle = 1;
};

extern "C" {

HDIB ConvertPCXtoDIB(const wchar_t* path);
// Shows dialog 400 whatever the third argument says.
int ConvertDIBtoPCX(const wchar_t* path, HDIB dib, int showDialog);
int ConvertDIBtoPCXEx(const wchar_t* path, HDIB dib, PcxOptions* options);
int ConvertIsPCXFile(const wchar_t* path);

} // extern "C"

namespace rastex {

enum PcxDialogControl : int {
    kPcxCompressionText = 108,
    kPcxVersionText = 113,
    kPcxBitsValue = 402,
    kPcxRle = 403,
    kPcxUncompressed = 404,
};

// Dialog 400 "PCX-Conversion": edits the record it is given directly.
class PcxDialogModel : public FormatDialogModel {
public:
    explicit PcxDialogModel(PcxOptions& options);
    int DialogId() const override { return kDlgPCX; }
    bool Checked(int control) const;
    // The depth as the dialog shows it.
    std::wstring BitsText() const;
    void Click(int control);

private:
    PcxOptions& m_options;
};

PcxOptions& PcxRecord();

// Run-length codes of one line: runs of at most 63 equal bytes, a single
// byte below 0xC0 standing for itself. out holds 2 x n bytes; the result is
// the number written.
size_t PcxRleEncodeLine(const uint8_t* line, size_t n, uint8_t* out);

} // namespace rastex
