#pragma once
// The input bar's control: a label with the current tool's prompt and one
// edit (id 25) that every input field of the tool is bound to; only the
// current field is connected to it. The protocol between the tool, its fields
// and the edit is the same on every bar; the windows (the toolkit's bar, or
// a recording one in tests) supply the edit, the label and the option
// buttons.
#include "tavlin/DDXControl.h"

#include <cstdint>
#include <string>

class wxWindow;

namespace Tavlin {
class DDXEdit;
}

namespace Zeichna {

class DrawAction;
class DrawHandler;

class CDrawControlEdit : public Tavlin::DDXControlList {
public:
    // The control's command id; every field is bound to the edit of this id.
    static constexpr int kControlId = 25;
    // Option buttons of the tools.
    static constexpr int kFirstOptionId = 26;
    static constexpr int kLastOptionId = 36;

    CDrawControlEdit() = default;
    ~CDrawControlEdit() override;
    CDrawControlEdit(const CDrawControlEdit&) = delete;
    CDrawControlEdit& operator=(const CDrawControlEdit&) = delete;

    // Tools register their fields in InitInput and give them back in DoneInput.
    void AddControl(Tavlin::DDXEdit* field);
    void RemoveControl(Tavlin::DDXEdit* field);

    // Flag bit 0 keeps the option buttons of the old tool and those below it,
    // bit 1 does not ask the new tool for its buttons.
    void SetDrawAction(DrawAction* tool, int flags);
    DrawAction* GetDrawAction() const { return m_pAction; }

    // Makes the field current and shows the prompt; false (the field not
    // taken) while the bar is hidden or without a field.
    bool SetInput(Tavlin::DDXEdit* field, const std::wstring& prompt, bool append);
    bool SetInput(Tavlin::DDXEdit* field, unsigned promptId, bool append);
    // The next field of the ring becomes current.
    void NextInput(unsigned promptId);
    // 0 writes the current field into the edit, any other value parses the
    // edit into it; the field's result, 0 without a field.
    int UpdateInput(int direction);
    Tavlin::DDXControl* GetInput() const { return m_pInput; }

    void SetStaticText(const std::wstring& text, bool append);
    void SetStaticText(unsigned textId, bool append);
    const std::wstring& GetStaticText() const { return m_strStatic; }

    // Starts an entry with the given text, as if the user had typed it.
    void SetInitText(const std::wstring& text);
    void SetInitText(wchar_t ch) { SetInitText(std::wstring(1, ch)); }
    // Enter in the edit.
    void OnExecute();
    // A key pressed while the edit has the focus; true when it was handled.
    bool OnHookKeyDown(unsigned key);
    void OnSetFocus();
    void OnKillFocus();
    bool IsFocused() const { return m_bFocused; }
    bool IsBusy() const { return m_bBusy; }

    // The width reserved for the label, recomputed from the label's text.
    int UpdateLabelWidth();
    int GetLabelWidth() const { return m_nLabelWidth; }
    // The label as it is shown: a prompt ends with a colon.
    std::wstring GetLabelCaption() const;

    DrawHandler* GetDrawHandler() const { return m_pHandler; }

    // Option buttons, added and removed one at a time by the tools; a check
    // button shows its state.
    virtual void AddOptionButton(int id, const std::wstring& caption, bool check) = 0;
    virtual void RemoveOptionButton(int id) = 0;
    virtual void SetOptionChecked(int id, bool checked) = 0;
    // Hides an added button or shows it again at its place among the others.
    virtual void ShowOptionButton(int id, bool show) = 0;

protected:
    // The windows of the bar.
    virtual bool IsBarVisible() const = 0;
    virtual std::wstring GetEditText() const = 0;
    // Writing the text leaves the edit unmodified.
    virtual void SetEditText(const std::wstring& text) = 0;
    virtual bool IsEditModified() const = 0;
    virtual void SetEditModified(bool modified) = 0;
    virtual void FocusEdit() = 0;
    virtual void SelectAllText() = 0;
    // Placed after the focus change has been handled.
    virtual void PlaceCaretAtEnd() = 0;
    virtual void SetEditable() = 0;
    // Lays the label and the edit out again after the label changed.
    virtual void RepositionControls() = 0;
    // Pixel width of a text in the bar's regular font.
    virtual int TextExtent(const std::wstring& text) const = 0;
    // The window the fields find the edit in; null when there is none.
    virtual wxWindow* GetBarWindow() const = 0;
    // Moves a value between a field and the edit; false when the field
    // refused the text (it has told the user).
    virtual bool TransferField(Tavlin::DDXControl* field, bool save);

    // A bar that goes away first tells its controller, while its windows
    // still exist; the bar's own destructor calls it.
    void DetachFromHandler();

private:
    friend class DrawHandler;

    // One transfer with the busy guard; the edit gets the focus on failure.
    bool Transfer(Tavlin::DDXControl* field, bool save);

    DrawAction* m_pAction = nullptr;
    Tavlin::DDXControl* m_pInput = nullptr;
    int32_t m_nLabelWidth = 1;
    std::wstring m_strStatic;
    bool m_bBusy = false;
    bool m_bFocused = false;
    DrawHandler* m_pHandler = nullptr;
};

} // namespace Zeichna
