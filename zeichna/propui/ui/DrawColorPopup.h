#pragma once
// The colour popup of the colour button and the grid's colour item: the
// palette's cells in a transient window that a click outside closes. The end
// of a choice goes to every listener window that still exists.
#include "zeichna/propui/ColorPopupModel.h"

#include <wx/event.h>
#include <wx/popupwin.h>
#include <wx/weakref.h>

#include <vector>

namespace Zeichna {

class ColorChoiceEvent : public wxCommandEvent {
public:
    ColorChoiceEvent(wxEventType type = wxEVT_NULL, uint32_t message = 0, COLORREF color = 0, int caller = 0)
        : wxCommandEvent(type), m_message(message), m_color(color), m_caller(caller)
    {}
    wxEvent* Clone() const override { return new ColorChoiceEvent(*this); }
    uint32_t GetMessage() const { return m_message; }
    COLORREF GetColor() const { return m_color; }
    int GetCaller() const { return m_caller; }

private:
    uint32_t m_message;
    COLORREF m_color;
    int m_caller;
};

wxDECLARE_EVENT(EVT_DRAW_COLOR_CHOICE, ColorChoiceEvent);

// The full colour dialog on the toolkit's colour chooser.
class WxFullColorDialog : public FullColorDialog {
public:
    explicit WxFullColorDialog(wxWindow* parent) : m_parent(parent) {}
    bool Run(COLORREF current, uint32_t styleBits, COLORREF& chosen) override;

    // Tests answer the dialog instead; null restores the real one.
    static void SetReplacement(FullColorDialog* dialog);
    static FullColorDialog* Replacement();

private:
    wxWindow* m_parent;
};

class CXTPDrawColorPopup : public wxPopupTransientWindow {
public:
    // parent: the window that opens the popup and hears 10026.
    CXTPDrawColorPopup(wxWindow* parent, bool autoDelete, int callerValue);
    ~CXTPDrawColorPopup() override;

    // Builds the cells and shows the popup below `owner` (screen coordinates);
    // false, and nothing shown, when the window is gone.
    bool Create(const wxRect& owner, uint32_t style, COLORREF current, COLORREF defaultColor,
                const DrawColorEntry* palette = g_DrawColorTable, size_t count = kDrawColorCount);
    void AddListener(wxWindow* listener);
    // Before Create: the frame follows the theme.
    void SetTheme(int theme) { m_nTheme = theme; }
    int GetTheme() const { return m_nTheme; }

    gdi::SIZE CalcSize() const { return m_model.CalcSize(); }
    const ColorPopupModel& Model() const { return m_model; }
    ColorPopupModel& Model() { return m_model; }
    void OnEndSelection(int index, int callerValue);
    int GetCallerValue() const { return m_nCaller; }
    bool IsEnded() const { return m_bEnded; }

protected:
    // The popup's own share of its notifications; true when handled.
    virtual bool OnOwnNotification(const ColorChoiceEvent&) { return false; }
    void OnDismiss() override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void Finish();

    ColorPopupModel m_model;
    bool m_bAutoDelete;
    int m_nCaller;
    int m_nTheme = kFlatPopupTheme;
    bool m_bEnded = false;
    bool m_bInDialog = false;
    std::vector<wxWeakRef<wxWindow>> m_listeners;
    wxWeakRef<wxWindow> m_parent;
};

} // namespace Zeichna
