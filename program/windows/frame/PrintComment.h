#pragma once
// What the print-frame and comment window edits: the texts the page writes
// into its boxes, the print template with its file, the standard-layout
// switch and the sheet counts, taken into the print globals on OK only. The
// plan view's zoom, centre and display bits are kept while the window is open.
#include "platform/tensa/Vector2.h"
#include "zeichna/document/DxfDraw.h"

#include <cstdint>
#include <string>

// At most this many characters in each text, sheet counts in 1 ... 100.
constexpr size_t kPrintTextMax = 79;
constexpr int32_t kPrintPagesMax = 100;

struct PrintCommentValues {
    std::wstring date, title;
    std::wstring comment[4]; // lines 1 to 4 as the page writes them
    int32_t pagesX = 1, pagesY = 1;
    int32_t standard = 1;    // the built-in layout instead of the template
    std::wstring path;       // the template's file (PARAMETERS/PRINTFRAME)
    int32_t editDrawing = 0; // the template is edited in the plan view
    Zeichna::CDxfDraw frame; // the template copy
};

// The window's start: the print globals, the template and its file, and
// today's date unless a date is stored.
void LoadPrintCommentValues(PrintCommentValues& values);
// OK: every value into the print globals, the path into the profile.
void ApplyPrintCommentValues(const PrintCommentValues& values);
// Today in the user's short date format (LC_TIME), for this call only.
std::wstring TodayShortDate();
// The scale label: its text without trailing blanks, a colon, the scale.
std::wstring PrintScaleLabel(const std::wstring& label, double scaleNumber);

// Reads a template file into the copy: an exchange file also becomes the
// path and PARAMETERS/PRINTFRAME at once; a DXF file leaves both. A file
// that cannot be read changes nothing and gives false.
bool LoadPrintTemplate(const std::wstring& file, PrintCommentValues& values);
// Writes the copy: an exchange file also becomes the path and the profile's.
bool SavePrintTemplate(const std::wstring& file, PrintCommentValues& values);

// The plan view's zoom, centre and display bits.
struct PlanViewState {
    double zoom = 2.0;
    Tensa::Vector2f centre{0.0f, 0.0f};
    uint32_t refreshMode = 0;

    static PlanViewState Current();
    // Zoom at least 0.001.
    void Restore() const;
};
