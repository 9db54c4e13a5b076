#pragma once
// The colour selector of a command bar: the inherited colours, the standard
// colours, the user colours and the more-colours button as cells of one
// control. A chosen cell sets the control's colour and executes its command,
// which the owner hears as notification 100 with the colour.
#include "zeichna/propui/ColorSelectorModel.h"

#include <wx/control.h>

#include <functional>

namespace Zeichna {

class CXTPDrawColorSelectorControl : public wxControl {
public:
    static constexpr int kChosen = 100;

    CXTPDrawColorSelectorControl(wxWindow* parent, int id);

    // A new control of the same command that starts at colour 0.
    CXTPDrawColorSelectorControl* Clone(wxWindow* parent) const;

    COLORREF GetColor() const { return m_model.GetColor(); }
    void SetColor(COLORREF color);
    void SetSelectedItem(int index);
    RECT GetRect(int index) const { return m_model.GetRect(index); }
    int GetItemCount() const { return m_model.GetItemCount(); }
    int HitTest(POINT p) const;
    static bool LookUpColor(COLORREF color) { return ColorSelectorModel::LookUpColor(color); }
    const ColorSelectorModel& Model() const { return m_model; }

    // The owner's handler of the executed command (code 100, colour).
    void SetExecuteHandler(std::function<void(int code, COLORREF color)> handler) { m_onExecute = std::move(handler); }
    // Where the bar's update reads the colour to show; none leaves it.
    void SetColorSource(std::function<COLORREF()> source) { m_colorSource = std::move(source); }

    // 0 loses the selection, 2 and 3 take it going forward and backward.
    void OnSetSelected(int code);
    void OnIdleUpdate();
    // A click on a cell: by the keyboard on the hot cell, else under the point.
    void OnClick(bool keyboard, POINT p);
    bool OnHookKeyDown(int keyCode);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnExecute();
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void Redraw();
    RECT ControlRect() const;

    ColorSelectorModel m_model;
    std::function<void(int, COLORREF)> m_onExecute;
    std::function<COLORREF()> m_colorSource;
};

} // namespace Zeichna
