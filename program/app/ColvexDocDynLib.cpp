#include "program/app/ColvexDoc.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Utf16.h"
#include "program/model/vehicle/UserDynamics.h"

#include <filesystem>

namespace {

// The library's 16-bit numbers are unsigned: -1 arrives as 65535.
uint16_t Unsigned16(int16_t value)
{
    return static_cast<uint16_t>(value);
}

std::u16string Utf16(const std::string& utf8)
{
    return fw::ToUtf16(fw::FromUtf8(utf8));
}

} // namespace

bool CColvexDoc::LoadDynDLL(const std::string& path)
{
    // Automation paths are UTF-8, the file system's own bytes here. A relative
    // path is refused like a missing file: the search order must not choose.
    if (g_DynLib.Load(std::filesystem::path(path))) return true;
    fw::ShowMessage(L"Failed to load " + fw::FromUtf8(path));
    return false;
}

bool CColvexDoc::SetDynDLLParam(int16_t param, int16_t car, double value)
{
    return g_DynLib.CallSetParam(Unsigned16(param), Unsigned16(car), value, this);
}

double CColvexDoc::GetDynDLLParam(int16_t param, int16_t car)
{
    return g_DynLib.CallGetParam(Unsigned16(param), Unsigned16(car), this).value_or(0.0);
}

bool CColvexDoc::LoadDynDLLSystemConfig(const std::string& path)
{
    return g_DynLib.CallLoadSystemConfig(Utf16(path)).value_or(0) != 0;
}

bool CColvexDoc::SetDynDLLParamStr(int16_t param, int16_t car, const std::string& text)
{
    return g_DynLib.CallSetParamStr(Unsigned16(param), Unsigned16(car), Utf16(text), this);
}

bool CColvexDoc::GetDynDLLParamStr(int16_t param, int16_t car, std::string& text)
{
    const std::optional<std::u16string> answer = g_DynLib.CallGetParamStr(Unsigned16(param), Unsigned16(car), this);
    if (!answer) return false;
    text = fw::ToUtf8(fw::FromUtf16(*answer));
    return true;
}
