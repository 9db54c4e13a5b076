/*
 * Maps command and icon numbers to the relative paths of their SVG pictures. A command is first
 * looked up in a fixed table of theme names; one that isn't listed gets a file named after its
 * number. Only the path is built, without checking that the file exists.
 */
#include "program/windows/frame/ToolPictures.h"

#include <map>

namespace {

// Commands every desktop program has: their pictures come from the theme.
const std::map<int, const wchar_t*>& ThemePictures()
{
    // Built once, on the first call. Several commands may share one picture, as 7300 and 7264 do,
    // but each command number can appear only once as a key.
    static const std::map<int, const wchar_t*> names = {
        {32858, L"document-save"},
        {32853, L"document-open"},
        {6969, L"document-save-as"},
        {57616, L"document-open-recent"},
        {57665, L"application-exit"},
        {32796, L"document-print-preview"},
        {32797, L"document-print"},
        {480, L"edit-copy"},
        {7007, L"edit-undo"},
        {7008, L"edit-redo"},
        {7200, L"edit-select-all"},
        {7300, L"edit-delete"},
        {7264, L"edit-delete"},
        {303, L"zoom-in"},
        {304, L"zoom-out"},
        {6901, L"zoom-fit-best"},
        {312, L"preferences-system"},
        {7268, L"document-properties"},
        {7209, L"document-properties"},
        {1458, L"document-edit"},
        {32793, L"go-first"},
        {32794, L"go-last"},
        {32788, L"media-skip-backward"},
        {32790, L"media-playback-start"},
        {57666, L"help-contents"},
        {57671, L"help-contents"},
        {57670, L"system-help"},
        {57668, L"system-help"},
        {57669, L"system-help"},
        {57664, L"help-about"},
    };
    return names;
}

} // namespace

std::wstring ToolPictureFile(int command)
{
    // Both calls return the same map, which the comparison of the iterators depends on. Command
    // 57665 gives "toolbar/theme/application-exit-symbolic.svg", while an unlisted 500 gives
    // "toolbar/500.svg".
    if (const auto it = ThemePictures().find(command); it != ThemePictures().end())
        return std::wstring(L"toolbar/theme/") + it->second + L"-symbolic.svg";
    return L"toolbar/" + std::to_wstring(command) + L".svg";
}

std::wstring IconPictureFile(int icon)
{
    // The "icon" prefix keeps an icon apart from a command with the same number.
    return L"toolbar/icon" + std::to_wstring(icon) + L".svg";
}
