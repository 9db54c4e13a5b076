#pragma once
// The picture functions of the image conversion library that the colour
// dialogs and the background pictures use, reached through one interface: the
// library installs its own, tests install a recording one. Without one the
// dialogs change no pixels and no picture is inverted or greyed.
#include "rastex/Dib.h"

#include <cstdint>

class PictureFunctions {
public:
    virtual ~PictureFunctions() = default;
    // A new copy that the caller owns; null when it cannot be made.
    virtual HDIB CopyDIB(HDIB picture) = 0;
    // Each changes the picture in place; the values are percentages.
    virtual void SetHLSValues(HDIB picture, double hue, double lightness, double saturation) = 0;
    virtual void SetContrastAndBrithness(HDIB picture, double contrast, double brightness) = 0;
    virtual void SetAdaptivBrithness(HDIB picture, double strength, uint8_t red, uint8_t green, uint8_t blue) = 0;
    // A new picture that the caller owns; null when it cannot be made.
    virtual HDIB InvertDIB(HDIB /*picture*/) { return nullptr; }
    virtual HDIB GrayDIB(HDIB /*picture*/) { return nullptr; }
};

// Not owned; null removes it.
void SetPictureFunctions(PictureFunctions* functions);
PictureFunctions* GetPictureFunctions();
