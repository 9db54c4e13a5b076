#pragma once
// The dialog and window bases of the system: a resizable dialog that labels
// itself from the language file, the file dialog, and the bitmap button.
#include "platform/ui/Dialog.h"

#include <wx/button.h>
#include <wx/filedlg.h>

#include <cstdint>
#include <string>

namespace KZVLib {

// A help request: for a window (F1 in a control or the dialog) or a menu item.
enum : int { HELPINFO_WINDOW = 1, HELPINFO_MENUITEM = 2 };
struct HelpInfo {
    int iContextType = HELPINFO_WINDOW;
    int iCtrlId = 0;
    uint32_t dwContextId = 0;
};

class CKZVDialog : public ui::Dialog {
public:
    // A dialog whose controls the derived class builds; templateId names it.
    CKZVDialog(int templateId, wxWindow* parent);
    // The library's plain dialog 2000: OK and Cancel.
    explicit CKZVDialog(wxWindow* parent);

    // Loads the controls, then replaces the "ID_n" placeholders of the
    // dialog and its controls; always 1.
    int OnInitDialog() override;
    void EnableDlgItem(int id, int enable);
    int GetTemplateId() const { return m_templateId; }
    // A request for a window opens the application's help for its context
    // (the control's number, or the dialog's template) as a pop-up; always 1.
    virtual int OnHelpInfo(const HelpInfo* info);

private:
    int m_templateId;
};

// Flags of the file dialog, in the numbers the callers pass.
enum : uint32_t {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_ENABLESIZING = 0x800000,
};

class CKZVFileDialog : public wxFileDialog {
public:
    // filter in the form "Text (*.txt)|*.txt|All (*.*)|*.*||".
    CKZVFileDialog(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                   const std::wstring& filter, wxWindow* parent);
    uint32_t GetFlags() const { return m_flags; }
    // The file name the dialog was opened with.
    const std::wstring& GetInitialPath() const { return m_initialPath; }
    const std::wstring& GetDefaultExt() const { return m_defaultExt; }
    // The toolkit's form of a filter.
    static wxString ToWxFilter(const std::wstring& filter);

    // The chosen files, each with the default extension added when the user
    // gave a name without one.
    wxString GetPath() const override;
    void GetPaths(wxArrayString& paths) const override;
    wxString GetFilename() const override;
    void GetFilenames(wxArrayString& files) const override;

    // A chosen path as the dialog gives it back: a name without an extension
    // gets the default one. An open dialog keeps the name as given when only
    // that file exists.
    std::wstring WithDefaultExt(const std::wstring& path) const;

private:
    uint32_t m_flags;
    std::wstring m_initialPath;
    std::wstring m_defaultExt;
};

// A push button with a bitmap of the library and a tooltip from the language
// file, put on a button the dialog already has.
class CKZVBmpButton {
public:
    CKZVBmpButton() = default;
    // True when the dialog has the button. A missing bitmap leaves it
    // without an image; tooltip -1 gives none.
    bool SubclassDlgItem(int id, wxWindow* parent, int bitmap, int tooltip);
    wxButton* GetButton() const { return m_button; }
    bool HasBitmap() const { return m_hasBitmap; }

private:
    wxButton* m_button = nullptr;
    bool m_hasBitmap = false;
};

// A bitmap of the library, looked up as bitmaps/<number>.png beside the
// program, else the library's own drawn picture; invalid when there is none.
wxBitmap LoadLibraryBitmap(int number);
wxImage LoadLibraryImage(int number);

} // namespace KZVLib
