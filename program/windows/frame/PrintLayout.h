#pragma once
// The page composer's arithmetic: device measures, the tiling of a plan-view
// print over sheets, the boxes of the print frame and their texts, the footer
// line and the print fonts. CColvexView::PrintLayout puts them together.
#include "platform/gdi/Gdi.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <string>
#include <vector>

class CDC;
namespace Zeichna {
class CDxfDraw;
}

// What a page shows in its drawing area.
enum PrintKind : int {
    kPrintPlanView = 1,
    kPrintDiagrams = 2,
    kPrintRecorder = 3,
    kPrint3DView = 4,
    kPrintClipboard = 5,
    kPrintReport = 6,
    kPrintSideView = 7,
    kPrintAxleLoad = 8,
};

// Sheets across and down of a plan-view print; one sheet until the
// print-frame dialog says otherwise.
extern int32_t g_nPrintPagesX;
extern int32_t g_nPrintPagesY;

// Strings of the page.
constexpr uint32_t kStrPrintStrip = 2076;
constexpr uint32_t kStrPrintVehicles = 2077;
constexpr uint32_t kStrPrintHeading = 1100;
constexpr uint32_t kStrPrintScale = 1156;
constexpr uint32_t kStrPrintScaleMissing = 1175;
constexpr uint32_t kStrPrintVectorScale = 6220;

// The page in pixels and millimetres; every value below 2 taken as 1.
struct PrintMeasures {
    int32_t horzRes = 1, vertRes = 1;   // [pixels]
    int32_t horzSize = 1, vertSize = 1; // [mm]
};
PrintMeasures ReadPrintMeasures(const CDC& dc);

// One sheet of a layout of pagesAcross x pagesDown sheets overlapping by 5 mm.
struct PrintTile {
    double layoutW = 0, layoutH = 0; // the whole layout [mm]
    int column = 0, row = 0;         // row 0 is the lowest
    double left = 0, bottom = 0;     // the sheet's lower left corner in the layout [mm]
    double width = 0, height = 0;    // [mm]
};
// Counts below 1 are taken as 1, pages outside the layout as its last sheet.
PrintTile TilePrintPage(const PrintMeasures& m, int pagesAcross, int pagesDown, int page);

// The world window [m] of a sheet of a plan view at 1:scaleNumber around centre.
Zeichna::fRect PrintPageWorldWindow(const PrintMeasures& m, const PrintTile& tile, double scaleNumber,
                                    const Tensa::Vector2d& centre);

// A box of the frame: its template group and rectangle [mm from the layout's
// lower left corner].
struct PrintBox {
    int group = 0;
    Zeichna::fRect rect;
};
// The boxes in the order they are drawn (1, 2, 3, 4, 6, 7, 5). The standard
// layout has all of them; a template only those it has a solid for, and its
// drawing area is the whole layout when it has none.
std::vector<PrintBox> PrintFrameBoxes(bool standard, const Zeichna::CDxfDraw* frame, double W, double H);
// The x and y bounds of four corners: left and bottom the minima.
void GetSolidBounds(const Tensa::Vector3f corners[4], Zeichna::fRect& out);

// Box 6: the vehicles and the scale lines. missingScale is set when string
// 1156 is empty (no scale line then).
std::wstring PrintVehicleBoxText(int kind, double scaleNumber, bool& missingScale);
// Box 7: the comment lines that are not empty, the first always.
std::wstring PrintCommentBoxText();

// The footer text (PARAMETERS/PRINTLIZSTRING) at the lower right of the
// page; the value is written back. Nothing without a dc.
void PrintFooterLine(CDC* dc);
// A font from the view's text font with the height and weight (-1: the view
// font's); the view font stays as it is. Null when none could be made.
gdi::HFONT CreatePrintFont(int32_t height, int32_t weight);

// The pictures of windows built elsewhere, each drawing nothing until its
// window installs a link: the diagram windows, the recorder window, the 3D view.
class PrintPictureLink {
public:
    virtual ~PrintPictureLink() = default;
    virtual int DiagramCount() { return 0; }
    virtual void DrawDiagram(int index, CDC* dc, const RECT& area) { (void)index, (void)dc, (void)area; }
    virtual void DrawRecorder(CDC* dc, const RECT& area) { (void)dc, (void)area; }
    // The 3D view at the size of the page.
    virtual void Render3DView(CDC* dc, const RECT& page) { (void)dc, (void)page; }
};
PrintPictureLink& ThePrintPictureLink();
// Not owned; null puts the empty link back.
void SetPrintPictureLink(PrintPictureLink* link);
