#pragma once
// The plan view's print jobs: the print-mode commands choose what the next
// job prints, the toolkit's print or preview runs it page by page through the
// view's protocol, and the windows hidden for a preview come back at its end.
// Headless: the toolkit's side is a runner the window layer installs.
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CColvexView;

// Command ids of the framework's print and print preview.
constexpr int32_t kCmdFilePrint = 57607;
constexpr int32_t kCmdFilePrintPreview = 57609;
// The 3D window's own print command.
constexpr int32_t kCmd3DPrint = 500;
// Pages of the values text at most.
constexpr int32_t kMaxValuePages = 99;
constexpr uint32_t kStrClipboardUnavailable = 1124;

// Bits of CColvexView::m_nVisibleWindows.
enum : uint32_t {
    kVisibleValues = 1,
    kVisibleSideView = 2,
    kVisible3D = 4,
    kVisibleDiagrams = 8,
};

// What the framework's print protocol hands the view for a job and a page.
struct ViewPrintInfo {
    int32_t minPage = 1, maxPage = 0xFFFF;
    int32_t fromPage = 1, toPage = 0xFFFF; // the print dialog's range
    int32_t curPage = 1;
    bool continuePrinting = true;
    bool preview = false;
};

// The toolkit's side of printing. Without one installed nothing is posted
// and every job reports that it could not start.
class ViewPrintRunner {
public:
    virtual ~ViewPrintRunner() = default;
    // The command arrives at the view's OnCommand after the current event.
    virtual void PostToView(int32_t id) { (void)id; }
    // A print job over the view's protocol; false when none ran.
    virtual bool Print(CColvexView& view)
    {
        (void)view;
        return false;
    }
    // The preview; false when it could not start (the runner has said so).
    virtual bool Preview(CColvexView& view)
    {
        (void)view;
        return false;
    }
};
ViewPrintRunner& TheViewPrintRunner();
// Not owned; null puts the empty runner back.
void SetViewPrintRunner(ViewPrintRunner* runner);

// The 3D window prints itself when it is visible and has the focus.
class View3DPrintLink {
public:
    virtual ~View3DPrintLink() = default;
    virtual bool IsVisibleAndFocused() { return false; }
    virtual void PostCommand(int32_t id) { (void)id; }
};
View3DPrintLink& TheView3DPrintLink();
void SetView3DPrintLink(View3DPrintLink* link);

// The values window's text for the paginated print; empty until the window
// installs its own.
class ValuesTextLink {
public:
    virtual ~ValuesTextLink() = default;
    virtual std::wstring Text() { return {}; }
};
ValuesTextLink& TheValuesTextLink();
void SetValuesTextLink(ValuesTextLink* link);

// Lines per page of the values text on a page vertSizeMm high, from the view
// font's height (LOGFONT units) and a fixed count (0: none).
int32_t ValueLinesPerPage(int32_t fontHeight, int32_t vertSizeMm, int32_t fixedLines);
// The line height [mm] of a font height.
double ValueLineHeightMm(int32_t fontHeight);
// The lines of a text (CRLF, LF or CR ends); an empty text has none, a last
// line without an end counts.
std::vector<std::wstring> SplitValueLines(const std::wstring& text);

// The values text laid out page after page: each page takes the lines that
// fit in its text area, the next starts with the first line not yet laid
// out, at most kMaxValuePages pages.
struct ValuePage {
    size_t first = 0, count = 0; // lines of the text
};
std::vector<ValuePage> PaginateValueLines(size_t lineCount, int32_t linesThatFit);

// Where a clipboard picture of w x h pixels prints on a page: 80 % of the
// width from a 10 % margin, the height keeping the aspect in millimetres.
// Empty for a picture of width 0.
RECT ClipboardPictureRect(int32_t width, int32_t height, int32_t W, int32_t H, int32_t Wmm, int32_t Hmm);

// A packed bitmap's size in bytes from its header, or 0 when the header is
// damaged or claims more than the block holds.
size_t CheckedDibSize(const void* dib, size_t block);
