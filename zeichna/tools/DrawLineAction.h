#pragma once
// Straight lines, one at a time or as a chain in which every line starts
// where the previous one ended. The polyline tool and the program's own
// polygon tools derive from it.
#include "platform/util/RefBase.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

#include <vector>

namespace Zeichna {

class CDxfLine;

class DrawLineAction : public DrawAction {
public:
    enum : unsigned { OptionUndo = 26, OptionFinish = 27, OptionClose = 28, OptionSequence = 29 };

    DrawLineAction(DrawHandler* handler, bool sequence);
    // The command table's row for lines.
    static DrawAction* Create(DrawHandler& handler);

    // The remembered sequence setting of the next line tool.
    static bool s_connect;

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~DrawLineAction() override;
    void DrawFeedback(DrawContext& dc) override;
    // The entity of a new line, both points on the start point.
    virtual CDxfLine* CreateLine();
    virtual void ShowOptions();

    bool IsSequence() const { return m_bSequence; }
    bool IsClosed() const { return m_bClosed; }
    const Tensa::Vector3f& GetStartPoint() const { return m_start; }
    const Tensa::Vector3f& GetCurrentPoint() const { return m_current; }
    CDxfLine* GetLine() const { return m_line.get(); }

protected:
    void Start();
    void Finish();
    void Restart();
    bool Undo(bool byLetter);
    void InitSequenceOptions(CDrawControlEdit* bar);
    void DoneSequenceOptions(CDrawControlEdit* bar);
    void ShowSequenceOptions();

    // The letters of Undo, Finish, Close and Sequence.
    void LoadSequenceLetters();
    // Shows, hides or checks a button of this tool, remembering its state.
    void ShowButton(unsigned id, bool show);
    void CheckButton(unsigned id, bool on);
    bool IsButtonShown(unsigned id) const;
    // A button is added on show and unchecked.
    void ButtonAdded(unsigned id);
    // The first-point field proposes what it is bound to.
    void ProposeFirstPoint();
    // Follows the pointer, held straight or diagonal from the start under Shift.
    void TakePointer(const Tensa::Vector3f& pos, uint32_t modifiers);
    static bool IsLeftButtonAlone(uint32_t modifiers) { return modifiers >= 0x1000 && modifiers <= 0x1FFF; }

    bool m_bSequence;
    bool m_bClosed = false;
    Tensa::Vector3f m_start;
    Tensa::Vector3f m_current;
    Tavlin::DDXFloatVector m_firstField;
    Tavlin::DDXFloatVector m_nextField;
    const Tensa::Vector3f* m_pFirstBinding = &s_lastPoint;
    // The bar the option buttons were added to; none while they are not there.
    CDrawControlEdit* m_pOptionBar = nullptr;
    wchar_t m_sequenceLetters[4] = {0, 0, 0, 0};
    std::wstring m_sequenceCaptions[4];
    util::ref_ptr<CDxfLine> m_line;
    // The lines this chain added, oldest first: Undo and Close take them by
    // identity, whatever else was added to the drawing meanwhile.
    std::vector<util::ref_ptr<CDxfLine>> m_chain;

private:
    // Shown and checked states of the option ids 26 to 36.
    bool m_shown[11] = {};
    bool m_checked[11] = {};
};

} // namespace Zeichna
