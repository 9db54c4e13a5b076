/*
 * Links the input bar's edit box and label to the active drawing tool. SetDrawAction takes the old
 * tool's fields out and lets the new tool add its own and name the first input. Confirmed text
 * goes through Transfer into the field at m_pInput, and only then is the tool's NextInput called
 * to use it. The bar and its handler point at each other, so each link has to be cut before either
 * side goes away.
 */
#include "zeichna/tools/DrawControlEdit.h"

#include "tavlin/DDXEdit.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

namespace Zeichna {

CDrawControlEdit::~CDrawControlEdit()
{
    // A derived bar detaches while its windows exist; should it not have,
    // the controller forgets this bar without calling into it any more.
    if (m_pHandler && m_pHandler->m_pDrawInput == this) {
        m_pHandler->m_pDrawInput = nullptr;
        m_pHandler->m_pInputBar = nullptr;
    }
}

void CDrawControlEdit::DetachFromHandler()
{
    // The handler is told while m_pHandler is still set. If that already removed the tool, the
    // SetDrawAction call below finds nothing to change.
    if (m_pHandler && m_pHandler->m_pDrawInput == this) m_pHandler->SetInputBar(nullptr, nullptr);
    m_pHandler = nullptr;
    // A tool connected directly, without a controller, gives its fields back.
    SetDrawAction(nullptr, 0);
}

void CDrawControlEdit::AddControl(Tavlin::DDXEdit* field)
{
    Tavlin::DDXControlList::AddControl(field);
}

void CDrawControlEdit::RemoveControl(Tavlin::DDXEdit* field)
{
    // Cleared first so that m_pInput never points to a field that has left the list.
    if (field == m_pInput) m_pInput = nullptr;
    Tavlin::DDXControlList::RemoveControl(field);
}

// Bit 1 of flags leaves the option buttons of the old tool chain in place; bit 2 stops the new
// tool from adding its own. InitInput must precede StartInput, which selects one of the fields
// just added.
void CDrawControlEdit::SetDrawAction(DrawAction* tool, int flags)
{
    if (tool == m_pAction) return;
    if (DrawAction* old = m_pAction) {
        old->DoneInput(this);
        if (!(flags & 1)) {
            for (DrawAction* t = old; t; t = t->GetPrevAction()) t->DoneOptions(this);
        }
        SetEditText(std::wstring());
        if (IsBarVisible() && !m_strStatic.empty()) {
            m_strStatic.clear();
            RepositionControls();
        }
        m_bFocused = false;
        m_pInput = nullptr;
    }
    m_pAction = tool;
    if (tool) {
        if (!(flags & 2)) tool->InitOptions(this);
        tool->InitInput(this);
        tool->StartInput(this);
    }
}

bool CDrawControlEdit::TransferField(Tavlin::DDXControl* field, bool save)
{
    return field->UpdateData(save);
}

bool CDrawControlEdit::Transfer(Tavlin::DDXControl* field, bool save)
{
    SetDlgWnd(GetBarWindow());
    // FocusEdit can trigger the focus handlers, which ignore changes while this flag is set, so
    // m_bFocused keeps its value.
    m_bBusy = true;
    const bool ok = TransferField(field, save);
    if (!ok) FocusEdit();
    m_bBusy = false;
    return ok;
}

bool CDrawControlEdit::SetInput(Tavlin::DDXEdit* field, const std::wstring& prompt, bool append)
{
    bool taken = false;
    if (field && IsBarVisible()) {
        m_pInput = field;
        Transfer(field, false);
        SetEditable();
        taken = true;
    }
    // The prompt is set even when no field was taken; the return value reports only the field.
    SetStaticText(prompt, append);
    return taken;
}

bool CDrawControlEdit::SetInput(Tavlin::DDXEdit* field, unsigned promptId, bool append)
{
    std::wstring prompt;
    LoadLanguageString(promptId, prompt);
    return SetInput(field, prompt, append);
}

void CDrawControlEdit::NextInput(unsigned promptId)
{
    if (m_pInput) {
        Tavlin::DDXControl* next = m_pInput->GetNext();
        // The fields form a ring.
        if (!next || next->IsTail()) next = GetControl(0);
        if (next) {
            m_pInput = next;
            Transfer(next, false);
        }
    }
    SetStaticText(promptId, false);
}

int CDrawControlEdit::UpdateInput(int direction)
{
    if (!m_pInput) return 0;
    // Direction 0 writes the field's value to the edit box; another value reads the text back into
    // the field.
    return Transfer(m_pInput, direction != 0) ? 1 : 0;
}

void CDrawControlEdit::SetStaticText(const std::wstring& text, bool append)
{
    if (!IsBarVisible()) return;
    const std::wstring label = append ? m_strStatic + L": " + text : text;
    // An unchanged label skips the new layout. Appending "End" to "Arc" gives "Arc: End".
    if (label == m_strStatic) return;
    m_strStatic = label;
    RepositionControls();
}

void CDrawControlEdit::SetStaticText(unsigned textId, bool append)
{
    std::wstring text;
    LoadLanguageString(textId, text);
    SetStaticText(text, append);
}

void CDrawControlEdit::SetInitText(const std::wstring& text)
{
    if (!IsBarVisible()) return;
    SetEditText(text);
    m_bFocused = true;
    FocusEdit();
    // OnExecute looks at typed text only if the box is marked as modified, and text set from code
    // has to count as typed.
    SetEditModified(true);
    PlaceCaretAtEnd();
}

// Modified text is tried in order: empty means Enter for the tool, a single character may be an
// option, and the rest is a value for the current field.
void CDrawControlEdit::OnExecute()
{
    if (m_pAction && IsEditModified()) {
        const std::wstring text = GetEditText();
        if (text.empty()) {
            // The tool may end here: nothing of it is touched afterwards.
            m_pAction->KeyPressed(13, DrawAction::ModFromBar);
            return;
        }
        if (text.size() == 1 && m_pAction->HandleOptionChar(text[0])) {
            FocusEdit();
            return;
        }
    }
    SetDlgWnd(GetBarWindow());
    if (!m_pInput) return;
    // Text the field rejects stops here, so the tool neither advances nor sees a half-read value.
    if (!Transfer(m_pInput, true)) return;
    if (DrawAction* tool = m_pAction) {
        tool->Hide();
        tool->NextInput(this);
    }
    // The next typing replaces the proposal.
    SelectAllText();
}

bool CDrawControlEdit::OnHookKeyDown(unsigned key)
{
    // 27 is Escape; the text is cleared before the tool hears of it, and other keys pass on
    // unhandled.
    if (key != 27) return false;
    SetEditText(std::wstring());
    if (m_pAction) m_pAction->KeyPressed(27, DrawAction::ModFromBar);
    return true;
}

void CDrawControlEdit::OnSetFocus()
{
    // A failed transfer moves the focus while the bar is still inside it.
    if (m_bBusy) return;
    m_bFocused = true;
}

void CDrawControlEdit::OnKillFocus()
{
    if (m_bBusy) return;
    m_bFocused = false;
}

std::wstring CDrawControlEdit::GetLabelCaption() const
{
    if (m_strStatic.empty() || m_strStatic.back() == L':') return m_strStatic;
    return m_strStatic + L':';
}

int CDrawControlEdit::UpdateLabelWidth()
{
    m_nLabelWidth = 0;
    if (m_pAction && !m_strStatic.empty()) {
        const int extent = TextExtent(GetLabelCaption());
        // The two extra units are added only to a measured text, so an empty label takes no room:
        // an extent of 40 gives 42.
        m_nLabelWidth = extent != 0 ? extent + 2 : 0;
    }
    return m_nLabelWidth;
}

} // namespace Zeichna
