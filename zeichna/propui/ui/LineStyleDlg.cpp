/*
 * Builds a dialog for the line style of a selection, fills it from a LineStyleValues object and
 * writes that object back on OK. OnInitDialog loads the values from the handler and the drawing,
 * so m_pDraw has to be set before the dialog runs. From then on OnCommand passes clicks and
 * choices straight into m_values, while the linetype and the two widths travel through the data
 * exchange, in PreTranslateData and PostTranslateData. The pictures read m_values whenever they
 * paint, so a change shows once they are refreshed. OnOK gathers what is left and calls Apply, the
 * one place where the handler and the drawing are given the result.
 */
#include "zeichna/propui/ui/LineStyleDlg.h"

#include "platform/gdi/DC.h"
#include "platform/ui/DrawingSurface.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/ColorPopupModel.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/LayerComboBox.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Zeichna {

namespace {

// The colour buttons show the layer's colour for by-layer colours.
constexpr uint32_t kPickerDialogBit = 0x80;

} // namespace

// Paints through a back buffer: the callback draws on the buffer's device and the finished pixels
// are then copied to the window. The callback runs on each paint, so whatever it captured by
// reference or pointer must outlive the window.
StylePicture::StylePicture(wxWindow* parent, int id, const wxSize& size, Paint paint)
    : wxWindow(parent, id, wxDefaultPosition, size), m_paint(std::move(paint))
{
    SetMinSize(size);
    // The paint handler covers the whole client area itself, so the toolkit need not erase the
    // background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        // A paint handler has to create its wxPaintDC even when nothing gets drawn; otherwise some
        // platforms keep sending paint events.
        wxPaintDC window(this);
        const wxSize s = GetClientSize();
        // A window squeezed to zero width or height still gets a buffer of at least 1 x 1.
        m_buffer.Resize(std::max(1, s.x), std::max(1, s.y));
        if (CDC* dc = m_buffer.Acquire()) {
            dc->FillSolidRect(RECT{0, 0, s.x, s.y}, gdi::RGB(255, 255, 255));
            if (m_paint) m_paint(*dc, s.x, s.y);
            m_buffer.MarkShown();
        }
        if (const gdi::Bitmap* pixels = m_buffer.GetPixels()) ui::DrawPixels(window, *pixels);
    });
}

CLineStyleDlg::CLineStyleDlg(DrawHandler& handler, wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent), m_handler(handler)
{
    SetTitle("ID_1617");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxFlexGridSizer(2, 4, 6);
    top->AddGrowableCol(1);
    top->Add(new wxStaticText(this, wxID_ANY, "ID_1607"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(new wxChoice(this, IDC_LINETYPE, wxDefaultPosition, wxSize(260, -1)), 1, wxEXPAND);
    top->Add(new wxStaticText(this, wxID_ANY, "ID_1608"), 0, wxALIGN_CENTER_VERTICAL);
    m_pLayer = new CLayerComboBox(this, IDC_LAYER, wxDefaultPosition, wxSize(260, -1));
    top->Add(m_pLayer, 1, wxEXPAND);
    top->Add(new wxStaticText(this, wxID_ANY, "ID_1609"), 0, wxALIGN_CENTER_VERTICAL);
    m_pLineColor = new CXTPDrawColorPicker(this, IDC_LINECOLOR);
    top->Add(m_pLineColor);
    top->Add(new wxStaticText(this, wxID_ANY, "ID_1610"), 0, wxALIGN_CENTER_VERTICAL);
    m_pFillColor = new CXTPDrawColorPicker(this, IDC_FILLCOLOR);
    top->Add(m_pFillColor);
    column->Add(top, 0, wxEXPAND | wxALL, 6);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* ends = new wxFlexGridSizer(3, 4, 6);
    ends->AddSpacer(0);
    ends->Add(new wxStaticText(this, wxID_ANY, "ID_1611"));
    ends->Add(new wxStaticText(this, wxID_ANY, "ID_1612"));
    // Each group's buttons are made one after the other: the toolkit groups
    // radio buttons by the order they were made in.
    wxRadioButton* radios[2][3];
    // The ids follow from the loop counters: g = 1, k = 2 gives 1004 + 2 = 1006, IDC_END_BAR. This
    // needs the three ids of each group to stay consecutive. wxRB_GROUP on k = 0 starts a new
    // group, so a start and an end can be chosen independently.
    for (int g = 0; g < 2; ++g)
        for (int k = 0; k < 3; ++k)
            radios[g][k] = new wxRadioButton(this, (g == 0 ? IDC_START_NONE : IDC_END_NONE) + k, wxString(),
                                             wxDefaultPosition, wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
    for (int k = 0; k < 3; ++k) {
        // k is captured by value because the callback runs long after the loop has ended.
        ends->Add(new StylePicture(this, IDC_SAMPLE_PLAIN + k, wxSize(100, 40),
                                   [k](CDC& dc, int32_t w, int32_t h) { PaintLineEndSample(dc, w, h, k); }));
        ends->Add(radios[0][k], 0, wxALIGN_CENTER);
        ends->Add(radios[1][k], 0, wxALIGN_CENTER);
    }
    middle->Add(ends, 0, wxALL, 4);
    // Captures the dialog rather than a copy of the values, so a refresh paints what m_values
    // holds at that moment.
    middle->Add(new StylePicture(this, IDC_PREVIEW, wxSize(160, 80),
                                 [this](CDC& dc, int32_t w, int32_t h) { DrawLineStylePreview(dc, w, h, m_values); }),
                0, wxALL, 4);
    column->Add(middle, 0, wxALL, 2);

    auto* options = new wxBoxSizer(wxHORIZONTAL);
    options->Add(new wxCheckBox(this, IDC_CORNERS, "ID_1613"), 0, wxRIGHT, 12);
    options->Add(new wxCheckBox(this, IDC_FILL, "ID_1614"), 0, wxRIGHT, 12);
    column->Add(options, 0, wxALL, 6);

    auto* widths = new wxFlexGridSizer(3, 4, 6);
    for (auto [edit, unit, label] :
         {std::tuple{IDC_LEFTWIDTH, IDC_UNIT1, "ID_1615"}, std::tuple{IDC_RIGHTWIDTH, IDC_UNIT2, "ID_1616"}}) {
        widths->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        widths->Add(new wxTextCtrl(this, edit, wxString(), wxDefaultPosition, wxSize(90, -1)));
        widths->Add(new wxStaticText(this, unit, "m"), 0, wxALIGN_CENTER_VERTICAL);
    }
    column->Add(widths, 0, wxALL, 6);

    // Seven columns give two rows: the buttons 1091 to 1097 above and their samples 1098 to 1104
    // below. The buttons are made in a loop of their own, so they follow one another as a single
    // radio group.
    auto* fills = new wxFlexGridSizer(7, 4, 6);
    for (int k = 0; k < 7; ++k)
        fills->Add(new wxRadioButton(this, IDC_FILLSTYLE0 + k, wxString(), wxDefaultPosition, wxDefaultSize,
                                     k == 0 ? wxRB_GROUP : 0),
                   0, wxALIGN_CENTER);
    for (int k = 0; k < 7; ++k)
        fills->Add(
            new StylePicture(this, IDC_FILLSAMPLE0 + k, wxSize(36, 20), [this, k](CDC& dc, int32_t w, int32_t h) {
                DrawFillSample(dc, w, h, k, m_values.m_crFill);
            }));
    column->Add(fills, 0, wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    m_ddxLeft.SetRange(0.0f, 1000.0f);
    m_ddxRight.SetRange(0.0f, 1000.0f);
    m_ddxLeft.SetStyle(Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
    m_ddxRight.SetStyle(Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
    m_ddxLeft.SetGFormat(6);
    m_ddxRight.SetGFormat(6);
    // Only these three fields take part in the data exchange. Check boxes, radio buttons, colours
    // and the layer are set in OnInitDialog and read in OnCommand or OnOK.
    AddControl(&m_ddxLinetype);
    AddControl(&m_ddxLeft);
    AddControl(&m_ddxRight);
}

// Serves both check boxes and radio buttons. An id that is missing or belongs to another kind of
// control is ignored, as dynamic_cast then yields null.
void CLineStyleDlg::Check(int id, bool on)
{
    wxWindow* w = FindWindow(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(w))
        box->SetValue(on);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(w))
        radio->SetValue(on);
}

// Counterpart of Check; an id that is neither a check box nor a radio button reads as not checked.
bool CLineStyleDlg::IsChecked(int id) const
{
    wxWindow* w = FindWindow(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(w)) return radio->GetValue();
    return false;
}

// Fills the controls from m_values before calling the base class, whose initialisation brings the
// exchanged fields to the screen through PreTranslateData. Values, combo entries and conversion
// factors must therefore be ready by then. Without a drawing only the base class runs.
int CLineStyleDlg::OnInitDialog()
{
    const wxBitmap icon = KZVLib::LoadLibraryBitmap(kIconId);
    if (icon.IsOk()) {
        wxIcon big;
        big.CopyFromBitmap(icon);
        SetIcon(big);
    }
    if (!m_pDraw) return DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    m_values.Load(m_handler, *m_pDraw);
    m_pLayer->Reset(m_pDraw);
    m_pLayer->SetCurLayer(m_values.m_pLayer);
    for (CXTPDrawColorPicker* picker : {m_pLineColor, m_pFillColor}) {
        picker->ModifyCPStyle(0, kPickerDialogBit);
        picker->SetLayer(m_values.m_pLayer);
    }
    m_pLineColor->SetColor(m_values.m_crLine);
    m_pFillColor->SetColor(m_values.m_crFill);
    const wxString unit = g_LibSettings.GetLengthUnitName();
    for (int id : {IDC_UNIT1, IDC_UNIT2})
        if (wxWindow* label = FindWindow(id)) label->SetLabel(unit);
    // Entries are added in table order, so a combo index is also the index of the linetype in the
    // table. A linetype named DASHED with the description "__ __" appears as "DASHED | __ __";
    // without a description the name stands alone.
    if (auto* combo = dynamic_cast<wxChoice*>(FindWindow(IDC_LINETYPE))) {
        const SymbolTable& linetypes = *m_pDraw->GetLinetypes();
        for (size_t i = 0; i < linetypes.GetNumItems(); ++i) {
            const auto* lt = static_cast<const Linetype*>(linetypes.GetItem(i));
            combo->Append(lt->GetDescription().empty() ? lt->GetName() : lt->GetName() + L" | " + lt->GetDescription());
        }
    }
    const LineStyleValues& v = m_values;
    // Runs over the ids 1001 to 1006, both groups of line ends, and relies on them being
    // consecutive.
    for (int id = IDC_START_NONE; id <= IDC_END_BAR; ++id) Tavlin::DDXControlList::EnableDlgItem(id, v.m_bEndsAllowed);
    if (v.m_bEndsAllowed) {
        // The choice is an offset within the group: a start choice of 1 checks 1001 + 1 = 1002,
        // IDC_START_ARROW.
        Check(IDC_START_NONE + v.StartChoice(), true);
        Check(IDC_END_NONE + v.EndChoice(), true);
    }
    Tavlin::DDXControlList::EnableDlgItem(IDC_CORNERS, v.m_bCornersAllowed);
    if (v.m_bCornersAllowed) Check(IDC_CORNERS, (v.m_nStyle & LineStyleValues::kCorners) != 0);
    Tavlin::DDXControlList::EnableDlgItem(IDC_LEFTWIDTH, v.m_bWidthsAllowed);
    Tavlin::DDXControlList::EnableDlgItem(IDC_RIGHTWIDTH, v.m_bWidthsAllowed);
    Tavlin::DDXControlList::EnableDlgItem(IDC_FILL, v.m_bFillAllowed);
    for (int k = 0; k < 7; ++k) Tavlin::DDXControlList::EnableDlgItem(IDC_FILLSTYLE0 + k, v.m_bFillAllowed);
    if (v.m_bFillAllowed) {
        Check(IDC_FILL, (v.m_nStyle & LineStyleValues::kFill) != 0);
        Check(IDC_FILLSTYLE0 + v.FillStyleButton(), true);
    }
    // The factor is known only from the settings, so it is set here and not with the ranges in the
    // constructor, and before the base class shows the widths.
    const float factor = float(g_LibSettings.GetLengthFactor());
    m_ddxLeft.SetConvFactor(factor);
    m_ddxRight.SetConvFactor(factor);
    DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    // The language's texts are longer than the placeholders the layout saw.
    Layout();
    Fit();
    return 1;
}

// Acts only when the controls are being loaded; on saving it must leave the members alone, as they
// are about to receive the typed values.
void CLineStyleDlg::PreTranslateData(ui::DataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) return;
    m_ddxLinetype.m_value = m_values.m_nLinetype;
    m_ddxLeft.m_value = m_values.m_fLeftWidth;
    m_ddxRight.m_value = m_values.m_fRightWidth;
}

// Mirror of PreTranslateData: takes over the fields once a save has read them, and does nothing on
// a load.
void CLineStyleDlg::PostTranslateData(ui::DataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate) return;
    m_values.m_nLinetype = m_ddxLinetype.m_value;
    m_values.m_fLeftWidth = m_ddxLeft.m_value;
    m_values.m_fRightWidth = m_ddxRight.m_value;
}

// Repaints what depends on m_values. The line-end samples are left out because they draw from
// their fixed k alone. No erase is asked for, since each picture fills its own background.
void CLineStyleDlg::RedrawPictures()
{
    for (int id = IDC_FILLSAMPLE0; id < IDC_FILLSAMPLE0 + 7; ++id)
        if (wxWindow* w = FindWindow(id)) w->Refresh(false);
    if (wxWindow* preview = FindWindow(IDC_PREVIEW)) preview->Refresh(false);
}

// Returns true for what it has dealt with; everything else, the focus changes of the width fields
// included, goes on to the base class.
bool CLineStyleDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == int(kColorChoiceChanged) && (id == IDC_LINECOLOR || id == IDC_FILLCOLOR)) {
        if (id == IDC_LINECOLOR)
            m_values.ChooseLineColor(m_pLineColor->GetColor());
        else
            m_values.ChooseFillColor(m_pFillColor->GetColor());
        RedrawPictures();
        return true;
    }
    if (code == ui::BN_CLICKED) {
        if (id >= IDC_START_NONE && id <= IDC_START_BAR) {
            m_values.ChooseStart(id - IDC_START_NONE);
            return true;
        }
        if (id >= IDC_END_NONE && id <= IDC_END_BAR) {
            m_values.ChooseEnd(id - IDC_END_NONE);
            return true;
        }
        if (id == IDC_CORNERS) {
            m_values.SetCorners(IsChecked(IDC_CORNERS));
            return true;
        }
        if (id == IDC_FILL) {
            m_values.SetFillOn(IsChecked(IDC_FILL));
            RedrawPictures();
            return true;
        }
        if (id >= IDC_FILLSTYLE0 && id < IDC_FILLSTYLE0 + 7) {
            m_values.ChooseFillStyle(id - IDC_FILLSTYLE0);
            RedrawPictures();
            return true;
        }
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_LAYER) {
        m_values.ChooseLayer(m_pLayer->GetCurLayer());
        // The pickers get the new layer after ChooseLayer has stored it, since a by-layer colour
        // is shown in that layer's colour.
        for (CXTPDrawColorPicker* picker : {m_pLineColor, m_pFillColor}) picker->SetLayer(m_values.m_pLayer);
        RedrawPictures();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_LINETYPE) {
        // The chosen index is not read here; PostTranslateData fetches it when OK saves the
        // fields.
        if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetFocus();
        return true;
    }
    // Entering or leaving either width field marks the widths as changed, even if the number stays
    // the same.
    if ((code == ui::EN_SETFOCUS || code == ui::EN_KILLFOCUS) && (id == IDC_LEFTWIDTH || id == IDC_RIGHTWIDTH))
        m_values.m_bWidthsChanged = 1;
    return DDXDialogBase<KZVLib::CKZVDialog>::OnCommand(code, id, control);
}

void CLineStyleDlg::OnOK()
{
    // A field that fails validation keeps the dialog open with nothing applied.
    if (!m_pDraw || !UpdateData(true)) return;
    // The search starts at 1, so the first button and no button both give 0; with 1094 checked the
    // result is 3.
    int button = 0;
    for (int k = 1; k < 7; ++k)
        if (IsChecked(IDC_FILLSTYLE0 + k)) button = k;
    m_values.m_nFillStyle = uint16_t(button);
    // A corner box the selection does not offer leaves the bit as it was.
    if (m_values.m_bCornersAllowed) {
        const bool on = IsChecked(IDC_CORNERS);
        m_values.m_nStyle = on ? uint16_t(m_values.m_nStyle | LineStyleValues::kCorners)
                               : uint16_t(m_values.m_nStyle & ~LineStyleValues::kCorners);
    }
    // With no layer chosen in the combo box, the layer already held in m_values stays.
    if (Layer* layer = m_pLayer->GetCurLayer()) m_values.m_pLayer = layer;
    m_values.Apply(m_handler, *m_pDraw);
    EndDialog(ui::IDOK);
}

} // namespace Zeichna
