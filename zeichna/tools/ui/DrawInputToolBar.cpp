/*
 * Implements the input bar, a tool bar with a label, an edit and optional buttons, and the control
 * that serves tools through it. The nested Control answers the base class's requests by acting on
 * the bar's widgets, and the bar passes the edit's key, mouse and focus events to it. Control
 * keeps its own list of option buttons, since the bar itself knows only those shown. Changes of
 * buttons or label end in Relayout, which arranges the bar and its parent again.
 */
#include "zeichna/tools/ui/DrawInputToolBar.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Services.h"
#include "platform/ui/UiApp.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

namespace Zeichna {

namespace {
constexpr int kEditWidth = 100;
}

class DrawInputToolBar::Control : public CDrawControlEdit {
public:
    explicit Control(DrawInputToolBar& bar) : m_bar(bar) {}
    // Detaches here and not in the base destructor, where virtual calls would no longer reach the
    // overrides of this class.
    ~Control() override { DetachFromHandler(); }

    // An id outside the option range, or one already present, is ignored. A new option starts
    // shown and unchecked.
    void AddOptionButton(int id, const std::wstring& caption, bool check) override
    {
        if (id < kFirstOptionId || id > kLastOptionId || Find(id)) return;
        m_options.push_back({id, caption, check, false, true});
        AddTool(m_options.back());
        m_bar.Relayout();
    }
    void RemoveOptionButton(int id) override
    {
        const Option* option = Find(id);
        if (!option) return;
        // The erase invalidates the pointer from Find, so the code after it uses the id alone.
        // DeleteTool finds nothing for a hidden option, and the bar then needs no new layout.
        m_options.erase(m_options.begin() + (option - m_options.data()));
        if (m_bar.DeleteTool(ui::ToWindowId(id))) m_bar.Relayout();
    }
    void SetOptionChecked(int id, bool checked) override
    {
        // The state is kept in the list even while the button is hidden, so AddTool can restore it
        // when the button returns.
        if (Option* option = Find(id)) option->checked = checked;
        m_bar.ToggleTool(ui::ToWindowId(id), checked);
        m_bar.Refresh(false);
    }
    // With options A, B and C and B hidden, showing B deletes A and C and then adds A, B and C, so
    // B is back between them. Asking for the state an option already has does nothing.
    void ShowOptionButton(int id, bool show) override
    {
        Option* option = Find(id);
        if (!option || option->shown == show) return;
        option->shown = show;
        // The bar cannot insert a tool at a place: the shown buttons are laid
        // out again in the order they were added.
        for (const Option& o : m_options) m_bar.DeleteTool(ui::ToWindowId(o.id));
        for (const Option& o : m_options)
            if (o.shown) AddTool(o);
        m_bar.Relayout();
    }

    // The edit's own messages.
    void OnEditKeyDown(wxKeyEvent& e)
    {
        const int code = e.GetKeyCode();
        if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
            // Enter is consumed here without Skip, so the edit does not process the same key press
            // as well.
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
            // The edit may be destroyed before the posted call runs, hence the weak reference.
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
    // ChangeValue, unlike SetValue, sends no text event, so a proposal written by the tool is not
    // taken for typing.
    void SetEditText(const std::wstring& text) override { m_bar.m_pEdit->ChangeValue(text); }
    bool IsEditModified() const override { return m_bar.m_pEdit->IsModified(); }
    void SetEditModified(bool modified) override
    {
        if (modified)
            m_bar.m_pEdit->MarkDirty();
        else
            m_bar.m_pEdit->DiscardEdits();
    }
    void FocusEdit() override { m_bar.m_pEdit->SetFocus(); }
    void SelectAllText() override { m_bar.m_pEdit->SelectAll(); }
    // Posted, so the caret moves only after the current event has been dealt with.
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
        // The width is set on the tool item as well as on the label window, because the bar lays
        // out its items by their own minimum sizes.
        if (wxAuiToolBarItem* item = m_bar.FindTool(m_bar.m_pLabel->GetId())) item->SetMinSize(wxSize(width, -1));
        m_bar.Relayout();
    }
    int TextExtent(const std::wstring& text) const override
    {
        return text.empty() ? 0 : m_bar.m_pLabel->GetTextExtent(text).x;
    }
    wxWindow* GetBarWindow() const override { return &m_bar; }

private:
    struct Option {
        int id;
        std::wstring caption;
        bool check;
        bool checked;
        bool shown;
    };

    // The result points into the vector and is valid only until an option is added or removed;
    // null means the id is unknown.
    Option* Find(int id)
    {
        for (Option& o : m_options)
            if (o.id == id) return &o;
        return nullptr;
    }
    void AddTool(const Option& o)
    {
        const int id = ui::ToWindowId(o.id);
        m_bar.AddTool(id, o.caption, wxNullBitmap, o.caption, o.check ? wxITEM_CHECK : wxITEM_NORMAL);
        // A newly added tool is unchecked, so the remembered state has to be applied again.
        if (o.check) m_bar.ToggleTool(id, o.checked);
    }

    DrawInputToolBar& m_bar;
    std::vector<Option> m_options;
};

DrawInputToolBar::DrawInputToolBar(wxWindow* parent, int id)
    : wxAuiToolBar(parent, id, wxDefaultPosition, wxDefaultSize,
                   wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT)
{
    m_pLabel = new wxStaticText(this, wxID_ANY, wxString());
    // wxTE_PROCESS_ENTER is required for the edit to send wxEVT_TEXT_ENTER, which is bound below.
    m_pEdit = new wxTextCtrl(this, ui::ToWindowId(CDrawControlEdit::kControlId), wxString(), wxDefaultPosition,
                             wxSize(kEditWidth, -1), wxTE_PROCESS_ENTER);
    AddControl(m_pLabel);
    AddControl(m_pEdit);
    m_control = std::make_unique<Control>(*this);
    // The edit may still send its last messages while the bar goes away.
    m_pEdit->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (m_control)
            m_control->OnEditKeyDown(e);
        else
            e.Skip();
    });
    m_pEdit->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        if (m_control)
            m_control->OnEditLeftDown(e);
        else
            e.Skip();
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

// The reset sets m_control to null before it deletes the object, so the edit's handlers find no
// control from then on and leave the events alone.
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
    // A sizer gives hidden windows no room, so the parent has to be laid out again once the bar is
    // visible.
    if (wxWindow* parent = GetParent()) parent->Layout();
}

void DrawInputToolBar::Relayout()
{
    // wxAuiToolBar arranges added, removed or resized tools only in Realize; the parent follows
    // because the bar's size may have changed.
    Realize();
    if (wxWindow* parent = GetParent()) parent->Layout();
}

} // namespace Zeichna
