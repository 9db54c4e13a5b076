#pragma once
// The resizable tool window with command bars from which the program's tool
// windows derive: the bars stay stretched across the top, and their
// controls are reached by command number.
#include "platform/ui/CommandBars.h"
#include "platform/ui/Dialog.h"

#include <wx/sizer.h>

#include <memory>
#include <string>

namespace KZVLib {

// Menu states as the callers compare them.
enum : int { MF_DISABLED = 0x2, MF_CHECKED = 0x8 };

class CKZVXTPWindowBase : public ui::Dialog {
public:
    // The third number has no effect.
    CKZVXTPWindowBase(int templateId, wxWindow* parent, int unused = 0);
    CKZVXTPWindowBase();
    ~CKZVXTPWindowBase() override;

    // Makes the window's command bars (once); the window has none before.
    ui::CommandBars* InitCommandBars();
    ui::CommandBars* GetCommandBars() const { return m_commandBars.get(); }
    // Where the derived window puts its controls, below the bars.
    wxSizer* GetContentSizer() const { return m_content; }
    int GetTemplateId() const { return m_templateId; }

    // Each finds the visible control with the number anywhere in the bars,
    // and does nothing or gives the neutral result without one.
    void HideMenuItem(int id);
    std::wstring MyGetMenuString(int id);
    void MyEnableMenuItem(int id, int enable);
    void SetMenuCheck(int id, int check);
    int GetMenuCheck(int id);
    // MF_DISABLED and MF_CHECKED; 0 for an unknown number.
    int GetMenuState(int id);
    void SetTooltipText(int id, const std::wstring& text);

    // The layout of the bars in an XML file (root "Settings", section
    // "CommandBars"). A file that cannot be read whole changes nothing.
    void ImportCmdBarSettings(std::wstring path);
    void ExportCmdBarSettings(std::wstring path);

    // The bars across the top of the client area, stretched to its width.
    void RepositionBars();

    // While one lives, the changes above lay the bars out once, when the
    // last one goes, instead of after each change.
    class LayoutBatch {
    public:
        explicit LayoutBatch(CKZVXTPWindowBase& window);
        ~LayoutBatch();
        LayoutBatch(const LayoutBatch&) = delete;
        LayoutBatch& operator=(const LayoutBatch&) = delete;

    private:
        CKZVXTPWindowBase& m_window;
    };

protected:
    // Never smaller than the bars and the content need.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnSize(wxSizeEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    void Changed();

    int m_templateId = 0;
    std::unique_ptr<ui::CommandBars> m_commandBars;
    wxSizer* m_content;
    wxSizerItem* m_barSpace;
    int m_nHeld = 0;
    bool m_bChangedWhileHeld = false;
};

} // namespace KZVLib
