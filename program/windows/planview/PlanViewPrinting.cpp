// The print-mode commands, the view's side of the print protocol, the
// values-text pages and the clipboard picture print.
#include "program/windows/planview/PlanViewPrinting.h"

#include "platform/fw/BitmapInfo.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "program/app/ToolWindows.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/ColvexView.h"
#include "program/project/ImageFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// These pointers start at do-nothing objects and are never null, because the setters below put the
// same objects back when given null. Callers can therefore use the links unchecked. An installed
// object is not owned, so its owner has to take it out before destroying it.
ViewPrintRunner s_noRunner;
ViewPrintRunner* s_runner = &s_noRunner;
View3DPrintLink s_no3D;
View3DPrintLink* s_3D = &s_no3D;
ValuesTextLink s_noValues;
ValuesTextLink* s_values = &s_noValues;

// A typographic point is 25.4 / 72 = 0.3528 mm, rounded here.
constexpr double kPointMm = 0.353;
constexpr double kValueMarginTop = 20.0, kValueMarginBottom = 20.0; // [mm]
constexpr double kValueMarginLeft = 20.0;                           // [mm]

// A print-mode command: what it prints, on how many pages, and what it
// does before posting print or preview.
struct PrintModeCommand {
    int32_t id;
    int32_t mode;
    // -1 leaves the count open, and OnPrepareDC works it out from the text.
    int32_t pages; // 0: the print layout's tiles
    int32_t post;
    bool closeTools;
    // Remembers which windows were shown, so that OnEndPrinting can bring them back.
    bool saveVisible;
};

// PrintCommandRows turns each row into one view command. The preview rows close the tool windows
// first, the direct print rows leave them open.
const PrintModeCommand kPrintModeCommands[] = {
    {346, kPrintClipboard, 1, kCmdFilePrintPreview, true, false},
    {32779, kPrint3DView, 1, kCmdFilePrintPreview, true, true},
    {32781, kPrintDiagrams, 1, kCmdFilePrintPreview, true, true},
    {32783, kPrintReport, -1, kCmdFilePrintPreview, true, true},
    {7041, kPrintSideView, 1, kCmdFilePrintPreview, true, true},
    {32796, kPrintPlanView, 0, kCmdFilePrintPreview, true, false},
    {32797, kPrintPlanView, 0, kCmdFilePrint, false, false},
    {32778, kPrint3DView, 1, kCmdFilePrint, false, false},
    {32780, kPrintDiagrams, 1, kCmdFilePrint, false, false},
    {32782, kPrintReport, -1, kCmdFilePrint, false, false},
    {32785, kPrintRecorder, 1, kCmdFilePrintPreview, true, false},
    {32784, kPrintRecorder, 1, kCmdFilePrint, false, false},
    {7042, kPrintSideView, 1, kCmdFilePrint, false, false},
    {7216, kPrintAxleLoad, 1, kCmdFilePrintPreview, true, true},
    {7215, kPrintAxleLoad, 1, kCmdFilePrint, false, false},
};

// Cuts after the last slash of either kind. A path without one comes back whole, and one that ends
// in a slash gives an empty text.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ValueHeaderText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t date[32];
    std::wcsftime(date, 32, L"%d.%m.%Y", &local);
    return L"Colvex  " + std::wstring(date);
}

// Frees the GDI objects of a page on every way out.
class PageObjects {
public:
    explicit PageObjects(CDC& dc) : m_dc(dc) {}
    ~PageObjects()
    {
        // The stock objects go in first, because GDI must not delete a font or pen that is still
        // selected into a device context.
        m_dc.SelectStockObject(gdi::SYSTEM_FONT);
        m_dc.SelectStockObject(gdi::BLACK_PEN);
        for (gdi::HGDIOBJ o : m_objects)
            if (o) gdi::DeleteObject(o);
    }
    PageObjects(const PageObjects&) = delete;
    PageObjects& operator=(const PageObjects&) = delete;
    // Takes ownership. Null may be passed, since the destructor skips it.
    void Keep(gdi::HGDIOBJ o) { m_objects.push_back(o); }

private:
    CDC& m_dc;
    std::vector<gdi::HGDIOBJ> m_objects;
};

} // namespace

ViewPrintRunner& TheViewPrintRunner()
{
    return *s_runner;
}
void SetViewPrintRunner(ViewPrintRunner* runner)
{
    s_runner = runner ? runner : &s_noRunner;
}
View3DPrintLink& TheView3DPrintLink()
{
    return *s_3D;
}
void SetView3DPrintLink(View3DPrintLink* link)
{
    s_3D = link ? link : &s_no3D;
}
ValuesTextLink& TheValuesTextLink()
{
    return *s_values;
}
void SetValuesTextLink(ValuesTextLink* link)
{
    s_values = link ? link : &s_noValues;
}

// The sign is dropped, as a LOGFONT height is negative when it means the character height: -10
// gives 3.53 mm.
double ValueLineHeightMm(int32_t fontHeight)
{
    return std::abs(fontHeight * kPointMm);
}

// A height of -10 on a 297 mm page gives 297 / 3.53 = 84 lines, less 4 makes 80. The lines held
// back leave room for the footer, which PrintValuePage draws 2 and 3 lines below this count.
int32_t ValueLinesPerPage(int32_t fontHeight, int32_t vertSizeMm, int32_t fixedLines)
{
    const double lineHeight = ValueLineHeightMm(fontHeight);
    int32_t lines;
    // This branch also keeps a font height of 0 away from the division below.
    if (lineHeight <= 1.0) {
        lines = 45;
    } else {
        const int32_t n = static_cast<int32_t>(vertSizeMm / lineHeight);
        lines = n < 6 ? 1 : n - 4;
    }
    // A fixed count replaces the computed one entirely; a negative one ends up as 1.
    if (fixedLines != 0) lines = fixedLines;
    return std::max(lines, 1);
}

// "a\r\n\nb" gives "a", an empty line and "b".
std::vector<std::wstring> SplitValueLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\n' && text[i] != L'\r') continue;
        lines.push_back(text.substr(start, i - start));
        // Skips the LF of a CRLF pair, which would otherwise count as a second, empty line.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// 130 lines at 60 a page give {0, 60}, {60, 60} and {120, 10}. The loop body runs at least once,
// so no lines still make one page with count 0. Raising the fit to 1 guarantees that each turn
// moves on. Lines beyond the page limit are dropped.
std::vector<ValuePage> PaginateValueLines(size_t lineCount, int32_t linesThatFit)
{
    const size_t fit = static_cast<size_t>(std::max(linesThatFit, 1));
    std::vector<ValuePage> pages;
    size_t next = 0;
    do {
        const size_t count = std::min(fit, lineCount - next);
        pages.push_back({next, count});
        next += count;
    } while (next < lineCount && pages.size() < size_t(kMaxValuePages));
    return pages;
}

RECT ClipboardPictureRect(int32_t width, int32_t height, int32_t W, int32_t H, int32_t Wmm, int32_t Hmm)
{
    RECT r{0, 0, 0, 0};
    if (width == 0) return r;
    r.left = static_cast<int32_t>(0.1f * W);
    r.right = static_cast<int32_t>(0.9f * W);
    r.top = static_cast<int32_t>(0.1f * H);
    // Height in pixels for a picture as tall as it is wide: 0.8 of the page width in mm, times the
    // vertical pixels per mm. On a page of 2000 x 2900 pixels and 200 x 290 mm this is 1600, so a
    // 400 x 300 picture becomes 1200 pixels high.
    const float scale = float(Wmm) * (float(H) / float(Hmm)) * 0.8f;
    r.bottom = r.top + static_cast<int32_t>(float(height) * scale / float(width));
    return r;
}

size_t CheckedDibSize(const void* dib, size_t block)
{
    if (!dib || block < sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPINFOHEADER h;
    // Copied out rather than cast, so the block needs no particular alignment.
    std::memcpy(&h, dib, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > block) return 0;
    // A negative height marks rows stored top-down and is accepted. INT32_MIN is refused because
    // its absolute value does not fit in 32 bits, and PrintClipboardPicture takes that value.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) return 0;
    const uint16_t bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    if (h.biCompression != 0) return 0; // packed rows only
    uint64_t colours = h.biClrUsed;
    // In a palette format, 0 means the full palette: 8 bits give 256 entries of 4 bytes each.
    if (colours == 0 && bits <= 8) colours = uint64_t(1) << bits;
    if (colours > 256) return 0;
    // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, which take 16
    // bytes.
    const uint64_t stride = ((uint64_t(h.biWidth) * bits + 31) / 32) * 4;
    const uint64_t rows = uint64_t(std::abs(int64_t(h.biHeight)));
    // Computed in 64 bits, where even the largest width and height at 32 bits per pixel cannot
    // wrap around and slip past the comparison with the block.
    const uint64_t bytes = uint64_t(h.biSize) + colours * 4 + stride * rows;
    return bytes <= block ? static_cast<size_t>(bytes) : 0;
}

// ---- The view's protocol ----

void CColvexView::SaveVisibleWindows()
{
    const ToolWindowTable& tools = ToolWindows();
    // Starts from nothing, so bits of an earlier job cannot linger.
    m_nVisibleWindows = 0;
    if (tools.IsShown(ToolSlot::ValuesWnd)) m_nVisibleWindows |= kVisibleValues;
    if (tools.IsShown(ToolSlot::SideViewWnd)) m_nVisibleWindows |= kVisibleSideView;
    if (tools.IsShown(ToolSlot::View3DWnd)) m_nVisibleWindows |= kVisible3D;
    for (const ToolWindow* w : tools.All(ToolSlot::DiagramWnd))
        if (w->IsOpen() && w->IsVisible()) m_nVisibleWindows |= kVisibleDiagrams;
}

// Only stores the choice. The protocol methods read it later: the mode selects the branch in
// OnPrint, the page count sets where the job ends.
void CColvexView::SetPrintMode(int32_t mode, int32_t pages)
{
    m_nPrintMode = mode;
    m_nPrintPages = static_cast<int16_t>(pages);
}

bool CColvexView::OnPreparePrinting(ViewPrintInfo* info)
{
    if (!info) return false;
    info->minPage = 1;
    // An open count must not limit the job here; OnPrepareDC ends it once the lines are counted.
    info->maxPage = (m_nPrintMode == kPrintReport && m_nPrintPages == -1) ? 0xFFFF : m_nPrintPages;
    return true;
}

void CColvexView::OnPrepareDC(CDC* dc, ViewPrintInfo* info)
{
    if (!dc || !info) return;
    // Runs only while the count is still open, because the assignment at the end of the block
    // replaces the -1.
    if (m_nPrintMode == kPrintReport && m_nPrintPages == -1) {
        fw::Profile& profile = fw::AppProfile();
        const int32_t height = profile.GetInt(L"PARAMETERS", L"WFHEIGHT", g_ViewTextFont.lfHeight);
        const int32_t fixed = profile.GetInt(L"PARAMETERS", L"LPERPAGE", 0);
        const int32_t lines = ValueLinesPerPage(height, ReadPrintMeasures(*dc).vertSize, fixed);
        // Kept for PrintValuePage, which places the footer by it.
        m_nLinesPerPage = static_cast<int16_t>(lines);
        const size_t count = SplitValueLines(TheValuesTextLink().Text()).size();
        // Rounds up: 130 lines at 60 a page give 189 / 60 = 3 pages. The cap keeps the result
        // within the 16-bit field.
        m_nPrintPages = static_cast<int16_t>(std::min<size_t>((count + size_t(lines) - 1) / size_t(lines), 0x7FFF));
    }
    // The job stops after its last page or at the end of the dialog's range, whichever comes
    // first.
    info->continuePrinting = m_nPrintPages == -1 || (info->curPage <= m_nPrintPages && info->curPage <= info->toPage);
}

void CColvexView::OnBeginPrinting()
{
    // The values text is read afresh for every page; nothing is cached.
}

void CColvexView::OnPrint(CDC* dc, ViewPrintInfo* info)
{
    if (!dc || !info) return;
    View3DPrintLink& view3D = TheView3DPrintLink();
    // The 3D window's own print comes back here as the 3D page; passing it on
    // again would print nothing for ever.
    if (m_nPrintMode != kPrint3DView && view3D.IsVisibleAndFocused()) {
        view3D.PostCommand(kCmd3DPrint);
        return;
    }
    if (m_nPrintMode == kPrintClipboard) {
        PrintClipboardPicture(dc);
        return;
    }
    if (m_nPrintMode == kPrintReport) {
        PrintValuePage(dc, info->curPage);
        return;
    }
    // The plan view is spread over a grid of pages and curPage picks the tile; the other modes
    // fill a single page.
    const bool planView = m_nPrintMode == kPrintPlanView;
    if (g_pRefreshParams) g_pRefreshParams->m_bNoRedraw = 1;
    PrintLayout(m_nPrintMode, dc, planView ? g_nPrintPagesX : 1, planView ? g_nPrintPagesY : 1,
                planView ? info->curPage : 1);
    // Cleared rather than put back to its earlier value, so code that had set the flag before
    // printing finds it at 0 afterwards.
    if (g_pRefreshParams) g_pRefreshParams->m_bNoRedraw = 0;
}

void CColvexView::OnEndPrinting()
{
    ToolWindowTable& tools = ToolWindows();
    const auto show = [&](ToolSlot slot) {
        for (ToolWindow* w : tools.All(slot)) w->Show(kShowNormal);
    };
    if (m_nVisibleWindows & kVisibleValues) show(ToolSlot::ValuesWnd);
    if (m_nVisibleWindows & kVisibleSideView) show(ToolSlot::SideViewWnd);
    if (m_nVisibleWindows & kVisible3D) show(ToolSlot::View3DWnd);
    if (m_nVisibleWindows & kVisibleDiagrams) show(ToolSlot::DiagramWnd);
    // Without this, a later job that saves no windows would show these again.
    m_nVisibleWindows = 0;
}

// Splits and lays out the whole text on every call, then draws the lines of one page. Pages count
// from 1; a number out of range gets no text lines, though header and footer are still drawn.
void CColvexView::PrintValuePage(CDC* dc, int32_t page)
{
    const PrintMeasures m = ReadPrintMeasures(*dc);
    dc->SetBkMode(gdi::TRANSPARENT);
    // One logical unit is now one device pixel, so every length in mm below goes through the pixel
    // factors.
    dc->SetMapMode(gdi::MM_TEXT);

    const double lineMm = ValueLineHeightMm(g_ViewTextFont.lfHeight);
    const double pxPerMmY = double(m.vertRes) / m.vertSize;
    const double pxPerMmX = double(m.horzRes) / m.horzSize;
    const int32_t h = static_cast<int32_t>(lineMm * pxPerMmY);

    const std::vector<std::wstring> lines = SplitValueLines(TheValuesTextLink().Text());
    // Unlike ValueLinesPerPage, this measures the area between the margins: (297 - 40) / 3.53
    // gives 72 lines.
    const double area = m.vertSize - kValueMarginTop - kValueMarginBottom;
    const int32_t fit = lineMm > 0 ? static_cast<int32_t>(area / lineMm) : 1;
    const std::vector<ValuePage> pages = PaginateValueLines(lines.size(), fit);

    PageObjects objects(*dc);
    // The minus sign asks for the character height. At least 1 is needed, because a height of 0
    // would make GDI pick a default size.
    const gdi::HFONT font = CreatePrintFont(-std::max(h, 1), gdi::FW_NORMAL);
    const gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, static_cast<int32_t>(pxPerMmY * 0.3), gdi::RGB(0, 0, 0));
    objects.Keep(font);
    objects.Keep(pen);
    if (font) dc->SelectObject(font);
    if (pen) dc->SelectObject(pen);

    const int32_t left = static_cast<int32_t>(pxPerMmX * kValueMarginLeft);
    const int32_t right = m.horzRes;
    if (page >= 1 && page <= int32_t(pages.size())) {
        const ValuePage& p = pages[size_t(page - 1)];
        const int32_t top = static_cast<int32_t>(pxPerMmY * kValueMarginTop);
        dc->SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
        for (size_t i = 0; i < p.count; ++i) dc->TextOutW(left, top + int32_t(i) * h, lines[p.first + i]);
    }
    // Replaces the estimate of OnPrepareDC, which decides with this number whether another page
    // follows. With font height -10, 297 mm and no fixed count, 75 lines are estimated as 1 page
    // but laid out as 2. The footer prints this count too, so it must be set first.
    m_nPrintPages = static_cast<int16_t>(pages.size());

    fw::Profile& profile = fw::AppProfile();
    const int32_t header = profile.GetInt(L"OPTIONS", L"VAL_HEADER", 1);
    // Written straight back, so a missing entry exists in the profile from then on with its
    // default of 1.
    profile.WriteInt(L"OPTIONS", L"VAL_HEADER", header);
    const int32_t footer = profile.GetInt(L"OPTIONS", L"VAL_FOOTER", 1);
    profile.WriteInt(L"OPTIONS", L"VAL_FOOTER", footer);
    if (header) {
        dc->SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
        dc->TextOutW(left, 0, ValueHeaderText());
        // One text line plus 1 mm below the top edge.
        const int32_t y = h + static_cast<int32_t>(pxPerMmY);
        dc->MoveTo(left, y);
        dc->LineTo(right, y);
    }
    if (footer) {
        // Relies on OnPrepareDC having set m_nLinesPerPage. With 80 lines the rule lies at 82 line
        // heights and the text at 83.
        const int32_t y = (m_nLinesPerPage + 2) * h;
        dc->MoveTo(left, y);
        dc->LineTo(right, y);
        wchar_t text[600];
        std::swprintf(text, 600, L"%ls - %d/%d", FileNameOf(g_strProjectFileName).c_str(), page, int(m_nPrintPages));
        const uint32_t align = dc->SetTextAlign(gdi::TA_RIGHT | gdi::TA_TOP);
        dc->TextOutW(right, (m_nLinesPerPage + 3) * h, text);
        dc->SetTextAlign(align);
    }
}

void CColvexView::PrintClipboardPicture(CDC* dc)
{
    if (!dc) return;
    ClipboardPictureService* clipboard = GetClipboardPictureService();
    std::vector<uint8_t> bytes;
    if (!clipboard || clipboard->GetDib(this, bytes) != ClipboardResult::Done) {
        ErrorBox(kStrClipboardUnavailable);
        return;
    }
    // Everything after this trusts the header's sizes, so a block that fails the check prints
    // nothing, without a message.
    const size_t size = CheckedDibSize(bytes.data(), bytes.size());
    if (size == 0) return;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), sizeof header);

    const PrintMeasures m = ReadPrintMeasures(*dc);
    const RECT r =
        ClipboardPictureRect(header.biWidth, std::abs(header.biHeight), m.horzRes, m.vertRes, m.horzSize, m.vertSize);
    if (r.right == r.left) return;
    HDIB dib = fw::GlobalAlloc(fw::GHND, size);
    if (!dib) return;
    {
        // The inner scope ends the lock before the handle is passed on for drawing.
        fw::GlobalLockScope to(dib);
        std::memcpy(to.get(), bytes.data(), size);
    }
    StretchDIBToDC(dc->GetSafeHdc(), r, dib);
    // The block stays owned by this method, so it is freed once the drawing call has returned.
    fw::GlobalFree(dib);

    const gdi::HGDIOBJ oldPen = dc->SelectStockObject(gdi::BLACK_PEN);
    // A hollow brush leaves the picture visible inside the frame; a filled one would paint over
    // it.
    const gdi::HGDIOBJ oldBrush = dc->SelectStockObject(gdi::HOLLOW_BRUSH);
    const int32_t rop = dc->SetROP2(gdi::R2_COPYPEN);
    dc->Rectangle(r);
    dc->SetROP2(rop);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    PrintFooterLine(dc);
}

void CColvexView::OnFilePrint()
{
    TheViewPrintRunner().Print(*this);
    // The runner's result is not consulted, so the earlier view parameters return even when no job
    // ran. Clearing the flag makes this happen once.
    if (g_ViewParams.restore) {
        g_ViewParams.RestorePrevious();
        g_ViewParams.restore = 0;
        Invalidate();
    }
}

void CColvexView::OnFilePrintPreview()
{
    TheViewPrintRunner().Preview(*this);
}

ViewCommandRows PrintCommandRows()
{
    ViewCommandRows rows;
    const auto always = [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = true; };
    for (const PrintModeCommand& c : kPrintModeCommands) {
        rows.push_back({c.id, c.id,
                        [c](CColvexView& view, int32_t) {
                            // Read when the command runs, so the page grid set at that moment
                            // counts: 2 x 3 tiles give 6 pages.
                            const int32_t pages = c.pages != 0 ? c.pages : g_nPrintPagesX * g_nPrintPagesY;
                            view.SetPrintMode(c.mode, pages);
                            // Has to come before the tool windows are closed, or none would be
                            // found visible.
                            if (c.saveVisible) view.SaveVisibleWindows();
                            if (c.closeTools) CloseToolWindows();
                            TheViewPrintRunner().PostToView(c.post);
                        },
                        always});
    }
    // The ids posted by the rows above arrive here and start the job with the mode already set.
    rows.push_back({kCmdFilePrint, kCmdFilePrint, [](CColvexView& view, int32_t) { view.OnFilePrint(); }, always});
    rows.push_back({kCmdFilePrintPreview, kCmdFilePrintPreview,
                    [](CColvexView& view, int32_t) { view.OnFilePrintPreview(); }, always});
    return rows;
}
