/*
 * Builds two option pages that hold snap and grid settings in bound controls and write them out on
 * apply. Each constructor copies the current settings from the draw handler, and for the grid from
 * g_pRefreshParams, into its bindings and creates the controls under the same ids. A change only
 * marks the page as modified; OnApply then carries the bindings back. The object-snap page also
 * shows a marker beside each mode, drawn once into small bit pictures by GlyphCanvas and kept by
 * SnapMarkerGlyph.
 */
#include "program/windows/frame/ui/SnapPages.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/ContextHelp.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/DrawOptionsPages.h"
#include "program/windows/planview/ui/DrawOptionsPage.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>

namespace {

// Unit system 1 shows feet; every other value shows metres.
const wchar_t* LengthUnit()
{
    return AppUnitWay() == 1 ? L"ft" : L"m";
}

// A 16 × 15 one-bit picture the markers are drawn on.
class GlyphCanvas {
public:
    void Set(int x, int y)
    {
        // Points outside the picture are dropped, so shapes may run over the edge. Column x is bit
        // x of the row's word: Set(3, 2) puts 0x0008 into rows[2].
        if (x >= 0 && x < 16 && y >= 0 && y < 15) rows[static_cast<size_t>(y)] |= uint16_t(1u << x);
    }
    void Line(int x0, int y0, int x1, int y1)
    {
        // Bresenham's line for every direction, both ends included. dy is kept negative so that
        // one error term serves both axes. From (7, 2) to (2, 12), dx is 5, dy is -10 and err
        // starts at -5; the first step moves on both axes to (6, 3), the next only down to (6, 4).
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Set(x0, y0);
            if (x0 == x1 && y0 == y1) break;
            // Both tests use this one value; reading err again after the first would spoil the
            // diagonal steps.
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    // All four edges are inclusive: Rect(3, 2, 12, 11) covers 10 by 10 pixels.
    void Rect(int l, int t, int r, int b)
    {
        Line(l, t, r, t);
        Line(r, t, r, b);
        Line(r, b, l, b);
        Line(l, b, l, t);
    }
    // Midpoint circle: one eighth is stepped and mirrored eight ways. For radius 5, err starts at
    // -4 and the steps give (5, 0), (5, 1), (5, 2) and (4, 3); at (3, 4) x falls below y and the
    // loop ends. The result spans 2 * 5 + 1 = 11 pixels.
    void Circle(int cx, int cy, int radius)
    {
        int x = radius, y = 0, err = 1 - radius;
        while (x >= y) {
            for (auto [px, py] : {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}})
                Set(cx + px, cy + py);
            ++y;
            if (err < 0) {
                err += 2 * y + 1;
            } else {
                --x;
                err += 2 * (y - x) + 1;
            }
        }
    }
    SnapGlyph rows{};
};

// Glyphs are numbered in the order of their buttons, which differs from the mode order; kModeTexts
// maps one to the other.
std::array<SnapGlyph, CObjectSnapPage::kModeCount> MakeGlyphs()
{
    std::array<SnapGlyph, CObjectSnapPage::kModeCount> glyphs{};
    auto make = [&](int i, auto draw) {
        GlyphCanvas c;
        draw(c);
        glyphs[static_cast<size_t>(i)] = c.rows;
    };
    make(0, [](GlyphCanvas& c) { c.Rect(3, 2, 12, 11); });                                             // endpoint
    make(1, [](GlyphCanvas& c) { c.Line(7, 2, 2, 12), c.Line(7, 2, 12, 12), c.Line(2, 12, 12, 12); }); // midpoint
    make(2, [](GlyphCanvas& c) { c.Circle(7, 7, 5); });                                                // centre
    make(3, [](GlyphCanvas& c) { c.Circle(7, 7, 5), c.Line(4, 4, 10, 10), c.Line(10, 4, 4, 10); });    // node
    make(4, [](GlyphCanvas& c) {                                                                       // quadrant
        c.Line(7, 2, 12, 7), c.Line(12, 7, 7, 12), c.Line(7, 12, 2, 7), c.Line(2, 7, 7, 2);
    });
    make(5, [](GlyphCanvas& c) { c.Line(2, 2, 12, 12), c.Line(12, 2, 2, 12); }); // intersection
    make(6, [](GlyphCanvas& c) { c.Rect(2, 2, 9, 9), c.Rect(5, 5, 12, 12); });   // insertion
    make(7, [](GlyphCanvas& c) {                                                 // perpendicular
        c.Line(1, 12, 14, 12), c.Line(7, 2, 7, 12), c.Line(7, 9, 10, 9), c.Line(10, 9, 10, 12);
    });
    make(8, [](GlyphCanvas& c) { c.Circle(7, 6, 4), c.Line(1, 11, 14, 11); }); // tangent
    make(9, [](GlyphCanvas& c) {                                               // nearest
        c.Line(2, 2, 12, 2), c.Line(2, 12, 12, 12), c.Line(3, 3, 11, 11), c.Line(11, 3, 3, 11);
    });
    make(10, [](GlyphCanvas& c) { c.Rect(2, 2, 12, 12), c.Line(4, 4, 10, 10), c.Line(10, 4, 4, 10); }); // apparent
    return glyphs;
}

// A glyph button: the marker drawn pixel by pixel in black from its top-left corner.
class SnapGlyphButton : public wxWindow {
public:
    SnapGlyphButton(wxWindow* parent, int id, const SnapGlyph& glyph)
        : wxWindow(parent, id, wxDefaultPosition, wxSize(16, 15)), m_glyph(glyph)
    {
        SetBackgroundColour(*wxWHITE);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetPen(*wxBLACK_PEN);
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 16; ++x)
                    if (m_glyph[static_cast<size_t>(y)] & (1u << x)) dc.DrawPoint(x, y);
        });
    }

private:
    // A reference, not a copy, so the glyph must outlive the window; those from SnapMarkerGlyph
    // do.
    const SnapGlyph& m_glyph;
};

// Modes 5 and 6, and likewise 8 and 9, stand in the other order among the glyphs: mode 5,
// Insertion, uses glyph 6. The check ids in kModeCheck follow the glyph numbers, each being 7361
// plus the glyph, so mode 5 has 7367.
struct ModeText {
    const char* text;
    int glyph; // index of the glyph button beside the check
};
// By mode number.
const ModeText kModeTexts[CObjectSnapPage::kModeCount] = {
    {"ID_2772 &Endpoint", 0},     {"ID_2773 &Midpoint", 1},           {"ID_2774 &Center", 2},
    {"ID_2775 &Node", 3},         {"ID_2776 &Quadrant", 4},           {"ID_2777 &Insertion", 6},
    {"ID_2778 &Intersection", 5}, {"ID_2779 &Perpendicular", 7},      {"ID_2780 &Nearest", 9},
    {"ID_2781 &Tangent", 8},      {"ID_2782 &App. Intersection", 10},
};

} // namespace

const SnapGlyph& SnapMarkerGlyph(int i)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The at call throws std::out_of_range for an index outside 0 to 10; a negative one
    // becomes a huge size_t and is caught as well.
    static const auto glyphs = MakeGlyphs();
    return glyphs.at(static_cast<size_t>(i));
}

CSnapGridPage::CSnapGridPage(wxWindow* parent, Zeichna::DrawHandler& handler)
    : DDXDialogBase<ui::PropertyPage>(parent, DrawOptionsText(kDrawOptionsPageTitles[kSnapGridPage])),
      m_handler(handler)
{
    m_snapUnit.SetConvFactor(static_cast<float>(g_m2Ft));
    m_snapUnit.SetRange(static_cast<float>(kMinSpacing), static_cast<float>(kMaxSpacing));
    m_gridUnit.SetConvFactor(g_m2Ft);
    m_gridUnit.SetRange(kMinSpacing, kMaxSpacing);
    m_snapOn.m_value = handler.IsSnapGridEnabled() ? 1 : 0;
    m_snapUnit.m_value = handler.GetSnapUnit();
    // Without refresh parameters the grid bindings keep their initial values, and OnApply leaves
    // the grid alone.
    if (const CRefreshParams* params = g_pRefreshParams) {
        m_gridOn.m_value = params->m_bShowGrid != 0 ? 1 : 0;
        m_gridUnit.m_value = params->m_dGridSize;
        m_gridLines.m_value = params->m_nGridMode != 0 ? 1 : 0;
    }
    AddControl(&m_snapOn);
    AddControl(&m_snapUnit);
    AddControl(&m_gridOn);
    AddControl(&m_gridUnit);
    AddControl(&m_gridLines);

    // The controls of a group are children of its static box, not of the page, which is why the
    // GridLines check added below also asks for GetStaticBox.
    auto group = [this](const char* title, int checkId, const char* checkText, const char* unitText, int editId,
                        int labelId) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
        wxWindow* in = box->GetStaticBox();
        box->Add(new wxCheckBox(in, checkId, checkText), 0, wxALL, 4);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(in, wxID_ANY, unitText), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        row->Add(new wxTextCtrl(in, editId, wxEmptyString, wxDefaultPosition, wxSize(100, -1)), 0);
        row->Add(new wxStaticText(in, labelId, "m", wxDefaultPosition, wxSize(30, -1)), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
        box->Add(row, 0, wxALL, 4);
        return box;
    };
    auto* snap =
        group("ID_777 Snap", IDC_SNAP_ON, "ID_778 SnapOn", "ID_779 SnapUnit", IDC_SNAP_UNIT, IDC_SNAP_UNIT_LABEL);
    auto* grid =
        group("ID_774 Grid", IDC_GRID_ON, "ID_775 GridOn", "ID_776 GridUnit", IDC_GRID_UNIT, IDC_GRID_UNIT_LABEL);
    grid->Add(new wxCheckBox(grid->GetStaticBox(), IDC_GRID_LINES, "ID_124 GridLines"), 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(snap, 0, wxEXPAND | wxALL, 6);
    column->Add(grid, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
    KZVLib::BindContextHelp(this);
}

int CSnapGridPage::OnInitDialog()
{
    // The window texts are replaced by the base, after the labels are set.
    for (int id : {IDC_SNAP_UNIT_LABEL, IDC_GRID_UNIT_LABEL})
        if (auto* label = ui::FindControlAs<wxStaticText>(this, id)) label->SetLabel(LengthUnit());
    return DDXDialogBase<ui::PropertyPage>::OnInitDialog();
}

// Nothing reaches the draw handler or the grid before OnApply; the change only marks the page.
void CSnapGridPage::ControlNotify(Tavlin::ControlEvent&, bool)
{
    SetModified(true);
}

bool CSnapGridPage::OnApply()
{
    m_handler.SetSnapUnit(m_snapUnit.m_value);
    m_handler.EnableSnapGrid(m_snapOn.m_value != 0);
    CRefreshParams* params = g_pRefreshParams;
    if (!params) return true;
    // Only a changed grid setting causes a redraw: the snap settings are written each time but do
    // not count as a change here.
    bool changed = false;
    if (params->m_bShowGrid != m_gridOn.m_value) {
        params->m_bShowGrid = m_gridOn.m_value;
        changed = true;
    }
    if (params->m_dGridSize != m_gridUnit.m_value) {
        params->m_dGridSize = m_gridUnit.m_value;
        changed = true;
    }
    if (params->m_nGridMode != m_gridLines.m_value) {
        params->m_nGridMode = m_gridLines.m_value;
        changed = true;
    }
    if (changed)
        if (Zeichna::Viewport* viewport = m_handler.GetActiveViewport()) viewport->Redraw(true);
    return true;
}

CObjectSnapPage::CObjectSnapPage(wxWindow* parent, Zeichna::DrawHandler& handler)
    : DDXDialogBase<ui::PropertyPage>(parent, DrawOptionsText(kDrawOptionsPageTitles[kObjectSnapPage])),
      m_handler(handler)
{
    m_snapOn.m_value = handler.IsSnapObjectsEnabled() ? 1 : 0;
    AddControl(&m_snapOn);
    // A binding and its check box meet through kModeCheck[mode]. The page owns the bindings
    // through m_modes and registers plain pointers to them, so the entries must not be replaced
    // while the page is in use.
    for (int mode = 0; mode < kModeCount; ++mode) {
        auto& check = m_modes[static_cast<size_t>(mode)];
        check = std::make_unique<Tavlin::DDXCheck>(kModeCheck[mode], Tavlin::DDXControl::Immediate);
        check->m_value = handler.IsRunningObjectSnapEnabled(mode) ? 1 : 0;
        AddControl(check.get());
    }

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "ID_2768 Object Snap Modes");
    wxWindow* in = box->GetStaticBox();
    auto* grid = new wxFlexGridSizer(4, 4, 12);
    for (int mode = 0; mode < kModeCount; ++mode) {
        const ModeText& m = kModeTexts[mode];
        // The glyph's own number, not the mode, gives both picture and window id: mode 8, Nearest,
        // uses glyph 9 and id 7374 + 9 = 7383.
        grid->Add(new SnapGlyphButton(in, IDC_FIRST_GLYPH + m.glyph, SnapMarkerGlyph(m.glyph)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxCheckBox(in, kModeCheck[mode], m.text), 0, wxALIGN_CENTER_VERTICAL);
    }
    box->Add(grid, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(in, IDC_SELECT_ALL, "ID_2770 Select All"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(in, IDC_CLEAR_ALL, "ID_2769 Clear All"), 0);
    box->Add(buttons, 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxCheckBox(this, IDC_OSNAP_ON, "ID_2771 OSnapOn"), 0, wxALL, 8);
    column->Add(box, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
    KZVLib::BindContextHelp(this);
}

// The click has already put the check's new state into its binding: marking
// the page is all that is left.
void CObjectSnapPage::ControlNotify(Tavlin::ControlEvent&, bool)
{
    SetModified(true);
}

// Changes the bindings only; the caller brings the check boxes up to date. States are compared as
// on or off, and the main switch m_snapOn is left as it is.
bool CObjectSnapPage::SetAllModes(bool on)
{
    bool changed = false;
    for (auto& check : m_modes)
        if ((check->m_value != 0) != on) {
            check->m_value = on ? 1 : 0;
            changed = true;
        }
    return changed;
}

bool CObjectSnapPage::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && (id == IDC_SELECT_ALL || id == IDC_CLEAR_ALL)) {
        // Select All with every mode already on changes nothing and leaves the page unmarked, but
        // the click still counts as handled.
        if (SetAllModes(id == IDC_SELECT_ALL)) {
            for (auto& check : m_modes) check->UpdateData(false);
            SetModified(true);
        }
        return true;
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

// All eleven modes are written whether changed or not, and independently of m_snapOn, so the
// choice of modes is passed on even while object snap is off.
bool CObjectSnapPage::OnApply()
{
    m_handler.EnableSnapObjects(m_snapOn.m_value != 0);
    for (int mode = 0; mode < kModeCount; ++mode)
        m_handler.EnableRunningObjectSnap(mode, m_modes[static_cast<size_t>(mode)]->m_value != 0);
    return true;
}
