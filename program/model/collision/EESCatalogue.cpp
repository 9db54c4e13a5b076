/*
 * Opens an energy-equivalent-speed catalogue for a vehicle, either as an outside program or
 * through the installed link to the catalogue window; a profile setting chooses. For the outside
 * program, BuildCatalogueCommandLine splits the format from the profile into words, has ParseWord
 * check each conversion and only then fills in the name and the speed. Speeds arrive in m/s and
 * are passed on in km/h.
 */
#include "program/model/collision/EESCatalogue.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "program/core/AppHelpers.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

// Used while no link is installed: its methods do nothing, so callers need no null check.
EESCatalogueLink g_noCatalogue;
EESCatalogueLink* g_catalogue = nullptr;

// The brackets are ordinary text and stay in the arguments. The five words for the name ABC and 45
// km/h are parameter.exe, [[-h, ABC], [-e and 45.0]].
const wchar_t* const kDefaultCommandLine = L"parameter.exe [[-h %s] [-e %.1lf]]";

// One conversion of a format word, as it was written.
struct Conversion {
    size_t begin = 0, end = 0; // [begin, end) in the word
    wchar_t kind = 0;          // 's' or one of "fFeEgG"
    std::string spec;          // flags, width and precision, without the length letter
};

// The conversions of a word; false on any conversion we do not fill.
bool ParseWord(const std::wstring& word, std::vector<Conversion>& out)
{
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != L'%') continue;
        if (i + 1 < word.size() && word[i + 1] == L'%') {
            // Skips the second percent sign, so that it does not start a conversion of its own.
            ++i;
            continue;
        }
        Conversion c;
        c.begin = i;
        c.spec = "%";
        size_t j = i + 1;
        while (j < word.size() && std::wcschr(L"-+ #0", word[j]) && word[j]) c.spec += static_cast<char>(word[j++]);
        // At most three digits are taken for the width and for the precision; a fourth one is then
        // read as the conversion letter and fails the check.
        for (int n = 0; n < 3 && j < word.size() && std::iswdigit(word[j]); ++n) c.spec += static_cast<char>(word[j++]);
        if (j < word.size() && word[j] == L'.') {
            c.spec += '.';
            ++j;
            for (int n = 0; n < 3 && j < word.size() && std::iswdigit(word[j]); ++n)
                c.spec += static_cast<char>(word[j++]);
        }
        // The "l" is accepted before a number conversion only and is left out of spec: %-8.3lf is
        // kept as %-8.3 with the kind f.
        const bool longArg = j < word.size() && word[j] == L'l';
        if (longArg) ++j;
        if (j >= word.size()) return false;
        const wchar_t kind = word[j];
        if (kind == L's' && !longArg)
            c.kind = L's';
        else if (kind && std::wcschr(L"fFeEgG", kind))
            c.kind = kind;
        else
            return false;
        c.end = j + 1;
        out.push_back(c);
        i = j;
    }
    return true;
}

std::wstring Widen(const std::string& s)
{
    // Widens byte by byte, which suits the plain ASCII digits and signs passed in here.
    return std::wstring(s.begin(), s.end());
}

} // namespace

EESCatalogueLink& EESCatalogue()
{
    return g_catalogue ? *g_catalogue : g_noCatalogue;
}

void SetEESCatalogueLink(EESCatalogueLink* link)
{
    g_catalogue = link;
}

bool BuildCatalogueCommandLine(const std::wstring& format, const std::wstring& name, double eesKmh,
                               std::vector<std::wstring>& words)
{
    // Cleared at once, while the results gather in a separate list, so a false return leaves no
    // words behind.
    words.clear();
    std::vector<std::wstring> parts;
    for (size_t i = 0; i < format.size();) {
        while (i < format.size() && (format[i] == L' ' || format[i] == L'\t')) ++i;
        size_t j = i;
        while (j < format.size() && format[j] != L' ' && format[j] != L'\t') ++j;
        if (j > i) parts.push_back(format.substr(i, j - i));
        i = j;
    }
    // These flags span the whole format, not one word, so a second %s is refused even in another
    // word.
    bool haveName = false, haveNumber = false;
    std::vector<std::wstring> filled;
    for (const std::wstring& part : parts) {
        std::vector<Conversion> conversions;
        if (!ParseWord(part, conversions)) return false;
        std::wstring word;
        size_t at = 0;
        // Copies the plain text from at up to end and turns each "%%" into one percent sign.
        auto literal = [&](size_t end) {
            for (; at < end; ++at) {
                word += part[at];
                if (part[at] == L'%') ++at; // "%%"
            }
        };
        for (const Conversion& c : conversions) {
            // The name first, then the number, each at most once.
            if (c.kind == L's') {
                // A name after the number is refused as well as a second name.
                if (haveName || haveNumber) return false;
                haveName = true;
            } else {
                if (haveNumber) return false;
                haveNumber = true;
            }
            literal(c.begin);
            if (c.kind == L's') {
                // Precision cuts and width pads, as printf would, but in wide characters.
                std::wstring text = name;
                const size_t dot = c.spec.find('.');
                // As in printf, %.2s cuts ABC to AB, and a point without digits leaves no text.
                if (dot != std::string::npos)
                    text = text.substr(0, std::wcstoul(Widen(c.spec.substr(dot + 1)).c_str(), nullptr, 10));
                // Steps over the percent sign and the flags to the first width digit. In %-8.3 the
                // width starts at position 2 and ends before the point at 3, which gives 8.
                size_t digits = 1;
                while (digits < c.spec.size() && std::strchr("-+ #0", c.spec[digits])) ++digits;
                const size_t width = std::wcstoul(
                    Widen(c.spec.substr(digits, dot == std::string::npos ? std::string::npos : dot - digits)).c_str(),
                    nullptr, 10);
                const bool left = c.spec.find('-') != std::string::npos && c.spec.find('-') < digits;
                if (text.size() < width)
                    text = left ? text + std::wstring(width - text.size(), L' ')
                                : std::wstring(width - text.size(), L' ') + text;
                word += text;
            } else {
                word += Widen(KZVLib::FormatC((c.spec + static_cast<char>(c.kind)).c_str(), eesKmh));
            }
            // Continues behind the conversion letter, so the conversion itself is not copied as
            // text.
            at = c.end;
        }
        literal(part.size());
        filled.push_back(word);
    }
    // A format of nothing but blanks fails here; OpenEESCatalogue relies on a first word as the
    // program's name.
    if (filled.empty()) return false;
    words = std::move(filled);
    return true;
}

void OpenEESCatalogue(const std::wstring& carName, double eesMps, const std::function<void(int id)>& sendToMainFrame)
{
    const double eesKmh = eesMps * Tensa::kMsToKmh;
    const fw::Profile& profile = fw::AppProfile();
    // With this setting on, the catalogue window is not used, not even when the command line fails
    // the check.
    if (profile.GetInt(L"PARAMETERS", L"USEMIRVANT", 0)) {
        const std::wstring format = profile.GetString(L"MIRVANT", L"CMDLINE", kDefaultCommandLine);
        std::vector<std::wstring> words;
        if (!BuildCatalogueCommandLine(format, carName.substr(0, 3), eesKmh, words)) {
            fw::ShowMessage(LoadAppString(kStrBadCatalogueCommand) + L"\n" + format,
                            fw::MB_OK | fw::MB_ICONEXCLAMATION);
            return;
        }
        // Not waited for and not checked: the catalogue program reports its own errors.
        const std::vector<std::wstring> arguments(words.begin() + 1, words.end());
        (void)fw::StartProgram(fw::ToUtf8(words.front()), arguments);
        return;
    }
    EESCatalogueLink& catalogue = EESCatalogue();
    if (catalogue.FrameExists())
        catalogue.ShowFrame();
    else if (sendToMainFrame)
        sendToMainFrame(kCmdOpenEESCatalogue);
    // Asked a second time, since the command may not have opened a frame, or there was no
    // sendToMainFrame to send it.
    if (!catalogue.FrameExists()) return;
    // Names shorter than three characters leave a separator at the end of the cut: AB-12 becomes
    // "AB-" and then "AB". The outside program above gets the three characters untrimmed.
    std::wstring maker = carName.substr(0, 3);
    while (!maker.empty() && (maker.back() == L'-' || maker.back() == L' ')) maker.pop_back();
    catalogue.SelectManufacturerEES(maker, eesKmh);
}
