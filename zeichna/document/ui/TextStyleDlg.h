#pragma once
// The text-style command's dialog: the font of new texts, chosen through the
// toolkit's font chooser, beside the controls of TextStyleHookProc (height,
// text and layer of new texts), which it hands its events to.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/gdi/Gdi.h"
#include "zeichna/document/TextStyleHook.h"

#include <wx/fontpicker.h>

#include <vector>

class wxComboBox;
class wxScrollBar;
class wxStaticText;
class wxTextCtrl;

namespace Zeichna {

enum : int { IDD_TEXTSTYLE = 124, IDC_TEXTSTYLE_FONT = 1136 };

class CTextStyleDlg : public KZVLib::CKZVDialog, public TextStyleWindow {
public:
    // The handler is the dialog's custom data; font the record shown and
    // written back on OK.
    CTextStyleDlg(DrawHandler* handler, gdi::LOGFONTW* font, wxWindow* parent = nullptr);

    int OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    DrawHandler* GetHandler() const override { return m_pHandler; }
    std::wstring GetItemText(int id) const override;
    void SetItemText(int id, const std::wstring& text) override;
    void SetScrollRange(int low, int high) override;
    void SetScrollPos(int pos) override;
    void ResetLayers(CDxfDraw* drawing) override;
    void SetCurLayer(Layer* layer) override;
    Layer* GetCurLayer() const override;
    void SetupWindowTexts() override;
    void EndDialog(int result) override { KZVLib::CKZVDialog::EndDialog(result); }
    void ShowContextHelp(int controlId) override;

private:
    int Hook(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        return TextStyleHookProc(*this, message, wParam, lParam);
    }

    DrawHandler* m_pHandler;
    gdi::LOGFONTW* m_pFont;
    wxFontPickerCtrl* m_pFontPicker = nullptr;
    wxStaticText* m_pUnit = nullptr;
    wxTextCtrl* m_pHeight = nullptr;
    wxScrollBar* m_pScroll = nullptr;
    wxTextCtrl* m_pText = nullptr;
    wxComboBox* m_pLayers = nullptr;
    std::vector<Layer*> m_layers;
};

// The text-style command: shows the dialog for the controller; IDOK or
// IDCANCEL.
int DoTextStyleDialog(DrawHandler* handler, gdi::LOGFONTW* font, wxWindow* parent = nullptr);

} // namespace Zeichna
