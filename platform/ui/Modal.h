#pragma once
// Common dialogs (file and folder choosers) run modally through one place, so
// that window tests can answer them as the user would.
#include <functional>
#include <optional>
#include <string>

class wxDialog;

namespace ui {

// The dialog's ShowModal, or the installed answerer's result.
int RunModal(wxDialog& dialog);

// Answers every modal dialog run through RunModal for the life of a scope:
// the function may fill the dialog in and returns the button (wxID_OK, ...).
class ScopedModalAnswer {
public:
    explicit ScopedModalAnswer(std::function<int(wxDialog&)> answer);
    ~ScopedModalAnswer();
    ScopedModalAnswer(const ScopedModalAnswer&) = delete;
    ScopedModalAnswer& operator=(const ScopedModalAnswer&) = delete;
    int Count() const { return m_count; }
    // The path the answered file or folder chooser ends with (the toolkit's
    // native choosers take no path before they are shown).
    void Choose(std::wstring path) { m_chosen = std::move(path); }

private:
    std::function<int(wxDialog&)> m_answer;
    std::optional<std::wstring> m_chosen;
    ScopedModalAnswer* m_previous;
    int m_count = 0;
    friend int RunModal(wxDialog& dialog);
    friend std::wstring ChosenPath(wxDialog& dialog);
};

// The path a file or folder chooser ended with; empty for other dialogs.
std::wstring ChosenPath(wxDialog& dialog);

} // namespace ui
