/*
 * Prepares what an EES catalogue view needs: the filter text for its records and the picture and
 * document files that belong to a record. The filter is put together from the chosen manufacturer,
 * speed range, direction and sources. For the files, EESPhotoSet finds the folder and base name of
 * each photo, and the thumbnail, full photo and document functions derive their file names from
 * such an entry. The lookups ignore case and go through folder listings that are shared between
 * searches and guarded by a mutex.
 */
#include "program/model/collision/EESCatalogueData.h"

#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace {

// Puts AND between conditions only, so the filter never starts or ends with it.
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
    double a = 0, b = 0;
    if (!ReadEESRangeBounds(text, a, b)) return false;
    const double lowKmh = a * vel2Mps * Tensa::kMsToKmh, highKmh = b * vel2Mps * Tensa::kMsToKmh;
    // Written as a negated test so that a NaN fails too; the limit keeps the casts below within
    // the range of int.
    if (!(std::fabs(lowKmh) < 2e9 && std::fabs(highKmh) < 2e9)) return false;
    // A bound of 5.3 with a factor of 1 is 19.08 km/h and becomes 19.
    low = static_cast<int>(lowKmh);
    high = static_cast<int>(highKmh);
    return true;
}

} // namespace

bool ReadEESRangeBounds(const std::wstring& text, double& low, double& high)
{
    std::wistringstream in(text);
    // The classic locale reads a decimal point whatever the user's regional settings are.
    in.imbue(std::locale::classic());
    std::wstring separator;
    // The separator is read as a word and needs blanks around it: "10 - 20" gives 10 and 20, while
    // "10-20" fails because "-20" is taken as the separator.
    return static_cast<bool>(in >> low >> separator >> high);
}

std::wstring BuildEESFilter(bool manufacturerChosen, const std::wstring& eesRange, int direction,
                            const EESSourceSettings& sources, double vel2Mps)
{
    std::wstring filter;
    // The name is not part of the text; whoever runs the query has to bind it to the question
    // mark.
    if (manufacturerChosen) filter = L"([MANUFACTURER] = ?)";
    int low = 0, high = 0;
    // A range that cannot be read acts like "*" and adds no condition. "10 - 20" with a factor of
    // 1 asks for an EES from 36 to 72.
    if (eesRange != L"*" && ReadRange(eesRange, vel2Mps, low, high))
        Join(filter, L"(([EES] >= " + std::to_wstring(low) + L") AND ([EES] <= " + std::to_wstring(high) + L"))");
    if (direction >= 1 && direction <= 3) Join(filter, L"([PDOF] = " + std::to_wstring(direction) + L")");
    // A source is excluded only by the value 0. With all sources on and nothing chosen, the filter
    // stays empty.
    if (sources.useAZT == 0) Join(filter, L"([SOURCE] <> 'AZT')");
    if (sources.useVarnok1999 == 0) Join(filter, L"([SOURCE] <> 'Varnok 1999')");
    if (sources.useVarnok2002 == 0) Join(filter, L"([SOURCE] <> 'Varnok 2002')");
    if (sources.useVarnok2005 == 0) Join(filter, L"([SOURCE] <> 'Varnok 2005')");
    return filter;
}

EESSourceSettings EESSourceSettings::Read()
{
    const fw::Profile& profile = fw::AppProfile();
    // Without stored settings only the AZT records pass the filter, as the other three sources
    // default to 0.
    EESSourceSettings s;
    s.useAZT = profile.GetInt(L"EESCAT", L"USEAZT", 1);
    s.useVarnok1999 = profile.GetInt(L"EESCAT", L"USEVARNOK1999", 0);
    s.useVarnok2002 = profile.GetInt(L"EESCAT", L"USEVARNOK2002", 0);
    s.useVarnok2005 = profile.GetInt(L"EESCAT", L"USEVARNOK2005", 0);
    return s;
}

std::wstring EESPictureDirs()
{
    // The old default names no folder here: a new user picks one in the settings.
    return fw::AppProfile().GetString(L"EESCAT", L"PICTUREDIR", L"G:\\EESCat\\EES_PIC\\");
}

// Gives entry k, counted from 0, of a list separated by semicolons: in "A;B;C" entry 1 is B and
// entry 3 is empty. An empty entry inside the list looks the same as its end, so the loops below
// stop there.
std::wstring EESPictureDirEntry(const std::wstring& dirs, int k)
{
    size_t start = 0;
    for (int i = 0; i < k; ++i) {
        const size_t semi = dirs.find(L';', start);
        if (semi == std::wstring::npos) return {};
        start = semi + 1;
    }
    const size_t end = dirs.find(L';', start);
    return dirs.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

#include "platform/fw/StoredPath.h"

#include <cwctype>
#include <fstream>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

bool OpensForReading(const std::filesystem::path& file)
{
    std::error_code ec;
    // Folders must be ruled out first, because opening one as a stream can succeed on some
    // platforms.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    return static_cast<bool>(in);
}

std::wstring Lower(std::wstring text)
{
    // Listing keys and the names looked up must both pass through here, or they would not match.
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// A folder's names by their lower-case form. The first in name order wins
// where several names differ only in case.
struct FolderListing {
    std::unordered_map<std::wstring, std::filesystem::path> names;
    std::filesystem::file_time_type modified;
    // Listed well after its last change: a change in the same clock tick as
    // the listing could otherwise go unnoticed.
    bool settled = false;
};

// One listing per picture folder for all entries: an entry tests up to
// seventy-eight names and a folder may hold thousands of files. A listing is
// made again when the folder's modification time moves. Null when the folder
// cannot be listed.
std::shared_ptr<const FolderListing> ListFolder(const std::filesystem::path& dir)
{
    static std::mutex guard;
    static std::map<std::filesystem::path, std::shared_ptr<const FolderListing>> listings;
    std::error_code ec;
    // Read before the folder is listed: a change made during the listing then gives a later time,
    // and the next call lists again.
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(dir, ec);
    if (ec) return nullptr;
    {
        // The lock covers the lookup and the store but not the listing itself, so a slow folder
        // does not hold up other threads. Two threads may list the same folder at once; the later
        // result replaces the earlier one, which lives on while a search holds it.
        const std::lock_guard<std::mutex> lock(guard);
        const auto known = listings.find(dir);
        if (known != listings.end() && known->second->settled && known->second->modified == modified)
            return known->second;
    }
    auto listing = std::make_shared<FolderListing>();
    listing->modified = modified;
    // A folder changed 50 ms ago is listed and used, but the next call to ListFolder lists it
    // again instead of reusing the result.
    listing->settled = std::filesystem::file_time_type::clock::now() - modified > std::chrono::milliseconds(100);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        const auto [at, added] = listing->names.emplace(Lower(path.filename().wstring()), path);
        // The order of a directory walk is not fixed; keeping the smallest name makes the choice
        // repeatable, so A.jpg wins over a.jpg.
        if (!added && path.filename() < at->second.filename()) at->second = path;
    }
    // An error in mid-walk discards the partial listing, since files missing from it would count
    // as absent.
    if (ec) return nullptr;
    const std::lock_guard<std::mutex> lock(guard);
    listings[dir] = listing;
    return listing;
}

// Finds files below a folder without regard to case for the length of one search. Each folder is
// looked up once, so a search with many names sees one state of the folder.
class FolderIndex {
public:
    std::optional<std::filesystem::path> Find(const std::filesystem::path& folder, const std::wstring& name)
    {
        const fw::StoredPathParts parts = fw::SplitStoredPath(name);
        // The name must be relative, without a root and not empty; ".." is refused below as well,
        // so that the lookup only goes downwards from the given folder.
        if (parts.absolute || !parts.root.empty() || parts.components.empty()) return std::nullopt;
        std::wstring parentText;
        for (size_t i = 0; i + 1 < parts.components.size(); ++i) {
            if (parts.components[i] == L"..") return std::nullopt;
            parentText += parts.components[i] + L"/";
        }
        const std::wstring& file = parts.components.back();
        if (file == L"..") return std::nullopt;
        std::optional<std::filesystem::path> parent =
            parentText.empty() ? std::optional<std::filesystem::path>(folder) : fw::ResolveInFolder(folder, parentText);
        if (!parent) return std::nullopt;
        const std::filesystem::path exact = *parent / file;
        const std::shared_ptr<const FolderListing> listing = Listing(*parent);
        // A folder that cannot be listed may still let its files be read.
        if (!listing) return OpensForReading(exact) ? std::optional(exact) : std::nullopt;
        const auto hit = listing->names.find(Lower(file));
        if (hit == listing->names.end()) return std::nullopt;
        // The listing keeps one file per lower-case name. If that is not the spelling asked for,
        // the exact file is preferred when it can be opened.
        if (hit->second.filename() != exact.filename() && OpensForReading(exact)) return exact;
        // The listing may be out of date or the name may be a folder, so the file is tried before
        // it is returned.
        if (!OpensForReading(hit->second)) return std::nullopt;
        return hit->second;
    }

private:
    const std::shared_ptr<const FolderListing>& Listing(const std::filesystem::path& dir)
    {
        const auto known = m_listings.find(dir);
        if (known != m_listings.end()) return known->second;
        // A failed listing is stored as null and not tried again in this search. The returned
        // reference stays valid, as std::map does not move its entries on insertion.
        return m_listings[dir] = ListFolder(dir);
    }

    // The listings this search has used, so that it asks for each folder once.
    std::map<std::filesystem::path, std::shared_ptr<const FolderListing>> m_listings;
};

// For single lookups: the index is new each time, but the listings shared by ListFolder still
// spare a new walk through the folder.
std::optional<std::filesystem::path> Existing(const std::filesystem::path& folder, const std::wstring& name)
{
    FolderIndex index;
    return index.Find(folder, name);
}

// The PICT with its folder part cut to eight characters, as older catalogues
// stored their folders; empty when there is nothing to cut.
std::wstring ShortFolderPict(const std::wstring& pict)
{
    const size_t sep = pict.find_last_of(L"\\/");
    if (sep == std::wstring::npos || sep <= 1) return {};
    // "LONGFOLDERNAME\12" becomes "LONGFOLD\12". The whole part before the last separator is cut,
    // including any nested folders.
    return pict.substr(0, std::min<size_t>(sep, 8)) + L"\\" + pict.substr(sep + 1);
}

} // namespace

bool IsVarnokSource(const std::wstring& source)
{
    return source == L"Varnok 1999" || source == L"Varnok 2002" || source == L"Varnok 2005";
}

std::vector<EESPhotoEntry> EESPhotoSet(const std::wstring& dirs, const std::wstring& pict, const std::wstring& source)
{
    const bool varnok = IsVarnokSource(source);
    // Varnok sources use the letters in pairs 13 apart, a with n up to m with z, so the loop needs
    // only the first half.
    const wchar_t last = varnok ? L'm' : L'z';
    std::vector<EESPhotoEntry> photos;
    FolderIndex index;
    // Hides the function of the same name, so that the whole photo set shares one index.
    const auto Existing = [&](const std::filesystem::path& folder, const std::wstring& name) {
        return index.Find(folder, name);
    };
    for (int k = 0;; ++k) {
        const std::wstring d = EESPictureDirEntry(dirs, k);
        if (d.empty()) break;
        const std::filesystem::path folder = fw::ToLocalPath(d);
        for (wchar_t letter = L'a'; letter <= last; ++letter) {
            const std::wstring paired(1, static_cast<wchar_t>(letter + 13));
            // The shortened folder is tried only when the full name finds nothing, and the break
            // below leaves at most one photo per letter.
            for (const std::wstring& p : {pict, ShortFolderPict(pict)}) {
                if (p.empty()) continue;
                const std::wstring base = p + letter;
                const bool plain = Existing(folder, base + L".jpg").has_value();
                const bool present =
                    plain || Existing(folder, base + L"k.jpg") || (varnok && Existing(folder, p + paired + L".jpg"));
                if (!present) continue;
                // Without a plain picture a Varnok entry is stored under its paired letter: if
                // only the p picture exists for c, the base ends in p.
                photos.push_back({folder, varnok && !plain ? p + paired : base});
                break;
            }
        }
        // The first folder with a photo ends the search; photos from several folders are not
        // mixed.
        if (!photos.empty()) break;
    }
    return photos;
}

std::optional<std::filesystem::path> EESThumbnail(const EESPhotoEntry& e, const std::wstring& source)
{
    if (e.base.empty()) return std::nullopt;
    if (IsVarnokSource(source)) {
        std::wstring name = e.base;
        // 110 is the code of the letter n. A base ending in c gives the thumbnail p.jpg, while one
        // that already ends in n to z stays as it is.
        if (name.back() < 110) name.back() = static_cast<wchar_t>(name.back() + 13);
        return Existing(e.folder, name + L".jpg");
    }
    return Existing(e.folder, e.base + L"k.jpg");
}

std::optional<std::filesystem::path> EESFullPhoto(const EESPhotoEntry& e)
{
    // The plain picture comes first; the one with the added k serves only when that is missing.
    if (std::optional<std::filesystem::path> photo = Existing(e.folder, e.base + L".jpg")) return photo;
    return Existing(e.folder, e.base + L"k.jpg");
}

std::optional<std::filesystem::path> EESDocument(const EESPhotoEntry& e)
{
    std::wstring name = e.base + L"k.jpg";
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    const size_t a = name.rfind(L"ak.jpg");
    // The first photo's letter is dropped too: "12a" leads to 12.pdf, but "12b" to 12b.pdf. The
    // length test makes sure that the match is at the very end.
    if (a != std::wstring::npos && a + 6 == name.size())
        name.replace(a, 6, L".pdf");
    else
        name.replace(name.size() - 5, 5, L".pdf");
    return Existing(e.folder, name);
}

std::optional<std::filesystem::path> EESFirstPhoto(const std::wstring& dirs, const std::wstring& pict)
{
    for (int k = 0;; ++k) {
        const std::wstring d = EESPictureDirEntry(dirs, k);
        if (d.empty()) return std::nullopt;
        const std::filesystem::path folder = fw::ToLocalPath(d);
        // All three names are tried in one folder before the next folder is considered.
        for (const wchar_t* suffix : {L"a.jpg", L"ak.jpg", L"n.jpg"})
            if (std::optional<std::filesystem::path> photo = Existing(folder, pict + suffix)) return photo;
    }
}
