#pragma once
// The values window: the value report as formatted text the user may edit,
// format, save, open and print. It has menu 107, the format bar and context
// menu 282; the report itself is g_ValuesWnd's, shown here through the
// refresh view. The plan view makes it hidden; closing only hides it.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/windows/planview/PlanViewHooks.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxMenu;
class wxRichTextCtrl;
class ToolWindow;
namespace gdi {
struct LOGFONTW;
}

class CValuesWindow : public KZVLib::CKZVXTPWindowBase, public CValuesWnd::RefreshView {
public:
    enum : int {
        IDR_MENU = 107,
        IDR_CONTEXT = 282,
        IDC_TEXT = 10,
        ID_BOLD = 32837,
        ID_ITALIC = 32838,
        ID_UNDERLINE = 32839,
        ID_ALIGN_LEFT = 32840,
        ID_CENTRE = 32841,
        ID_ALIGN_RIGHT = 32842,
        ID_BULLETS = 32844,
        // What print and preview post to the plan view.
        ID_PRINT_VALUES = 32782,
        ID_PREVIEW_VALUES = 32783,
    };

    CValuesWindow(wxWindow* parent, const PlanToolWindowSpec& place);
    ~CValuesWindow() override;

    ToolWindow* AsToolWindow();
    wxRichTextCtrl* GetTextCtrl() const { return m_edit; }

    // A command of the menus, the format bar or the context menu; false when
    // nothing handles it.
    bool OnCommandId(int id);
    // The commands OnCommandId carries out: the values' file and report
    // commands, the editing and the format commands.
    static const std::vector<int>& HandledCommands();
    // Menu 107 in the language now loaded, with the format bar.
    void ReloadMenu();
    // The checks and enables of the menu and the format buttons, which follow
    // the selection.
    void UpdateCommands();
    // Greys or enables the first three menus (File, Edit, Report).
    void EnableMenu(bool enable);
    // The right button or the context-menu key at a screen point ((-1, -1)
    // from the keyboard); the chosen command is carried out.
    void OnContextMenu(wxPoint screen);
    // The point the context menu opens at, false when the request is ignored.
    bool ContextMenuPoint(wxPoint& screen) const;
    // Sub-menu 0 of menu 282 with the customisation item; null without it.
    std::unique_ptr<wxMenu> BuildContextMenu() const;
    // How the pop-up is shown and a command chosen (wxID_NONE for none); the
    // tests answer it.
    void SetPopupChooser(std::function<int(wxMenu&, const wxPoint&)> chooser) { m_chooser = std::move(chooser); }

    // The shared text font over the text, the report rebuilt first when asked.
    void TakeTextFont(const gdi::LOGFONTW& font, bool refresh);

    // Refresh view.
    bool IsVisible() const override;
    bool IsMinimised() const override;
    void ShowText(bool show) override;
    void ClearText() override;
    void SetCaption(const std::wstring& caption) override;
    void ApplyTextFont() override;
    void GetRectangle(int rect[4]) const override;
    void SavePlacement() override;
    void RestorePlacement() override;
    bool AskFileName(std::wstring& path, bool save, const std::wstring& filter,
                     const std::wstring& defaultExt) override;
    void TakeEdits() override;
    void LockMenus(bool locked) override;

private:
    void LoadMenu();
    // The document into the control, as unmodified text.
    void LoadText();
    void OnFontDialog();
    void ApplyFormat(int id);
    void ToggleBullets();
    void OnShowWindow(bool show);
    void LayOut();

    wxRichTextCtrl* m_edit = nullptr;
    std::function<int(wxMenu&, const wxPoint&)> m_chooser;
    bool m_bMenuEnabled = true;
    // Formats applied since the text was loaded (typing marks the control).
    bool m_bFormatted = false;
    // Where the window first shows, from the plan view's top left [pixels].
    wxPoint m_firstPlace;
    bool m_bPlaced = false;
    class Tool;
    std::unique_ptr<Tool> m_tool;
};

// The window while it exists.
extern CValuesWindow* g_hwndValuesWnd;

// The factory of the plan view's values-window slot, and the links of the
// report to the program (template writer, backward impact dialog, print text).
void InstallValuesWindow(wxWindow* mainFrame);
void RemoveValuesWindow();
