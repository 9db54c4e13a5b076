/*
 * Turns the yearly specification texts into dBASE tables, one per year that has a text. For each
 * such year the import finds the text and the template, reads the text line by line, cuts every
 * line into named values at fixed places around its tags and hands these to the DBF writer. The
 * writer fills a staging file in the target folder. A last pass over the staging files either
 * renames them all to their final names or, after a cancel, deletes them.
 */
#include "program/model/vehicledata/VehicleSpecsImport.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/StoredPath.h"
#include "program/core/MessageBoxes.h"
#include "program/model/vehicledata/DbfWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// SpecsLineValues spells the same 18 names in another order, so a name changed here has to change
// there too.
const char* const kSpecsColumns[18] = {"MAKE", "MODEL", "MYR", "OL", "OW", "OH", "WB",  "CW",  "A1",
                                       "B1",   "C1",    "D1",  "E1", "F1", "G1", "TWF", "TWR", "WDIST"};

namespace {

// A line is read as up to this many characters.
constexpr size_t kLineLimit = 256;

// A slice as the texts were cut: a start or length below 0 counts as 0, and
// the slice stops at the end of the line.
std::string Mid(std::string_view line, long start, long length)
{
    if (start < 0) start = 0;
    if (length < 0) length = 0;
    // substr throws when the start lies past the end, so a short line has to leave here with an
    // empty value.
    if (static_cast<size_t>(start) >= line.size()) return {};
    return std::string(line.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

// The place is signed, with -1 for a missing tag, so that offsets and differences can go below 0
// for Mid to catch. Without "</MA>" the MAKE length is min(-1 - 7, 20) = -8, which Mid takes as 0.
long Find(std::string_view line, std::string_view tag)
{
    const size_t at = line.find(tag);
    return at == std::string_view::npos ? -1 : static_cast<long>(at);
}

// A text of nothing but blanks gives an empty one, which ReadSpecsText then skips.
std::string TrimBlanks(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A folder that bears the name counts as missing; the error code keeps the check from throwing.
std::optional<fs::path> FindFile(const fs::path& folder, const std::wstring& name)
{
    auto found = fw::ResolveInFolder(folder, name);
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    return found;
}

std::vector<DbfRecordValues> ReadSpecsText(const fs::path& file)
{
    std::vector<DbfRecordValues> records;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so the CR of a CRLF line end is still there and has to go before
        // the trimming, which knows only blanks and tabs.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The cut comes before the trimming, so leading blanks count towards the limit.
        if (line.size() > kLineLimit) line.resize(kLineLimit);
        line = TrimBlanks(line);
        if (line.empty()) continue;
        records.push_back(SpecsLineValues(line));
    }
    return records;
}

} // namespace

std::vector<std::pair<std::string, std::string>> SpecsLineValues(std::string_view line)
{
    const long ma = Find(line, "</MA>");
    const long mo = Find(line, "</MO>");
    const long da = Find(line, "<DA>");
    std::vector<std::pair<std::string, std::string>> values;
    // MAKE runs from character 7 up to "</MA>", MODEL from nine characters past the start of that
    // tag up to "</MO>". With the tags at 11 and 26, MAKE is 4 characters from 7 and MODEL 6
    // characters from 20.
    values.emplace_back("MAKE", Mid(line, 7, std::min(ma - 7, 20L)));
    values.emplace_back("MODEL", Mid(line, ma + 9, std::min(mo - (ma + 9), 45L)));
    struct Slice {
        const char* name;
        long offset;
        long length;
    };
    // Offsets count from the start of "<DA>", so the first slice begins right behind its four
    // characters. The slices lie end to end: with the tag at 30, WB is the three characters from
    // 64 and TWF follows at 67.
    static const Slice kSlices[] = {{"A1", 4, 3},   {"B1", 7, 3},  {"C1", 10, 3},    {"D1", 13, 3},
                                    {"E1", 16, 3},  {"F1", 19, 3}, {"G1", 22, 3},    {"OL", 25, 3},
                                    {"OW", 28, 3},  {"OH", 31, 3}, {"WB", 34, 3},    {"TWF", 37, 3},
                                    {"TWR", 40, 3}, {"CW", 43, 4}, {"WDIST", 47, 5}, {"MYR", 52, 2}};
    for (const Slice& s : kSlices) values.emplace_back(s.name, Mid(line, da + s.offset, s.length));
    return values;
}

int ImportVehicleSpecsText(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                           const SpecsImportProgress& progress, const std::wstring& templateFolder)
{
    const fs::path source = fw::ToLocalPath(sourceFolder);
    const fs::path target = fw::ToLocalPath(targetFolder);
    const fs::path programFolder =
        fw::ToLocalPath(templateFolder.empty() ? KZVLib::CKZVWinApp::GetModulePath() : templateFolder);
    const std::vector<std::string> required(std::begin(kSpecsColumns), std::end(kSpecsColumns));
    // Each table is made under a staging name and put in place at the end, so
    // that a cancelled import changes nothing; after a fault the tables made
    // before it take their places.
    std::vector<std::pair<fs::path, fs::path>> made;
    bool cancelled = false;
    for (int year = kSpecsFirstYear; year <= kSpecsLastYear; ++year) {
        wchar_t name[32];
        std::swprintf(name, 32, L"SP%d.txt", year);
        const auto text = FindFile(source, name);
        // Years without a text are passed over before the progress call, and the template is
        // looked for only once a text is found.
        if (!text) continue;
        if (progress && !progress(year)) {
            cancelled = true;
            break;
        }
        const auto templ = FindFile(programFolder, L"SPECS_TEMPLATE.DBF");
        char out[32];
        std::snprintf(out, sizeof out, "SPE%04d.dbf", year);
        // The staging file lies in the target folder itself, so the later rename stays within one
        // folder.
        const fs::path staged = target / (std::string(out) + ".part~");
        std::string error = "the template SPECS_TEMPLATE.DBF is missing";
        // The text set above stands when no template was found, as the writer is then not called.
        if (!templ || !WriteDbfFromTemplate(*templ, staged, ReadSpecsText(*text), required, &error)) {
            std::error_code ignored;
            fs::remove(staged, ignored);
            ErrorBoxText(kStrSpecsImportFailed, fw::FromUtf8(error));
            break;
        }
        made.emplace_back(staged, target / out);
    }
    for (const auto& [staged, table] : made) {
        std::error_code ec;
        // The rename replaces an older table of that year. If it fails, the staging file is
        // deleted below and the loop goes on with the next table.
        if (!cancelled) fs::rename(staged, table, ec);
        if (cancelled || ec) fs::remove(staged, ec);
    }
    return 1;
}
