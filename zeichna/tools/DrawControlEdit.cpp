#include "zeichna/tools/DrawControlEdit.h"

#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

void CDrawControlEdit::SetDrawAction(DrawAction* tool, int flags)
{
    if (tool == m_pAction) return;
    if (DrawAction* old = m_pAction) {
        old->DoneInput(this);
        if (!(flags & 1)) {
            for (DrawAction* t = old; t; t = t->GetPrevAction()) t->DoneOptions(this);
        }
        ClearInput();
    }
    m_pAction = tool;
    if (tool) {
        if (!(flags & 2)) tool->InitOptions(this);
        tool->InitInput(this);
        tool->StartInput(this);
    }
}

} // namespace Zeichna
