#pragma once
// The input bar's control as the controller and the tools see it: it is
// handed the current tool and takes typed entries. Connecting a tool is the
// same on every bar; the edit, the label and the fields are the bar's own.
#include <cstdint>

namespace Zeichna {

class DrawAction;

class CDrawControlEdit {
public:
    CDrawControlEdit() = default;
    virtual ~CDrawControlEdit() = default;
    CDrawControlEdit(const CDrawControlEdit&) = delete;
    CDrawControlEdit& operator=(const CDrawControlEdit&) = delete;

    // Flag bit 0 keeps the option buttons of the old tool and those below it,
    // bit 1 does not ask the new tool for its buttons.
    void SetDrawAction(DrawAction* tool, int flags);
    DrawAction* GetDrawAction() const { return m_pAction; }

    // Starts an entry with one character.
    virtual void SetInitText(wchar_t ch) = 0;
    // Enter in the edit.
    virtual void OnExecute() = 0;
    virtual void NextInput(unsigned promptId) = 0;
    virtual int UpdateInput(int direction) = 0;

protected:
    // The old tool gave back its fields: the edit, the label and the current
    // field are cleared.
    virtual void ClearInput() = 0;

private:
    DrawAction* m_pAction = nullptr;
};

} // namespace Zeichna
