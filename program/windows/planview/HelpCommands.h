#pragma once
// The help, the manual, the image catalogue and the word processor's
// exchange file of the plan view. The help and the manual live in help/
// beside the program and open in the user's programs through xdg-open.
#include "program/windows/planview/ModelCommandHooks.h"

#include <functional>
#include <string>

// The help file of a language library ("jap64.dll" -> "ColvexJ.chm"), any case.
std::wstring HelpContentsFile(const std::wstring& languageLibrary);
// The manual of a language library ("ger64.dll" -> "Colvex100.pdf"), any case.
std::wstring ManualFile(const std::wstring& languageLibrary);
// Opens the contents page of a help file's manual folder; a missing manual
// is reported.
void ShowHelpContents(const std::wstring& helpFile);
// Opens help/<file> when it exists; false when there is none.
bool OpenManual(const std::wstring& file);

// The catalogue page from its setting (PROGRAMS/CATALOGURL): only an https
// address without spaces or control characters counts.
NewsFeed CatalogueFeedFor(const std::wstring& url);

// The exchange file's whole path: "00exch.txt" in the user's private state
// folder; empty when there is none.
std::wstring WordExchangeFilePath();
// The file's text: Windows-1252 with CRLF line ends.
std::string WordExchangeText();

struct HelpCommandHooks {
    // A new modeless catalogue window over the view; it owns itself.
    std::function<void(const NewsFeed& feed)> catalogueWindow; // 7218
};

HelpCommandHooks& TheHelpCommandHooks();
