#pragma once
// The picture functions as the image conversion library offers them, which
// the application installs for its dialogs and background pictures.
#include "program/core/PictureFunctions.h"

class LibraryPictureFunctions : public PictureFunctions {
public:
    HDIB CopyDIB(HDIB picture) override;
    HDIB InvertDIB(HDIB picture) override;
    HDIB GrayDIB(HDIB picture) override;
    void SetHLSValues(HDIB picture, double hue, double lightness, double saturation) override;
    void SetContrastAndBrithness(HDIB picture, double contrast, double brightness) override;
    void SetAdaptivBrithness(HDIB picture, double strength, uint8_t red, uint8_t green, uint8_t blue) override;
};

// Installs the library's functions unless a test installed its own; the
// removal takes away only what this installed.
void InstallLibraryPictureFunctions();
void RemoveLibraryPictureFunctions();
