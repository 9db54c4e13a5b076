#pragma once
// The application's help: the manual is a folder of HTML pages beside the
// program, opened in the user's browser; a context number maps to a page of
// its own.
#include <cstdint>
#include <filesystem>
#include <functional>

namespace KZVLib {

enum : uint32_t { HELP_CONTEXT = 0x1, HELP_CONTEXTPOPUP = 0x8 };

// The program may install its own help; null restores the manual.
using HelpHandler = std::function<void(uint32_t data, uint32_t command)>;
void SetAppHelpHandler(HelpHandler handler);

// The application's help for a context number in a command's mode.
void AppWinHelp(uint32_t data, uint32_t command);

// context/<n>.html of the manual folder, else the page context.map of the
// folder names for the number, else its index.html; empty when there is no
// manual. The manual lives in help/ beside the program.
std::filesystem::path HelpPageFor(const std::filesystem::path& manual, uint32_t context);
std::filesystem::path HelpPageFor(uint32_t context);

} // namespace KZVLib
