#pragma once
// Text conversions between the wide strings used inside and the 8-bit and
// UTF-8 forms found in files. Windows-1252 is converted with our own table,
// byte for byte as Windows does it; other code pages go through iconv.
#include <string>
#include <string_view>

namespace fw {

constexpr unsigned kCodePage1252 = 1252;
constexpr unsigned kCodePage1250 = 1250;
constexpr unsigned kCodePage437 = 437;
constexpr unsigned kCodePageUtf8 = 65001;

std::wstring DecodeCodePage(std::string_view bytes, unsigned codePage = kCodePage1252);
// Characters the code page cannot hold become the fallback byte.
std::string EncodeCodePage(std::wstring_view text, unsigned codePage = kCodePage1252, char fallback = '?');

std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);

// The "8-bit code page of the system": 1252 unless a language switch set
// another (1250 for the Czech and Slovak language files).
unsigned GetAnsiCodePage();
void SetAnsiCodePage(unsigned codePage);

} // namespace fw
