/*
 * Offers a small table of texts compiled into the program through the ResourceModule interface.
 * BuiltinStrings hands out one shared object, whose FindString searches the sorted table by
 * number.
 */
#include "kzvlib/ResourceModule.h"

#include <algorithm>
#include <iterator>

namespace KZVLib {

namespace {

struct Entry {
    uint32_t number;
    const wchar_t* text;
};

// Sorted by number. The same texts as in eng64.lng (a test compares them).
constexpr Entry kStrings[] = {
    {100, L"OLE initialization failed. Make sure that the OLE libraries are correct version"},
    {5203, L"m"},
    {5204, L"ft"},
    {5234, L"[\u00B0/s]"},
    {5236, L"\u00B0/s"},
    {33001, L"Unable to load the Language Resources.\nApplication will terminate"},
    {33002, L"Attempt to load library file %1 failed"},
    {33003, L"Failed to initialize DirectX."},
};

class Builtin : public ResourceModule {
public:
    // Binary search gives the first entry not below number, so equality is checked as well: 5205
    // lands on 5234 and fails. On a miss text is left alone.
    bool FindString(uint32_t number, std::wstring& text) const override
    {
        const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), number,
                                         [](const Entry& e, uint32_t n) { return e.number < n; });
        if (it == std::end(kStrings) || it->number != number) return false;
        text = it->text;
        return true;
    }
};

} // namespace

const ResourceModule& BuiltinStrings()
{
    // Made on the first call and kept, so callers may hold the reference.
    static const Builtin builtin;
    return builtin;
}

} // namespace KZVLib
