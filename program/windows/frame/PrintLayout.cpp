/*
 * Works out what goes where on a printed page: the device's measures, the place of each sheet in a
 * layout of several, the world area it shows, the frame's boxes and the texts for them.
 * ReadPrintMeasures comes first, since its sizes feed both the tiling and the world window.
 * PrintPageWorldWindow takes the column and row found by TilePrintPage, and both must use the same
 * overlap for neighbouring sheets to match. Layout positions are in millimetres with y pointing
 * up, whereas the footer is placed in device pixels with y pointing down. Recorder pictures go
 * through a replaceable link.
 */
#include "program/windows/frame/PrintLayout.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

int32_t g_nPrintPagesX = 1;
int32_t g_nPrintPagesY = 1;

namespace {

constexpr double kOverlap = 5.0; // [mm] repeated on neighbouring sheets
constexpr uint32_t kBitVelocityTriangles = 0x4000;

// Keeps the device sizes usable as divisors when a device reports 0 or less.
int32_t AtLeastOne(int32_t v)
{
    return v < 2 ? 1 : v;
}

Zeichna::fRect Mm(double left, double top, double right, double bottom)
{
    return Zeichna::fRect(float(left), float(top), float(right), float(bottom));
}

// Returns a reference to the pointer itself, so SetPrintPictureLink can assign through it.
PrintPictureLink*& InstalledPictureLink()
{
    static PrintPictureLink* link = nullptr;
    return link;
}

} // namespace

PrintMeasures ReadPrintMeasures(const CDC& dc)
{
    PrintMeasures m;
    m.horzRes = AtLeastOne(dc.GetDeviceCaps(fw::HORZRES));
    m.vertRes = AtLeastOne(dc.GetDeviceCaps(fw::VERTRES));
    m.horzSize = AtLeastOne(dc.GetDeviceCaps(fw::HORZSIZE));
    m.vertSize = AtLeastOne(dc.GetDeviceCaps(fw::VERTSIZE));
    return m;
}

PrintTile TilePrintPage(const PrintMeasures& m, int pagesAcross, int pagesDown, int page)
{
    const int across = std::max(pagesAcross, 1), down = std::max(pagesDown, 1);
    // Pages count from 1, and a number outside the layout shows the first or last sheet.
    const int p = std::clamp(page, 1, across * down) - 1;
    PrintTile t;
    t.width = m.horzSize;
    t.height = m.vertSize;
    t.layoutW = across * t.width - (across - 1) * kOverlap;
    t.layoutH = down * t.height - (down - 1) * kOverlap;
    t.column = p % across;
    t.row = p / across;
    // Pages fill a row from the left, and row 0 is the bottom one. On 200 × 280 mm sheets laid out
    // 2 × 2, page 3 is column 0, row 1, with left 0 and bottom 275 in a layout of 395 × 555.
    t.left = (t.width - kOverlap) * t.column;
    t.bottom = (t.height - kOverlap) * t.row;
    return t;
}

Zeichna::fRect PrintPageWorldWindow(const PrintMeasures& m, const PrintTile& tile, double scaleNumber,
                                    const Tensa::Vector2d& centre)
{
    const double g = scaleNumber * 0.001; // world metres per millimetre of paper
    const double w = m.horzSize * g, h = m.vertSize * g;
    // The centre given is that of the sheet in column 0, row 0, not of the whole layout. At scale
    // 200 a millimetre is 0.2 m, so a 200 mm sheet shows 40 m and the next column starts 39 m
    // further right, repeating 1 m.
    const double left = (m.horzSize - kOverlap) * g * tile.column + centre.x - w / 2;
    const double bottom = (m.vertSize - kOverlap) * g * tile.row + centre.y - h / 2;
    return Mm(left, bottom + h, left + w, bottom);
}

// The corners may come in any order; their z is ignored.
void GetSolidBounds(const Tensa::Vector3f corners[4], Zeichna::fRect& out)
{
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (int k = 1; k < 4; ++k) {
        left = std::min(left, corners[k].x);
        right = std::max(right, corners[k].x);
        bottom = std::min(bottom, corners[k].y);
        top = std::max(top, corners[k].y);
    }
    out = Zeichna::fRect(left, top, right, bottom);
}

std::vector<PrintBox> PrintFrameBoxes(bool standard, const Zeichna::CDxfDraw* frame, double W, double H)
{
    std::vector<PrintBox> boxes;
    if (standard) {
        // A margin of 8 mm surrounds the boxes, with two 10 mm bands at the top and a 40 mm block
        // at the bottom. Box 5 takes the height left between them, ending 3 mm above the block.
        boxes = {
            {1, Mm(8, H - 8, W - 8, H - 18)},       {2, Mm(8, H - 18, 48, H - 28)}, {3, Mm(48, H - 18, W - 48, H - 28)},
            {4, Mm(W - 48, H - 18, W - 8, H - 28)}, {6, Mm(8, 48, W / 2, 8)},       {7, Mm(W / 2, 48, W - 8, 8)},
            {5, Mm(8, H - 28, W - 8, 51)},
        };
        return boxes;
    }
    // Groups the template lacks are left out, except 5, which then takes the whole W × H area. A
    // null frame therefore gives just that one box. Group 5 comes last, as in the standard layout.
    for (const int group : {1, 2, 3, 4, 6, 7, 5}) {
        Tensa::Vector3f corners[4];
        if (frame && frame->GetSolidArrayByGrp(uint32_t(group), corners)) {
            Zeichna::fRect r;
            GetSolidBounds(corners, r);
            // The template is drawn in metres of paper.
            boxes.push_back({group, Mm(r.left * 1000.0, r.top * 1000.0, r.right * 1000.0, r.bottom * 1000.0)});
        } else if (group == 5) {
            boxes.push_back({5, Mm(0, H, W, 0)});
        }
    }
    return boxes;
}

std::wstring PrintVehicleBoxText(int kind, double scaleNumber, bool& missingScale)
{
    missingScale = false;
    std::wstring text = LoadAppString(kStrPrintVehicles) + L"\n";
    // Limits the count to the table, so the loop cannot index past it.
    const int cars = std::clamp<int>(g_nCars, 0, kCarTableSize);
    const bool inactiveShown = !g_pRefreshParams || g_pRefreshParams->m_bShowInactiveCars;
    int listed = 0;
    for (int i = 0; i < cars && listed < 4; ++i) {
        const CCar& car = g_Cars[i];
        if (!car.IsActive() && !inactiveShown) continue;
        // The number is the vehicle's place in the table, so skipped inactive vehicles leave gaps,
        // such as 1, 3, 4.
        text += L"  " + std::to_wstring(i + 1) + L" " + car.m_strName;
        if (!car.m_strDriver.empty()) text += L" (" + car.m_strDriver + L")";
        text += L"\n";
        ++listed;
    }
    if (cars > 4) text += L"...\n";
    if (kind == kPrintRecorder || kind == kPrint3DView) return text;
    if (cars < 4) text += L"\n";
    const std::wstring scale = LoadAppString(kStrPrintScale);
    const std::wstring line = PutNumberAtConversion(scale, scaleNumber);
    // A text that comes back unchanged had no place for the number. The caller gets the vehicle
    // list alone and learns of it through missingScale.
    if (scale.empty() || line == scale) {
        missingScale = true;
        return text;
    }
    text += line;
    if (kind == kPrintPlanView && g_pRefreshParams && (g_pRefreshParams->m_RefreshMode & kBitVelocityTriangles)) {
        const std::wstring vector = LoadAppString(kStrPrintVectorScale);
        const double value = scaleNumber / g_pRefreshParams->m_dImpFactor;
        const std::wstring vectorLine = PutNumberAtConversion(vector, value);
        // A factor of 0 has no scale to print.
        if (!vector.empty() && vectorLine != vector && std::isfinite(value)) {
            static const uint32_t kUnits[4] = {5201, 5202, 5214, 5213};
            const KZVLib::CKZVWinApp* app = AppObject();
            const int unit = app ? app->m_nUnitV : 0;
            // A unit outside 0 to 3 gets the same text as unit 0.
            text += L"\n" + vectorLine + LoadAppString(unit >= 0 && unit <= 3 ? kUnits[unit] : 5201);
        }
    }
    return text;
}

std::wstring PrintCommentBoxText()
{
    // The first comment is taken even when empty, so a later one still starts on a new line; empty
    // later ones take no line.
    std::wstring text = g_strPrintComment1;
    for (const std::wstring* line : {&g_strPrintComment2, &g_strPrintComment3, &g_strPrintComment4})
        if (!line->empty()) text += L"\n" + *line;
    return text;
}

void PrintFooterLine(CDC* dc)
{
    if (!dc) return;
    const PrintMeasures m = ReadPrintMeasures(*dc);
    gdi::LOGFONTW lf;
    // A negative height asks GDI for the character height without internal leading, here 2.5 mm:
    // 3300 pixels over 280 mm give -29.
    lf.lfHeight = -static_cast<int32_t>(double(m.vertRes) / m.vertSize * 2.5);
    lf.lfWeight = gdi::FW_NORMAL;
    lf.lfItalic = 1;
    lf.lfPitchAndFamily = 0x22;
    std::wcsncpy(lf.lfFaceName, L"Arial New", 31);
    const gdi::HFONT font = gdi::CreateFontIndirectW(&lf);

    fw::Profile& profile = fw::AppProfile();
    const std::wstring text = profile.GetString(L"PARAMETERS", L"PRINTLIZSTRING", L"");
    const uint32_t align = dc->SetTextAlign(gdi::TA_RIGHT | gdi::TA_BOTTOM);
    if (!text.empty()) {
        const gdi::HGDIOBJ old = dc->SelectObject(font);
        dc->SetBkMode(gdi::TRANSPARENT);
        // With right and bottom alignment this point is the text's lower right corner, 10 mm from
        // the right edge and 5 mm from the bottom. At 2400 pixels over 200 mm, x is 2280.
        const int32_t x = m.horzRes - static_cast<int32_t>(10.0 * m.horzRes / m.horzSize);
        const int32_t y = m.vertRes - static_cast<int32_t>(5.0 * m.vertRes / m.vertSize);
        dc->TextOutW(x, y, text);
        dc->SelectObject(old);
    }
    // Writing the text back leaves the key in the profile, with an empty value if it was absent.
    profile.WriteString(L"PARAMETERS", L"PRINTLIZSTRING", text);
    dc->SetTextAlign(align);
    // GDI does not delete a font that is still selected, so another one is selected before
    // DeleteObject.
    dc->SelectStockObject(gdi::SYSTEM_FONT);
    if (font) gdi::DeleteObject(font);
}

// The view's text font with another height; a weight of -1 keeps the view's own. The caller owns
// the font and has to delete it.
gdi::HFONT CreatePrintFont(int32_t height, int32_t weight)
{
    gdi::LOGFONTW lf = g_ViewTextFont;
    lf.lfHeight = height;
    if (weight != -1) lf.lfWeight = weight;
    return gdi::CreateFontIndirectW(&lf);
}

namespace {

// What the page shows before any window installs a link: the recorder
// window's diagrams, when there is one.
class RecorderPictures : public PrintPictureLink {
public:
    void DrawRecorder(CDC* dc, const RECT& area) override
    {
        // Without a recorder window or a device context the area stays empty.
        if (CUDSWndCore* recorder = RecorderWindow(); recorder && dc) recorder->DrawDiagrams(dc, area);
    }
};

} // namespace

// Gives a usable link even when none is installed, so callers need no null check.
PrintPictureLink& ThePrintPictureLink()
{
    static RecorderPictures none;
    PrintPictureLink* link = InstalledPictureLink();
    return link ? *link : none;
}

// Only the pointer is kept, so the link must outlive its use here. Passing null before destroying
// it brings back the recorder fallback.
void SetPrintPictureLink(PrintPictureLink* link)
{
    InstalledPictureLink() = link;
}
