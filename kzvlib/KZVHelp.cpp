/*
 * Turns a help context number into a page of the manual folder and opens that page through
 * xdg-open. AppWinHelp first looks for an installed handler, which then takes the request alone;
 * otherwise HelpPageFor picks the page. The lookup goes from the page named after the number,
 * through the ranges of the map, to the index, and an empty path means there is nothing to open.
 * The handler is the only state kept between calls.
 */
#include "kzvlib/KZVHelp.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Process.h"

#include <charconv>
#include <fstream>
#include <string>

namespace KZVLib {

namespace {

HelpHandler& Handler()
{
    // Built on first use, so a handler can be installed even during static initialisation
    // elsewhere.
    static HelpHandler handler;
    return handler;
}

// The page of context.map for the context: "number page" or "first-last page"
// a line, '#' begins a comment. Only a plain file of the folder counts: the
// map names no other place.
std::filesystem::path MappedPage(const std::filesystem::path& manual, uint32_t context)
{
    std::ifstream map(manual / "context.map");
    for (std::string line; std::getline(map, line);) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const char* at = line.data();
        const char* end = line.data() + line.size();
        while (at < end && (*at == ' ' || *at == '\t')) ++at;
        uint32_t first = 0, last = 0;
        auto read = std::from_chars(at, end, first);
        if (read.ec != std::errc()) continue;
        last = first;
        if (read.ptr < end && *read.ptr == '-') {
            read = std::from_chars(read.ptr + 1, end, last);
            if (read.ec != std::errc() || last < first) continue;
        }
        if (context < first || context > last) continue;
        std::string name(read.ptr, end);
        const size_t from = name.find_first_not_of(" \t\r");
        // The name must be set off by a blank: "100-199 list.html" serves context 150, while
        // "12a.html" leaves from at 0 and is skipped.
        if (from == 0 || from == std::string::npos) continue;
        name = name.substr(from, name.find_last_not_of(" \t\r") + 1 - from);
        if (name.find_first_of("/\\ \t") != std::string::npos || name[0] == '.') continue;
        std::error_code ec;
        const std::filesystem::path page = manual / name;
        // A line whose page is missing does not end the search; a later line may still match.
        if (std::filesystem::is_regular_file(page, ec)) return page;
    }
    return {};
}

} // namespace

void SetAppHelpHandler(HelpHandler handler)
{
    Handler() = std::move(handler);
}

std::filesystem::path HelpPageFor(uint32_t context)
{
    return HelpPageFor(std::filesystem::path(CKZVWinApp::GetModulePath()) / "help", context);
}

std::filesystem::path HelpPageFor(const std::filesystem::path& manual, uint32_t context)
{
    std::error_code ec;
    const std::filesystem::path page = manual / "context" / (std::to_string(context) + ".html");
    if (std::filesystem::is_regular_file(page, ec)) return page;
    // Context 0 skips the map and goes straight on to the index.
    if (context != 0)
        if (std::filesystem::path mapped = MappedPage(manual, context); !mapped.empty()) return mapped;
    const std::filesystem::path index = manual / "index.html";
    if (std::filesystem::is_regular_file(index, ec)) return index;
    return {};
}

void AppWinHelp(uint32_t data, uint32_t command)
{
    if (Handler()) {
        Handler()(data, command);
        return;
    }
    const std::filesystem::path page = HelpPageFor(data);
    if (page.empty()) return;
    fw::StartProgram("xdg-open", {page.wstring()});
}

} // namespace KZVLib
