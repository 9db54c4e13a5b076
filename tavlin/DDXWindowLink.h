#pragma once
// What the bindings ask of a dialog's controls. The window library gives its
// link when it loads; without one a binding finds no control, as in a dialog
// that has none of its ids, so that the bindings of the drawing tools and
// their logic work in a program without windows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class wxTextEntry;
class wxWindow;

namespace ui {
class DataExchange;
}

namespace Tavlin {

class DDXWindowLink {
public:
    virtual ~DDXWindowLink() = default;

    // The control's state before (1 enabled, 1 shown); 0 when the dialog has
    // no control of that id.
    virtual int EnableItem(wxWindow* dialog, int id, int enable);
    virtual int ShowItem(wxWindow* dialog, int id, int show);
    // The window whose notifications are ignored while its data are
    // exchanged; per thread.
    virtual wxWindow* LockoutWindow() const;
    virtual void SetLockoutWindow(wxWindow* window);
    // The id a dialog's logic knows the control by.
    virtual int ControlId(const wxWindow* control) const;

    // The exchange's edit control of that id, recorded as the one it is at;
    // null when the dialog has none.
    virtual wxWindow* PrepareEditCtrl(ui::DataExchange* pDX, int id);
    // Focuses the recorded control and throws the user exception.
    [[noreturn]] virtual void Fail(ui::DataExchange* pDX);

    // An edit control's text entry; null when it has none.
    virtual wxTextEntry* TextEntryOf(wxWindow* window) const;
    // Calls edited on each of the user's edits of a combo box; a combo box
    // has no modified mark of its own.
    virtual void WatchComboEdits(wxWindow* window, std::function<void()> edited);
    virtual bool IsShown(const wxWindow* window) const;
    virtual void SetFocus(wxWindow* window);
    virtual std::wstring GetText(const wxTextEntry* entry) const;
    virtual void SetText(wxTextEntry* entry, const std::wstring& text);
    virtual void SelectAll(wxTextEntry* entry);
    // end -1: to the end of the text.
    virtual void SetSelection(wxTextEntry* entry, long start, long end);
    virtual void SetEditable(wxTextEntry* entry, bool editable);
    // The exchanges of check boxes, radio groups (by the index of the checked
    // button), and the selection of combo and list boxes; each records its
    // control in the exchange.
    virtual void ExchangeCheck(ui::DataExchange* pDX, int id, int& value);
    virtual void ExchangeRadio(ui::DataExchange* pDX, int id, int& value);
    virtual void ExchangeCBIndex(ui::DataExchange* pDX, int id, int& index);
    virtual void ExchangeLBIndex(ui::DataExchange* pDX, int id, int& index);
    // The item data of a box's entries; none when the dialog has no such box
    // or it keeps no data.
    virtual std::optional<std::vector<intptr_t>> ItemData(wxWindow* dialog, int id) const;
    // The range and position of a spin button, recorded in the exchange.
    virtual void SetSpin(ui::DataExchange* pDX, int spinId, int minimum, int maximum, int position);

    // The modified mark of a text control; none for other windows.
    virtual std::optional<bool> TextModified(const wxWindow* window) const;
    virtual void SetTextModified(wxWindow* window, bool modified);
};

DDXWindowLink& TheDDXWindowLink();
// Not owned; null puts the link without windows back.
void SetDDXWindowLink(DDXWindowLink* link);

// Makes a window the lockout window for the life of a scope.
class DDXLockout {
public:
    explicit DDXLockout(wxWindow* window) : m_previous(TheDDXWindowLink().LockoutWindow())
    {
        TheDDXWindowLink().SetLockoutWindow(window);
    }
    ~DDXLockout() { TheDDXWindowLink().SetLockoutWindow(m_previous); }
    DDXLockout(const DDXLockout&) = delete;
    DDXLockout& operator=(const DDXLockout&) = delete;

private:
    wxWindow* m_previous;
};

} // namespace Tavlin
