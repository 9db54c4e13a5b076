/*
 * Tests picture sizes against fixed limits and the stored data, and keeps a chain of report scopes
 * whose outermost member holds the shown flag. Scopes must end in reverse order of creation.
 */
#include "rastex/PictureGuard.h"

#include "rastex/DibAccess.h"

namespace rastex {

namespace {

OneReportPerFile* g_report = nullptr;

} // namespace

bool PictureWithinLimits(uint64_t width, uint64_t height, unsigned bits)
{
    // Bounding each side first keeps width * height within 64 bits: at most 900 million squared,
    // about 8.1 x 10^17.
    if (width == 0 || height == 0 || width > kMaxPicturePixels || height > kMaxPicturePixels) return false;
    if (width * height > kMaxPicturePixels) return false;
    return Stride(width, bits) * height <= kMaxPictureBytes;
}

bool DataCanGive(uint64_t decoded, uint64_t stored, uint64_t ratio)
{
    // Divided, not multiplied, so that no claim overflows.
    return decoded / ratio + (decoded % ratio != 0 ? 1 : 0) <= stored;
}

OneReportPerFile::OneReportPerFile() : m_previous(g_report)
{
    g_report = this;
}

OneReportPerFile::~OneReportPerFile()
{
    g_report = m_previous;
}

bool OneReportPerFile::FirstTime()
{
    OneReportPerFile* file = g_report;
    if (!file) return true;
    while (file->m_previous) file = file->m_previous;
    if (file->m_shown) return false;
    file->m_shown = true;
    return true;
}

} // namespace rastex
