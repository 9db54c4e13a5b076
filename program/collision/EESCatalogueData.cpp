/*
 * Builds the text parts of a catalogue query from the user's choices and takes apart two stored
 * settings. The filter grows clause by clause through Join, and a choice that limits nothing adds
 * no clause. Only numbers and fixed literals enter the filter text.
 */
#include "program/collision/EESCatalogueData.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace {

// Puts AND only between two clauses, so the filter never starts or ends with one.
void Join(std::wstring& filter, const std::wstring& part)
{
    if (part.empty()) return;
    if (!filter.empty()) filter += L" AND ";
    filter += part;
}

// The range's bounds as whole km/h, cut towards zero; false when the text
// does not read as two numbers around a separator.
bool ReadRange(const std::wstring& text, double vel2Mps, int& low, int& high)
{
    std::wistringstream in(text);
    in.imbue(std::locale::classic());
    double a = 0, b = 0;
    std::wstring separator;
    // The separator is read up to the next white space, so "10 - 15" reads but "10-15" does not.
    // With a factor of 1 the bounds become 36 and 54 km/h.
    if (!(in >> a >> separator >> b)) return false;
    const double lowKmh = a * vel2Mps * 3.6, highKmh = b * vel2Mps * 3.6;
    // Written as a negated comparison so that NaN is refused too; the limit keeps the casts below
    // within the range of int.
    if (!(std::fabs(lowKmh) < 2e9 && std::fabs(highKmh) < 2e9)) return false;
    low = static_cast<int>(lowKmh);
    high = static_cast<int>(highKmh);
    return true;
}

} // namespace

std::wstring BuildEESFilter(bool manufacturerChosen, const std::wstring& eesRange, int direction,
                            const EESSourceSettings& sources, double vel2Mps)
{
    std::wstring filter;
    if (manufacturerChosen) filter = L"([MANUFACTURER] = ?)";
    int low = 0, high = 0;
    if (eesRange != L"*" && ReadRange(eesRange, vel2Mps, low, high))
        Join(filter, L"(([EES] >= " + std::to_wstring(low) + L") AND ([EES] <= " + std::to_wstring(high) + L"))");
    if (direction >= 1 && direction <= 3) Join(filter, L"([PDOF] = " + std::to_wstring(direction) + L")");
    if (sources.useAZT == 0) Join(filter, L"([SOURCE] <> 'AZT')");
    if (sources.useVarnok1999 == 0) Join(filter, L"([SOURCE] <> 'Varnok 1999')");
    if (sources.useVarnok2002 == 0) Join(filter, L"([SOURCE] <> 'Varnok 2002')");
    if (sources.useVarnok2005 == 0) Join(filter, L"([SOURCE] <> 'Varnok 2005')");
    return filter;
}

std::wstring EESDatabaseName(std::wstring stored)
{
    // The search resumes just behind the three characters of the new ".db". Only lower-case ".mdb"
    // is matched.
    for (size_t at = stored.find(L".mdb"); at != std::wstring::npos; at = stored.find(L".mdb", at + 3))
        stored.replace(at, 4, L".db");
    return stored;
}

std::wstring EESPictureDirEntry(const std::wstring& dirs, int k)
{
    size_t start = 0;
    // Skips k separators. For "a;b;c" and k = 1, start becomes 2 and the entry is "b"; k = 3 runs
    // out of separators and gives an empty text.
    for (int i = 0; i < k; ++i) {
        const size_t semi = dirs.find(L';', start);
        if (semi == std::wstring::npos) return {};
        start = semi + 1;
    }
    const size_t end = dirs.find(L';', start);
    return dirs.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}
