#pragma once
// The picture functions as the image conversion library offers them, which
// the application installs for its dialogs and background pictures.
#include "program/core/PictureFunctions.h"

class LibraryPictureFunctions : public PictureFunctions {
public:
    HDIB CopyDIB(HDIB picture) override;
    HDIB InvertDIB(HDIB picture) override;
    HDIB GrayDIB(HDIB picture) override;
    // The library does not change hue, contrast or brightness yet: the
    // pictures stay as they are, as they did with no functions at all.
    void SetHLSValues(HDIB, double, double, double) override {}
    void SetContrastAndBrithness(HDIB, double, double) override {}
    void SetAdaptivBrithness(HDIB, double, uint8_t, uint8_t, uint8_t) override {}
};

// Installs the library's functions unless a test installed its own; the
// removal takes away only what this installed.
void InstallLibraryPictureFunctions();
void RemoveLibraryPictureFunctions();
