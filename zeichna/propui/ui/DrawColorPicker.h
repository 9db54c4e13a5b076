#pragma once
// The colour button of the dialogs: a swatch of the current colour (the
// inherited ones by name) and an arrow; a click opens the colour popup, and
// a changed colour reaches the dialog as command 10028 of the button.
#include "zeichna/propui/ColorSwatches.h"

#include <wx/control.h>
#include <wx/weakref.h>

#include <string>

namespace Zeichna {

class CXTPDrawColorPopup;
class ColorChoiceEvent;
class Layer;

class CXTPDrawColorPicker : public wxControl {
public:
    CXTPDrawColorPicker(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxSize(90, 24));

    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }
    void SetDefaultColor(COLORREF color) { m_default = color; }
    COLORREF GetDefaultColor() const { return m_default; }
    void ModifyCPStyle(uint32_t remove, uint32_t add) { m_style = (m_style & ~remove) | add; }
    uint32_t GetCPStyle() const { return m_style; }
    // A table of the button's own in place of the standard colours.
    void SetCustomColors(const DrawColorEntry* colors, size_t count)
    {
        m_custom = colors;
        m_customCount = count;
    }

    void SetLayer(const Layer* layer);
    const Layer* GetLayer() const { return m_layer.Get(); }

    virtual std::wstring GetButtonText() const { return ButtonText(m_color); }
    static COLORREF GetContrastColorImpl(COLORREF color) { return Zeichna::GetContrastColorImpl(color); }
    virtual COLORREF GetContrastColor() const { return ButtonContrastColor(m_color, m_layer.Get()); }
    virtual void DrawColorPicker(CDC& dc);

    // Opens the popup below the button.
    void OnShowPopup();
    CXTPDrawColorPopup* GetPopup() const { return m_popup.get(); }
    int GetRepaints() const { return m_nRepaints; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(90, 24); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnChoice(ColorChoiceEvent& event);
    void Repaint();

    COLORREF m_color = 0;
    COLORREF m_default = 0;
    uint32_t m_style = 0;
    const DrawColorEntry* m_custom = nullptr;
    size_t m_customCount = 0;
    ColorPickerLayer m_layer;
    wxWeakRef<CXTPDrawColorPopup> m_popup;
    int m_nRepaints = 0;
};

} // namespace Zeichna
