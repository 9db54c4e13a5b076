#include "zeichna/tools/ui/DrawInputToolBar.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Services.h"
#include "platform/ui/UiApp.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace Zeichna {

namespace {
constexpr int kEditWidth = 100;
}

class DrawInputToolBar::Control : public CDrawControlEdit {
public:
    explicit Control(DrawInputToolBar& bar) : m_bar(bar) {}
    ~Control() override { DetachFromHandler(); }

    void AddOptionButton(int id, const std::wstring& caption, bool check) override
    {
        if (id < kFirstOptionId || id > kLastOptionId || m_bar.FindTool(ui::ToWindowId(id))) return;
        m_bar.AddTool(ui::ToWindowId(id), caption, wxNullBitmap, caption, check ? wxITEM_CHECK : wxITEM_NORMAL);
        m_bar.Relayout();
    }
    void RemoveOptionButton(int id) override
    {
        if (m_bar.DeleteTool(ui::ToWindowId(id))) m_bar.Relayout();
    }
    void SetOptionChecked(int id, bool checked) override
    {
        m_bar.ToggleTool(ui::ToWindowId(id), checked);
        m_bar.Refresh(false);
    }

    // The edit's own messages.
    void OnEditKeyDown(wxKeyEvent& e)
    {
        const int code = e.GetKeyCode();
        if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
            OnExecute();
            return;
        }
        if (OnHookKeyDown(static_cast<unsigned>(ui::VirtualKeyFromWx(code)))) return;
        e.Skip();
    }
    void OnEditLeftDown(wxMouseEvent& e)
    {
        // The first click into the bar selects the proposal, after the
        // toolkit has placed the caret.
        if (wxWindow::FindFocus() != m_bar.m_pEdit) {
            wxWeakRef<wxTextCtrl> edit(m_bar.m_pEdit);
            ui::Post([edit] {
                if (edit) edit->SelectAll();
            });
        }
        e.Skip();
    }

protected:
    bool IsBarVisible() const override { return m_bar.IsShown(); }
    std::wstring GetEditText() const override { return m_bar.m_pEdit->GetValue().ToStdWstring(); }
    void SetEditText(const std::wstring& text) override { m_bar.m_pEdit->ChangeValue(text); }
    bool IsEditModified() const override { return m_bar.m_pEdit->IsModified(); }
    void SetEditModified(bool modified) override
    {
        if (modified) m_bar.m_pEdit->MarkDirty();
        else m_bar.m_pEdit->DiscardEdits();
    }
    void FocusEdit() override { m_bar.m_pEdit->SetFocus(); }
    void SelectAllText() override { m_bar.m_pEdit->SelectAll(); }
    void PlaceCaretAtEnd() override
    {
        wxWeakRef<wxTextCtrl> edit(m_bar.m_pEdit);
        ui::Post([edit] {
            if (edit) edit->SetInsertionPointEnd();
        });
    }
    void SetEditable() override { m_bar.m_pEdit->SetEditable(true); }
    void RepositionControls() override
    {
        m_bar.m_pLabel->SetLabel(GetLabelCaption());
        const int width = UpdateLabelWidth();
        m_bar.m_pLabel->SetMinSize(wxSize(width, -1));
        if (wxAuiToolBarItem* item = m_bar.FindTool(m_bar.m_pLabel->GetId())) item->SetMinSize(wxSize(width, -1));
        m_bar.Relayout();
    }
    int TextExtent(const std::wstring& text) const override
    {
        return text.empty() ? 0 : m_bar.m_pLabel->GetTextExtent(text).x;
    }
    wxWindow* GetBarWindow() const override { return &m_bar; }

private:
    DrawInputToolBar& m_bar;
};

DrawInputToolBar::DrawInputToolBar(wxWindow* parent, int id)
    : wxAuiToolBar(parent, id, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT
                                                                       | wxAUI_TB_HORZ_TEXT)
{
    m_pLabel = new wxStaticText(this, wxID_ANY, wxString());
    m_pEdit = new wxTextCtrl(this, ui::ToWindowId(CDrawControlEdit::kControlId), wxString(), wxDefaultPosition,
                             wxSize(kEditWidth, -1), wxTE_PROCESS_ENTER);
    AddControl(m_pLabel);
    AddControl(m_pEdit);
    m_control = std::make_unique<Control>(*this);
    // The edit may still send its last messages while the bar goes away.
    m_pEdit->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (m_control) m_control->OnEditKeyDown(e);
        else e.Skip();
    });
    m_pEdit->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        if (m_control) m_control->OnEditLeftDown(e);
        else e.Skip();
    });
    m_pEdit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        if (m_control) m_control->OnExecute();
    });
    m_pEdit->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        if (m_control) m_control->OnSetFocus();
    });
    m_pEdit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        if (m_control) m_control->OnKillFocus();
    });
    Realize();
}

DrawInputToolBar::~DrawInputToolBar()
{
    // The control gives its tool back while the edit still exists.
    m_control.reset();
}

CDrawControlEdit& DrawInputToolBar::GetDrawControl()
{
    return *m_control;
}

void DrawInputToolBar::ShowBar()
{
    Show();
    if (wxWindow* parent = GetParent()) parent->Layout();
}

void DrawInputToolBar::Relayout()
{
    Realize();
    if (wxWindow* parent = GetParent()) parent->Layout();
}

} // namespace Zeichna
