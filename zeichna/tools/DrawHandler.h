#pragma once
// The tool controller as far as the text-style dialog goes: the settings for
// new texts that the dialog shows and changes.
#include <cstdint>
#include <string>

namespace Zeichna {

class CDxfDraw;
class Layer;

struct DrawHandler {
    CDxfDraw* m_pDxf = nullptr;
    // Metres.
    float m_fActTextHeight = 0.4f;
    // Set when the user picked a layer in the text-style dialog.
    int32_t m_bTextLayerChosen = 0;
    Layer* m_pTextLayer = nullptr;
    std::wstring m_strTextContents;
};

} // namespace Zeichna
