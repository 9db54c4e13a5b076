#pragma once
// Choosing the language file: the first-start dialog with one radio button
// per language, and the combo box of the options.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>

#include <map>
#include <string>

namespace KZVLib {

struct LanguageEntry {
    const wchar_t* name;
    const wchar_t* library;
    int itemData;
    int dialogIndex;
    int controlId;  // 0: no radio button
    int flagBitmap; // 0: no flag
};

// The 24 languages in the order of the combo box.
const LanguageEntry* Languages(size_t* count);

class CLanguageSelDlg : public wxDialog {
public:
    explicit CLanguageSelDlg(wxWindow* parent);
    // The language file of the selected radio button; "eng64.dll" for an
    // index outside the table.
    std::wstring GetSelLanguage() const;
    int m_nLanguage = 7;

    // The index of the language file in use, or German.
    static int IndexOfLanguage(const std::wstring& library);
    // The flag beside a radio button, or null for a language without one.
    wxStaticBitmap* GetFlagControl(int controlId) const;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    std::map<int, wxStaticBitmap*> m_flags;
};

class CLanguageSelCombo : public wxChoice {
public:
    CLanguageSelCombo(wxWindow* parent, int id);
    void AddLanguages();
    void SelectLanguage(std::wstring library);
    // Applies the selected language through the application object.
    void ChangeAppLanguage();
};

} // namespace KZVLib
