#include "kzvlib/KZVHelp.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Process.h"

#include <string>

namespace KZVLib {

namespace {

HelpHandler& Handler()
{
    static HelpHandler handler;
    return handler;
}

} // namespace

void SetAppHelpHandler(HelpHandler handler) { Handler() = std::move(handler); }

std::filesystem::path HelpPageFor(uint32_t context)
{
    return HelpPageFor(std::filesystem::path(CKZVWinApp::GetModulePath()) / "help", context);
}

std::filesystem::path HelpPageFor(const std::filesystem::path& manual, uint32_t context)
{
    std::error_code ec;
    const std::filesystem::path page = manual / "context" / (std::to_string(context) + ".html");
    if (std::filesystem::is_regular_file(page, ec)) return page;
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
