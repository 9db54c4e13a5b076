#pragma once
// The modal sheets and dialogs, the table windows and the news dialog that
// the plan view's model commands open. Each belongs to another part of the
// program, which installs its hook; without one the dialog counts as
// cancelled and nothing opens. Tests script them.
#include <cstdint>
#include <functional>
#include <string>

class CTireContactImage;
namespace Zeichna {
class CDxfDraw;
}

// The news feed to show: an https address, or empty with the reason why
// there is none (the dialog then shows its error page and fetches nothing).
struct NewsFeed {
    std::wstring address;
    std::wstring error;
};

struct ModelCommandHooks {
    std::function<void()> driveTrainSheet;                      // 122
    std::function<void()> vehicleSheet;                         // 7009
    std::function<void()> occupantCouplingSheet;                // 7017
    std::function<void()> multibodySheet;                       // 7031
    std::function<void(CTireContactImage& params)> tireContact; // 7044
    // A new table window over the view that owns itself: mode 0 (7111) or 1 (7112).
    std::function<void(int32_t mode)> openTableWindow;
    std::function<void(const NewsFeed& feed)> newsDialog; // 7084
};

ModelCommandHooks& TheModelCommandHooks();

// The news feed's path for a language library ("eng64.dll"): the German
// feed for the libraries of the German-reading markets, any case.
std::wstring NewsFeedPath(const std::wstring& languageLibrary);
// The feed from the host setting (PROGRAMS/NEWSHOST): only "https://" and a
// plain host (and port) count; anything else gives no address.
NewsFeed NewsFeedFor(const std::wstring& host, const std::wstring& languageLibrary);

// What the print-frame and comment window starts from; the window copies
// the drawing when it is created.
struct PrintCommentSetup {
    const Zeichna::CDxfDraw* frame = nullptr;
    std::wstring frameFile; // PARAMETERS/PRINTFRAME, empty by default
};
PrintCommentSetup CurrentPrintCommentSetup();
