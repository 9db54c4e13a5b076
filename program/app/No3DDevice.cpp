#include "program/app/No3DDevice.h"

#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/scene/NoDeviceReason.h"

namespace {

// The language file's text of a failed device creation.
constexpr uint32_t kStrDirectXFailed = 33003;

} // namespace

bool TellNoSceneDevice()
{
    const std::wstring& reason = dx::NoDeviceReason();
    if (reason.empty()) return false;
    std::wstring text = LoadAppString(kStrDirectXFailed);
    if (text.empty()) text = L"Failed to initialize DirectX.";
    // What tells only once has nothing new to say after this.
    dx::TakeNewNoDeviceReason();
    fw::ShowMessage(text + L"\n" + reason, fw::MB_OK | fw::MB_ICONEXCLAMATION);
    return true;
}

bool TellNoSceneDeviceOnce()
{
    return dx::TakeNewNoDeviceReason() && TellNoSceneDevice();
}
