/*
 * Keeps rows of command bars stacked above the content of a resizable window and changes their
 * controls by command number. The rows are placed by hand, outside the sizer; a spacer at the top
 * of the main sizer is held at their total height so that the content starts below them. Changes
 * to controls end in Changed, which lays out at once or, while a LayoutBatch lives, only notes
 * that a layout is due.
 */
#include "kzvlib/ui/KZVXTPWindowBase.h"

#include "kzvlib/CommandBarSettings.h"

#include <algorithm>

#include <wx/panel.h>
#include <wx/sizer.h>

namespace KZVLib {

CKZVXTPWindowBase::CKZVXTPWindowBase(int templateId, wxWindow* parent, int)
    : ui::Dialog(parent, "Dialog"), m_templateId(templateId)
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    // Starts at zero height and stays so until RepositionBars finds rows. The sizer owns the item;
    // the pointer is kept to resize it later.
    m_barSpace = main->Add(0, 0);
    m_content = new wxBoxSizer(wxVERTICAL);
    main->Add(m_content, 1, wxEXPAND);
    SetSizer(main);
    Bind(wxEVT_SIZE, &CKZVXTPWindowBase::OnSize, this);
    Bind(wxEVT_SET_CURSOR, &CKZVXTPWindowBase::OnSetCursor, this);
}

CKZVXTPWindowBase::CKZVXTPWindowBase() : CKZVXTPWindowBase(0, nullptr) {}

CKZVXTPWindowBase::~CKZVXTPWindowBase() = default;

ui::CommandBars* CKZVXTPWindowBase::InitCommandBars()
{
    if (!m_commandBars) m_commandBars = std::make_unique<ui::CommandBars>(this);
    return m_commandBars.get();
}

void CKZVXTPWindowBase::Changed()
{
    // Callers must have made sure that m_commandBars exists, as it is used below without a test.
    if (m_nHeld > 0) {
        m_bChangedWhileHeld = true;
        return;
    }
    // RepositionBars reads the best sizes of the rows, so the bars are laid out before it.
    m_commandBars->RecalcLayout();
    RepositionBars();
}

CKZVXTPWindowBase::LayoutBatch::LayoutBatch(CKZVXTPWindowBase& window) : m_window(window)
{
    // Counted rather than flagged so that batches can nest. The batch holds a reference, so it
    // must end before the window does.
    ++m_window.m_nHeld;
}

CKZVXTPWindowBase::LayoutBatch::~LayoutBatch()
{
    // With two nested batches the inner one takes the count from 2 to 1 and returns; the outer one
    // reaches 0 and lays out, provided something changed meanwhile.
    if (--m_window.m_nHeld > 0 || !m_window.m_bChangedWhileHeld) return;
    m_window.m_bChangedWhileHeld = false;
    if (m_window.m_commandBars) m_window.Changed();
}

void CKZVXTPWindowBase::HideMenuItem(int id)
{
    if (!m_commandBars) return;
    if (ui::CommandBarControl* c = m_commandBars->FindControl(id)) {
        c->visible = false;
        Changed();
    }
}

std::wstring CKZVXTPWindowBase::MyGetMenuString(int id)
{
    const ui::CommandBarControl* c = m_commandBars ? m_commandBars->FindControl(id) : nullptr;
    return c ? c->caption : std::wstring();
}

void CKZVXTPWindowBase::MyEnableMenuItem(int id, int enable)
{
    if (!m_commandBars) return;
    // Laying the bars out again is dear: only a change does it.
    ui::CommandBarControl* c = m_commandBars->FindControl(id);
    if (c && c->enabled != (enable != 0)) {
        c->enabled = enable != 0;
        Changed();
    }
}

void CKZVXTPWindowBase::SetMenuCheck(int id, int check)
{
    if (!m_commandBars) return;
    ui::CommandBarControl* c = m_commandBars->FindControl(id);
    // Any nonzero check counts as set, so passing 2 for a checked control changes nothing and
    // costs no layout.
    if (c && c->checked != (check != 0)) {
        c->checked = check != 0;
        Changed();
    }
}

int CKZVXTPWindowBase::GetMenuCheck(int id)
{
    const ui::CommandBarControl* c = m_commandBars ? m_commandBars->FindControl(id) : nullptr;
    return c && c->checked ? 1 : 0;
}

int CKZVXTPWindowBase::GetMenuState(int id)
{
    const ui::CommandBarControl* c = m_commandBars ? m_commandBars->FindControl(id) : nullptr;
    if (!c) return 0;
    // A disabled, checked control gives 0x2 | 0x8 = 0xA. An enabled, unchecked one gives 0, the
    // same as an unknown number.
    return (c->enabled ? 0 : MF_DISABLED) | (c->checked ? MF_CHECKED : 0);
}

void CKZVXTPWindowBase::SetTooltipText(int id, const std::wstring& text)
{
    if (!m_commandBars) return;
    ui::CommandBarControl* c = m_commandBars->FindControl(id);
    if (c && c->tooltip != text) {
        c->tooltip = text;
        Changed();
    }
}

void CKZVXTPWindowBase::ExportCmdBarSettings(std::wstring path)
{
    if (m_commandBars) ExportCommandBarSettings(*m_commandBars, path);
}

void CKZVXTPWindowBase::ImportCmdBarSettings(std::wstring path)
{
    // A failed import skips the layout.
    if (m_commandBars && ImportCommandBarSettings(*m_commandBars, path)) Changed();
}

void CKZVXTPWindowBase::RepositionBars()
{
    const wxSize client = GetClientSize();
    int y = 0;
    if (m_commandBars) {
        for (const ui::CommandBar& bar : m_commandBars->Bars()) {
            wxWindow* row = m_commandBars->GetBarWindow(bar.barId);
            if (!row || bar.barId < ui::kFirstBarId || bar.barId > ui::kLastBarId) continue;
            // A row wider than the window is cut off at its edge: squeezed, its
            // buttons would be narrower than their text.
            const wxSize best = row->GetBestSize();
            row->SetSize(0, y, std::max(client.x, best.x), best.y);
            // Rows 28 and 26 high land at 0 and 28, and the spacer becomes 54.
            y += best.y;
        }
    }
    // Only a new total height moves the content, so the usual call costs no second Layout.
    if (m_barSpace->GetMinSize().y != y) {
        m_barSpace->AssignSpacer(wxSize(0, y));
        Layout();
    }
}

void CKZVXTPWindowBase::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // A window that set its minimum (the room its content needs) keeps it
    // against every placement, from the profile or a caller, before it is
    // shown as well.
    const wxSize least = GetMinSize();
    // Negative sizes mean "not given" and pass through. An unset minimum is -1 and never wins:
    // with a minimum of 300 by -1, a request for 200 by 100 becomes 300 by 100.
    if (width >= 0) width = std::max(width, least.x);
    if (height >= 0) height = std::max(height, least.y);
    ui::Dialog::DoSetSize(x, y, width, height, sizeFlags);
}

void CKZVXTPWindowBase::OnSize(wxSizeEvent&)
{
    // The event is not skipped, so the sizer is run here instead of by the toolkit's default
    // handler. RepositionBars follows to fit the rows to the new width.
    Layout();
    RepositionBars();
}

void CKZVXTPWindowBase::OnSetCursor(wxSetCursorEvent& event)
{
    // Only the window's own surface gets the standard cursor; an event raised by another object is
    // passed on.
    if (event.GetEventObject() == this)
        event.SetCursor(*wxSTANDARD_CURSOR);
    else
        event.Skip();
}

} // namespace KZVLib
