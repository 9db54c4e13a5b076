#pragma once
// The dialogs that the plan view's scene commands open. Each
// belongs to another part of the program, which installs its hook; without
// one the dialog counts as cancelled and nothing opens. Tests script them.
#include <cstdint>
#include <functional>
#include <vector>

class CLoadSecuring;
class CSightLineVector;
namespace Zeichna {
class CTextureEntry;
}

// The result codes of an image acquisition.
enum : int32_t {
    kAcquireOk = 0,
    kAcquireCancelled = 1,                             // nothing chosen
    kAcquireFailed = static_cast<int32_t>(0x80004005), // no device, or the transfer broke off
};

struct SceneCommandHooks {
    std::function<void()> vehicleDatabase;                            // 375, modal
    std::function<int(Zeichna::CTextureEntry* picture)> hlsColor;     // 390, modal: 1 for OK
    std::function<bool()> conBriColorOpen;                            // 391: its window exists
    std::function<void(Zeichna::CTextureEntry* picture)> conBriColor; // 391, modeless
    std::function<void()> sunPosition;                                // 7067, modal
    std::function<bool(CSightLineVector& lines)> sightLines;          // 7120: true for OK
    std::function<bool(CLoadSecuring& record)> loadSecuring;          // 7124: true for OK
    // 32826: the scanner or camera; every transferred page as a complete BMP
    // file image, also those before a failure. The result is one of the codes above.
    std::function<int32_t(void* parent, std::vector<std::vector<uint8_t>>& images)> acquireImages;
};

SceneCommandHooks& TheSceneCommandHooks();
