#pragma once
// The line-style dialog: linetype, layer, line and fill colour, line ends,
// filleted corners, widths and fill of the selection, or of what is drawn
// next when nothing is selected.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/gdi/Surface.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/propui/LineStyleValues.h"

#include <functional>

namespace Zeichna {

class CDxfDraw;
class CLayerComboBox;
class CXTPDrawColorPicker;
class DrawHandler;

// A static picture the dialog paints on the library's device.
class StylePicture : public wxWindow {
public:
    using Paint = std::function<void(CDC&, int32_t w, int32_t h)>;
    StylePicture(wxWindow* parent, int id, const wxSize& size, Paint paint);
    const gdi::BackBuffer& Buffer() const { return m_buffer; }

private:
    Paint m_paint;
    gdi::BackBuffer m_buffer;
};

class CLineStyleDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 122;
    static constexpr int kIconId = 178;
    enum : int {
        IDC_LINETYPE = 1000,
        IDC_START_NONE = 1001,
        IDC_START_ARROW = 1002,
        IDC_START_BAR = 1003,
        IDC_END_NONE = 1004,
        IDC_END_ARROW = 1005,
        IDC_END_BAR = 1006,
        IDC_SAMPLE_PLAIN = 1007,
        IDC_FILL = 1010,
        IDC_LINECOLOR = 1011,
        IDC_PREVIEW = 1012,
        IDC_FILLCOLOR = 1013,
        IDC_CORNERS = 1028,
        IDC_LEFTWIDTH = 1089,
        IDC_RIGHTWIDTH = 1090,
        IDC_FILLSTYLE0 = 1091,
        IDC_FILLSAMPLE0 = 1098,
        IDC_UNIT1 = 1105,
        IDC_UNIT2 = 1106,
        IDC_LAYER = 1111
    };

    CLineStyleDlg(DrawHandler& handler, wxWindow* parent);

    int OnInitDialog() override;
    void OnOK() override;
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // Set by the caller before the dialog runs.
    CDxfDraw* m_pDraw = nullptr;
    LineStyleValues m_values;

private:
    void RedrawPictures();
    void Check(int id, bool on);
    bool IsChecked(int id) const;

    DrawHandler& m_handler;
    CXTPDrawColorPicker* m_pLineColor = nullptr;
    CXTPDrawColorPicker* m_pFillColor = nullptr;
    CLayerComboBox* m_pLayer = nullptr;
    Tavlin::DDXCBIndex m_ddxLinetype{IDC_LINETYPE, Tavlin::DDXControl::Manual};
    Tavlin::DDXFloat m_ddxLeft{IDC_LEFTWIDTH, Tavlin::DDXControl::Manual};
    Tavlin::DDXFloat m_ddxRight{IDC_RIGHTWIDTH, Tavlin::DDXControl::Manual};
};

} // namespace Zeichna
