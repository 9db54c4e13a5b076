// The plan view's page composer: the print frame with its boxes around a
// drawing area, and the picture of the print kind inside it.
#include "program/windows/planview/ColvexView.h"

#include "platform/gdi/DC.h"
#include "program/app/PrintFrame.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/AxleLoadWnd.h"
#include "program/windows/planview/SideViewWnd.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/render/DrawContextGDI.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBoxInset = 3.0;                // [mm] text of boxes 6 and 7 from their edges
constexpr double kFoldMarkLength = 3.0;          // [mm]
constexpr double kFoldMarks[2] = {130.0, 235.0}; // [mm] from the left edge
constexpr double kPointSize = 0.353;             // [mm]

// The paper context is mapped in metres while the boxes are laid out in millimetres.
Zeichna::fRect Metres(const Zeichna::fRect& mm)
{
    return Zeichna::fRect(mm.left / 1000.0f, mm.top / 1000.0f, mm.right / 1000.0f, mm.bottom / 1000.0f);
}

// Keeps a device coordinate between 0 and the limit, so an area that reaches beyond the current
// page ends at the page's edge.
int32_t ToDevice(float v, int32_t limit)
{
    const int32_t d = Zeichna::RoundToDevice(v);
    return d < 1 ? 0 : std::min(d, limit);
}

// The fonts of one page, freed on every way out.
class PageFonts {
public:
    // Negative heights ask GDI for the character height instead of the cell height. With a height
    // of 60 the small font gets 12.
    explicit PageFonts(int32_t height)
        : normal(CreatePrintFont(-height, gdi::FW_NORMAL)), small(CreatePrintFont(-(height / 5), gdi::FW_NORMAL)),
          bold(CreatePrintFont(-height, gdi::FW_BOLD))
    {}
    ~PageFonts()
    {
        for (gdi::HFONT f : {normal, small, bold})
            if (f) gdi::DeleteObject(f);
    }
    PageFonts(const PageFonts&) = delete;
    PageFonts& operator=(const PageFonts&) = delete;

    gdi::HFONT normal, small, bold;
};

// Puts the device's font and clip back as the page found them.
class PageDeviceScope {
public:
    // Selecting a stock font is how the current font is learned; the body selects that one again
    // at once.
    explicit PageDeviceScope(CDC& dc) : m_dc(dc), m_font(dc.SelectStockObject(gdi::SYSTEM_FONT))
    {
        m_dc.SelectObject(m_font);
        m_dc.SelectClipRgn(nullptr);
    }
    ~PageDeviceScope()
    {
        m_dc.SelectObject(m_font);
        m_dc.SelectClipRgn(nullptr);
    }
    PageDeviceScope(const PageDeviceScope&) = delete;
    PageDeviceScope& operator=(const PageDeviceScope&) = delete;

private:
    CDC& m_dc;
    gdi::HGDIOBJ m_font;
};

// GDI centres vertically only with DT_SINGLELINE, so the wrapped boxes 6 and 7 start at the top
// left instead. DT_NOPREFIX prints an ampersand as it stands.
uint32_t BoxFormat(int group)
{
    switch (group) {
    case 1: return gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX;
    case 6: return gdi::DT_WORDBREAK | gdi::DT_LEFT | gdi::DT_TOP | gdi::DT_NOPREFIX;
    case 7: return gdi::DT_WORDBREAK | gdi::DT_LEFT | gdi::DT_TOP;
    default: return gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE;
    }
}

// The world window of the side view or the axle-load view for a drawing
// area of the given size on paper [mm].
Zeichna::fRect SideViewPrintWindow(const CSideViewWnd& view, double widthMm, double heightMm)
{
    const Zeichna::fRect& r = view.m_ViewRect;
    const double cx = (double(r.left) + r.right) / 2, cy = (double(r.top) + r.bottom) / 2;
    // Half the paper size in metres times the scale: an area 200 mm wide at scale 100 shows 20 m,
    // 10 m to each side of the view's centre.
    const double hw = widthMm / 1000.0 * view.m_dScaleNumber / 2, hh = heightMm / 1000.0 * view.m_dScaleNumber / 2;
    return Zeichna::fRect(float(cx - hw), float(cy + hh), float(cx + hw), float(cy - hh));
}

} // namespace

// Points the view's own draw context at the part of the world that belongs on this page, then
// draws the footer and the fold marks. PrintLayout calls it after the boxes and before it clips to
// the picture area, so neither is cut off by that clip.
void CColvexView::SetupPrintPageMapping(CDC* dc, int pagesAcross, int pagesDown, int page)
{
    if (!dc) return;
    const PrintMeasures m = ReadPrintMeasures(*dc);
    const PrintTile tile = TilePrintPage(m, pagesAcross, pagesDown, page);
    const CViewParams& params = Params();
    const Zeichna::fRect world =
        PrintPageWorldWindow(m, tile, params.GetScaleNumber(), Tensa::Vector2d(params.centre.x, params.centre.y));
    // The order is left, width, bottom, height, not the four edges.
    m_WorldWindow[0] = world.left;
    m_WorldWindow[1] = world.right - world.left;
    m_WorldWindow[2] = world.bottom;
    m_WorldWindow[3] = world.top - world.bottom;
    m_dcGDI.SetIdentity();
    m_dcGDI.SetMapping(world, RECT{0, 0, m.horzRes, m.vertRes}, 1);
    // The fold marks below are worked out in device pixels, which is what MM_TEXT draws in.
    dc->SetMapMode(gdi::MM_TEXT);

    // One page alone carries the footer: with three pages across it is page 3.
    if (page == std::max(pagesAcross, 1)) PrintFooterLine(dc);
    // Only paper wider than 400 mm gets fold marks, at the top and the bottom edge; a sheet 420 mm
    // wide has them, one 297 mm wide does not.
    if (m.horzSize > 400) {
        const double px = double(m.horzRes) / m.horzSize, py = double(m.vertRes) / m.vertSize;
        const int32_t length = static_cast<int32_t>(kFoldMarkLength * py);
        const gdi::HGDIOBJ old = dc->SelectStockObject(gdi::BLACK_PEN);
        for (const double at : kFoldMarks) {
            const int32_t x = static_cast<int32_t>(at * px);
            dc->MoveTo(x, 0);
            dc->LineTo(x, length);
            dc->MoveTo(x, m.vertRes);
            dc->LineTo(x, m.vertRes - length);
        }
        dc->SelectObject(old);
    }
}

// Composes one page in two stages. First the frame and its text boxes are drawn through a paper
// context in metres, which also yields the picture area in pixels; then the view is mapped to the
// page, the device is clipped to that area and the picture of the kind is drawn. Page counts below
// 1 count as 1. Only a null device returns false; a kind without its window still gives a page
// with its frame.
bool CColvexView::PrintLayout(int kind, CDC* dc, int pagesAcross, int pagesDown, int page)
{
    if (!dc) return false;
    const int across = std::max(pagesAcross, 1), down = std::max(pagesDown, 1);
    const PrintMeasures m = ReadPrintMeasures(*dc);
    const PrintTile tile = TilePrintPage(m, across, down, page);
    const double W = tile.layoutW, H = tile.layoutH;
    // The fonts outlive the scope that deselects them: a selected font is not deleted.
    const int32_t h = static_cast<int32_t>(std::abs(g_ViewTextFont.lfHeight) * kPointSize * m.vertRes / m.vertSize);
    // The text font's height counts as points of 0.353 mm: height 10 on a page of 297 mm and 7016
    // pixels gives 83 pixels.
    const PageFonts fonts(h);
    PageDeviceScope scope(*dc);

    Zeichna::DrawContextGDI paper;
    // The sheet is this page's tile of the whole layout. Each page draws the same boxes in layout
    // coordinates, and the mapping puts only its own part on the paper.
    const Zeichna::fRect sheet(float(tile.left / 1000), float((tile.bottom + tile.height) / 1000),
                               float((tile.left + tile.width) / 1000), float(tile.bottom / 1000));
    paper.SetMapping(sheet, RECT{0, 0, m.horzRes, m.vertRes}, 0);
    paper.BeginDraw(dc);
    const bool standard = g_bStdPrintFrame != 0;
    if (!standard) g_PrintFrameDraw.Draw2D(paper, 0);

    paper.SetNullBrush();
    paper.SetPen(Zeichna::PenStyle{0, 0, 0});
    paper.SetTextColor(0);
    if (standard) paper.DrawRect(Metres(Zeichna::fRect(5, float(H - 5), float(W - 5), 5)));

    const double sideScale = g_pSideViewWnd ? g_pSideViewWnd->m_dScaleNumber : 100.0;
    const double scale = kind == kPrintSideView ? sideScale : Params().GetScaleNumber();
    // The whole layout serves as the picture area when the frame has no box 5.
    Zeichna::fRect area(0, float(H), float(W), 0);
    for (const PrintBox& box : PrintFrameBoxes(standard, &g_PrintFrameDraw, W, H)) {
        if (standard) paper.DrawRect(Metres(box.rect));
        // Box 5 holds the picture and no text, so only its rectangle is kept.
        if (box.group == 5) {
            area = box.rect;
            continue;
        }
        std::wstring text;
        Zeichna::fRect rect = box.rect;
        switch (box.group) {
        case 1: text = LoadAppString(kStrPrintStrip); break;
        case 2: text = LoadAppString(kStrPrintHeading); break;
        case 3: text = g_strPrintTitle; break;
        case 4: text = g_strPrintDate; break;
        case 6: {
            bool missing = false;
            text = PrintVehicleBoxText(kind, scale, missing);
            // A missing scale raises the message, but the page is still composed.
            if (missing) ErrorBox(kStrPrintScaleMissing);
            break;
        }
        case 7: text = PrintCommentBoxText(); break;
        default: break;
        }
        // Layout y grows upwards, so the inset lowers the top and raises the bottom.
        if (box.group == 6 || box.group == 7)
            rect = Zeichna::fRect(float(rect.left + kBoxInset), float(rect.top - kBoxInset),
                                  float(rect.right - kBoxInset), float(rect.bottom + kBoxInset));
        dc->SelectObject(box.group == 2 ? fonts.bold : fonts.normal);
        paper.DrawFormattedText(Metres(rect), text, BoxFormat(box.group));
    }
    const Zeichna::WVT& wvt = paper.GetWVT();
    // Converted with the paper's mapping, since the boxes are laid out in it; the view's mapping
    // set below is in world coordinates.
    const RECT areaDevice{ToDevice(wvt.LogToDevX(area.left / 1000.0f), m.horzRes),
                          ToDevice(wvt.LogToDevY(area.top / 1000.0f), m.vertRes),
                          ToDevice(wvt.LogToDevX(area.right / 1000.0f), m.horzRes),
                          ToDevice(wvt.LogToDevY(area.bottom / 1000.0f), m.vertRes)};
    paper.EndDraw();

    SetupPrintPageMapping(dc, across, down, page);
    // Intersecting can only narrow a clip, so the old one has to go first.
    dc->SelectClipRgn(nullptr);
    dc->IntersectClipRect(areaDevice);

    PrintPictureLink& pictures = ThePrintPictureLink();
    const double areaW = double(area.right) - area.left, areaH = double(area.top) - area.bottom;
    switch (kind) {
    case kPrintPlanView:
        // Transparent mode keeps the background of texts from covering the drawing beneath them.
        dc->SetBkMode(gdi::TRANSPARENT);
        dc->SelectObject(fonts.normal);
        DrawScene2D(*this, dc, nullptr, 1000.0);
        break;
    case kPrintDiagrams: {
        // Without a diagram window the page keeps its frame and an empty area.
        const int n = pictures.DiagramCount();
        if (n <= 0) break;
        // The diagrams share the height equally, each with a margin of a twentieth: three in 900
        // pixels get 300 each, with 15 free above and below.
        const int32_t slot = (areaDevice.bottom - areaDevice.top) / n;
        for (int i = 0; i < n; ++i) {
            // Selected again for each diagram, so that none depends on what the one before left
            // selected.
            dc->SelectStockObject(gdi::BLACK_PEN);
            dc->SelectObject(fonts.small);
            const int32_t top = areaDevice.top + i * slot;
            const int32_t w = areaDevice.right - areaDevice.left;
            const RECT r{areaDevice.left + w / 20, top + slot / 20, areaDevice.right - w / 20, top + slot - slot / 20};
            pictures.DrawDiagram(i, dc, r);
        }
        break;
    }
    case kPrintRecorder:
        dc->SelectStockObject(gdi::BLACK_PEN);
        pictures.DrawRecorder(dc, areaDevice);
        break;
    case kPrint3DView:
        dc->SelectStockObject(gdi::BLACK_PEN);
        dc->SelectObject(fonts.small);
        // The 3D view is given the full page rectangle; the clip set above confines it to the
        // picture area.
        pictures.Render3DView(dc, RECT{0, 0, m.horzRes, m.vertRes});
        break;
    case kPrintSideView:
        if (g_pSideViewWnd)
            g_pSideViewWnd->DrawSideView(dc, areaDevice, SideViewPrintWindow(*g_pSideViewWnd, areaW, areaH));
        break;
    case kPrintAxleLoad:
        if (g_pAxleLoadWnd) g_pAxleLoadWnd->Render(dc, areaDevice, SideViewPrintWindow(*g_pAxleLoadWnd, areaW, areaH));
        break;
    default: break;
    }
    return true;
}
