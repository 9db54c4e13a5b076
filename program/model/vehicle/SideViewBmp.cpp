#include "program/model/vehicle/SideViewBmp.h"

#include "zeichna/document/TextureEntry.h"

#include <cmath>
#include <cstdlib>
#include <exception>

namespace {

// One "%lf" in the C locale: leading blanks, then a number; end at the first
// character after it, null when there is none.
const char* ReadDouble(const char* p, double& value)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    value = strtod_l(p, &end, c);
    return end == p ? nullptr : end;
}

} // namespace

bool CSideViewBmp::Load(const std::wstring& path)
{
    Clear();
    m_strFileName = path;
    try {
        C2DBitmap::Load(path, true, false);
    } catch (const std::exception&) {
        // An unreadable picture leaves the vehicle drawn as before.
        ReleaseTexture();
    }
    if (!HasTexture()) m_strFileName = path;
    ReadNumbersFromName();
    return HasTexture();
}

void CSideViewBmp::Clear()
{
    C2DBitmap::Clear();
    m_strFileName.clear();
    m_dLength = m_dHeight = 0;
}

void CSideViewBmp::ReadNumbersFromName()
{
    const std::wstring& name = m_strFileName;
    size_t blank = std::wstring::npos;
    int found = 0;
    for (size_t i = name.size(); i-- > 0;)
        if (name[i] == L' ' && ++found == 2) {
            blank = i;
            break;
        }
    if (blank == std::wstring::npos) return;
    std::string text;
    text.reserve(name.size() - blank);
    for (size_t i = blank; i < name.size(); ++i) {
        const wchar_t ch = name[i] == L'_' ? L'.' : name[i];
        text += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    double length = 0, height = 0;
    const char* p = ReadDouble(text.c_str(), length);
    if (!p || !ReadDouble(p, height)) return;
    // A name may say anything: only a real size spans the picture.
    if (!std::isfinite(length) || !std::isfinite(height) || length <= 0 || height <= 0) return;
    m_dLength = length;
    m_dHeight = height;
}

int CSideViewBmp::PixelWidth() const
{
    Zeichna::CTextureEntry* t = GetTexture();
    return t ? t->GetDibWidth() : 0;
}

int CSideViewBmp::PixelHeight() const
{
    Zeichna::CTextureEntry* t = GetTexture();
    return t ? std::abs(t->GetDibHeight()) : 0;
}
