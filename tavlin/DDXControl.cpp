/*
 * Runs the exchange between a dialog's controls and their bindings, which hang in a doubly linked
 * chain between two fixed markers. AddControl connects a binding to the list's listeners and links
 * it in at the end; TransferData walks the chain in that order. Window messages enter through
 * OnCommand, OnNotify, OnEndScroll and OnReturn and go out to the connected listeners.
 */
#include "tavlin/DDXControl.h"

#include "platform/fw/MessageService.h"
#include "tavlin/DDXWindowLink.h"
#include "tavlin/FormatString.h"
#include "tavlin/Throwable.h"

namespace Tavlin {

namespace {
constexpr uint32_t kStrExchangeFailed = 61704;
}

int DDXControl::Show(int show)
{
    return m_pOwner ? m_pOwner->ShowDlgItem(m_nCtrlId, show) : 0;
}

int DDXControl::Enable(int enable)
{
    return m_pOwner ? m_pOwner->EnableDlgItem(m_nCtrlId, enable) : 0;
}

void DDXControl::AddNotify()
{
    m_pOwner->GetControlListeners().Connect(m_nCtrlId, this, -1);
}

void DDXControl::RemoveNotify()
{
    m_pOwner->GetControlListeners().Disconnect(this);
}

bool DDXControl::UpdateData(bool save)
{
    if (!m_pOwner) return false;
    ui::DataExchange dx(m_pOwner->GetDlgWnd(), save);
    // Writing to controls can raise change notifications; while this dialog is the lockout window,
    // IsLocked makes OnCommand and OnNotify drop them.
    DDXLockout lockout(m_pOwner->GetDlgWnd());
    try {
        TransferData(&dx);
    } catch (const ui::UserException&) {
        // A UserException ends the transfer with no message from here.
        return false;
    } catch (const Throwable& e) {
        e.ReportError(fw::MB_ICONEXCLAMATION, kStrExchangeFailed);
        return false;
    } catch (const fw::Exception& e) {
        std::wstring text = e.GetErrorMessage();
        if (text.empty()) text = LoadLanguageString(kStrExchangeFailed);
        fw::ShowMessage(text, fw::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

DDXControlList::DDXControlList()
{
    m_head.m_marker = DDXControl::HeadMarker;
    m_tail.m_marker = DDXControl::TailMarker;
    m_head.m_pNext = &m_tail;
    m_tail.m_pPrev = &m_head;
}

DDXControlList::~DDXControlList() = default;

void DDXControlList::AddControl(DDXControl* control)
{
    // AddNotify reaches the listeners through m_pOwner, so the owner is set first and taken back
    // if connecting throws; the chain is touched only after that.
    control->m_pOwner = this;
    try {
        control->AddNotify();
    } catch (...) {
        control->m_pOwner = nullptr;
        throw;
    }
    control->m_pPrev = m_tail.m_pPrev;
    control->m_pNext = &m_tail;
    m_tail.m_pPrev->m_pNext = control;
    m_tail.m_pPrev = control;
}

void DDXControlList::RemoveControl(DDXControl* control)
{
    if (control->m_pOwner != this) return;
    control->m_pPrev->m_pNext = control->m_pNext;
    control->m_pNext->m_pPrev = control->m_pPrev;
    control->m_pNext = control->m_pPrev = nullptr;
    // RemoveNotify still needs m_pOwner, so the owner is cleared last.
    control->RemoveNotify();
    control->m_pOwner = nullptr;
}

int DDXControlList::EnableDlgItem(int id, int enable)
{
    return TheDDXWindowLink().EnableItem(m_pDlgWnd, id, enable);
}

int DDXControlList::ShowDlgItem(int id, int show)
{
    return TheDDXWindowLink().ShowItem(m_pDlgWnd, id, show);
}

bool DDXControlList::IsLocked() const
{
    return m_pDlgWnd && TheDDXWindowLink().LockoutWindow() == m_pDlgWnd;
}

DDXControl* DDXControlList::GetControl(int index) const
{
    // Index 0 is the first binding; with two bindings, index 2 stops at the tail marker and gives
    // null.
    if (index < 0) return nullptr;
    DDXControl* c = m_head.m_pNext;
    for (; c != &m_tail && index > 0; --index) c = c->m_pNext;
    return c == &m_tail ? nullptr : c;
}

DDXControl* DDXControlList::GetControlById(int id) const
{
    for (DDXControl* c = m_head.m_pNext; c != &m_tail; c = c->m_pNext)
        if (c->GetCtrlId() == id) return c;
    return nullptr;
}

void DDXControlList::TransferData(ui::DataExchange* pDX)
{
    try {
        // On a load the dialog can prepare its variables before the controls are filled; on a save
        // it can work on them after the bindings were read.
        if (!pDX->m_bSaveAndValidate) PreTranslateData(pDX);
        for (DDXControl* c = m_head.m_pNext; c != &m_tail; c = c->m_pNext) c->TransferData(pDX);
        if (pDX->m_bSaveAndValidate) PostTranslateData(pDX);
    } catch (const Exception& e) {
        e.Prompt();
        TheDDXWindowLink().Fail(pDX);
    }
}

bool DDXControlList::OnCommand(int code, int id, wxWindow* control)
{
    if (IsLocked() || m_bCancelled) return false;
    if (code == ui::BN_CLICKED && id == ui::IDCANCEL) {
        // Once Cancel is clicked, later commands and spin steps are ignored, so a field losing
        // focus while the dialog closes is not checked. The click itself returns false, unhandled.
        m_bCancelled = true;
        return false;
    }
    return m_controlListeners.FireControlNotify(code, id, control);
}

bool DDXControlList::OnNotify(ui::Notification& n)
{
    if (IsLocked() || m_bCancelled || n.code != ui::UDN_DELTAPOS) return false;
    // A refused step stops here: the dialog's hook is not called and no end of scroll becomes
    // pending.
    if (m_spinListeners.FireSpinPosChanging(n.id, n.delta)) {
        n.refuse = true;
        return true;
    }
    ControlEvent event(ui::UDN_DELTAPOS, n.id, n.window);
    ControlNotify(event, true);
    m_bEndScrollPending = true;
    return true;
}

void DDXControlList::OnEndScroll(wxWindow* control)
{
    // Only an accepted spin step sets the flag, so other scroll ends go unreported.
    if (!m_bEndScrollPending || !control) return;
    m_controlListeners.FireControlNotify(ui::SB_ENDSCROLL, TheDDXWindowLink().ControlId(control), control);
    m_bEndScrollPending = false;
}

bool DDXControlList::OnReturn(wxWindow* control)
{
    if (!control) return false;
    // Return counts as leaving the field, so bindings with the OnKillFocus policy check their text
    // although the focus has not moved.
    return m_controlListeners.FireControlNotify(ui::EN_KILLFOCUS, TheDDXWindowLink().ControlId(control), control);
}

} // namespace Tavlin
