#pragma once
// The energy-equivalent-speed catalogues the forward impact window opens for
// a vehicle: an outside catalogue program when the settings ask for one, else
// the program's own catalogue window, reached through a link its owner
// installs (without one there is no catalogue window).
#include <functional>
#include <string>
#include <vector>

class EESCatalogueLink {
public:
    virtual ~EESCatalogueLink() = default;
    // The catalogue frame is open.
    virtual bool FrameExists() { return false; }
    virtual void ShowFrame() {}
    // Selects the manufacturer (at most three characters) on the frame's
    // selection page, with the EES [km/h]; nothing without that page.
    virtual void SelectManufacturerEES(const std::wstring& maker, double eesKmh) { (void)maker, (void)eesKmh; }
};
EESCatalogueLink& EESCatalogue();
// Not owned; null removes it.
void SetEESCatalogueLink(EESCatalogueLink* link);

// The catalogue program's command line: the format split into words at
// blanks, each word filled in the C locale, the name in the word with the %s
// and the EES [km/h] in the word with the number conversion. False, and no
// words, when the format has other conversions than at most one %s followed
// by at most one number conversion (flags, width, precision, "l") and "%%".
bool BuildCatalogueCommandLine(const std::wstring& format, const std::wstring& name, double eesKmh,
                               std::vector<std::wstring>& words);

// The catalogue for a vehicle of that name with that EES [m/s]. The outside
// program starts through the process service without being waited for; a
// format that fails the check starts nothing and is reported. The own
// catalogue is shown, or opened by command 7046 to the main frame through
// sendToMainFrame.
void OpenEESCatalogue(const std::wstring& carName, double eesMps, const std::function<void(int id)>& sendToMainFrame);

enum : int { kCmdOpenEESCatalogue = 7046 };
enum : unsigned { kStrBadCatalogueCommand = 6102 };
