#pragma once
// Frame-name patterns come from list files and the profile: they are
// checked here and never reach printf as a format.
#include <optional>
#include <string>

// The pattern every frame name falls back to when a stored one is refused.
inline constexpr const wchar_t* kDefaultFramePattern = L"F%05d.bay";

// The name of frame n by the pattern: exactly one integer conversion (flags
// and width allowed, "%%" a literal) and no other conversion, else nothing.
std::optional<std::wstring> FormatFrameName(const std::wstring& pattern, int frame);
// True when FormatFrameName accepts the pattern.
bool IsFramePatternValid(const std::wstring& pattern);
// The pattern, or the default one when it is refused.
std::wstring CheckedFramePattern(const std::wstring& pattern);
