#include "program/model/vehicledata/TireSizeList.h"

#include "program/model/manoeuvres/VehicleChecks.h"
#include "program/model/vehicledata/VehicleDbRecords.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <memory>

namespace {
constexpr double kMaxRadius = 5.0; // [m], beyond any tyre
}

std::vector<TireSizeEntry> ReadTireSizes(const std::filesystem::path& file)
{
    std::vector<TireSizeEntry> sizes;
    const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!f) return sizes;
    std::wstring line;
    for (;;) {
        const int more = FReadLine(f.get(), line);
        // Lines may end in CR LF; the reader takes the LF alone.
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ' || line.back() == L'\t')) line.pop_back();
        // A size starts with a positive number and has a rim mark after it.
        const double lead = std::iswdigit(line.empty() ? 0 : line[0]) ? std::wcstod(line.c_str(), nullptr) : 0;
        if (lead > 0 && std::isfinite(lead) && line.find_first_of(L"RDBSx-", 1) != std::wstring::npos) {
            const double width = ParseTireWidth(line);
            const double radius = TireRadiusFromSize(line);
            // The formula gives every text a radius; a size without a width
            // or with no wheel's radius must not reach a wheel.
            if (std::isfinite(width) && width > 0 && std::isfinite(radius) && radius > 0 && radius < kMaxRadius) {
                wchar_t diameter[64];
                std::swprintf(diameter, 64, L" (%.lf mm)", 2000 * radius);
                sizes.push_back({line, radius, line + diameter});
            }
        }
        if (!more) break;
    }
    return sizes;
}

int NearestTireSize(const std::vector<TireSizeEntry>& sizes, double radius)
{
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const double d = std::abs(sizes[i].radius - radius);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}
