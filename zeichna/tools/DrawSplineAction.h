#pragma once
// Draws one spline through fit points, with optional start and end tangents;
// the last fit point follows the pointer until it is fixed.
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

#include <string>

namespace Zeichna {

class DxfSpline;

class DrawSplineAction : public DrawAction {
public:
    enum Option : unsigned { OptTolerance = 28, OptUndo = 29, OptFinish = 30, OptClose = 31 };
    enum InputMode : int { ModeFitPoints = 0, ModeStartTangent = 2, ModeEndTangent = 4, ModeTolerance = 6 };

    explicit DrawSplineAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    bool GetStatusText(std::wstring& text) const override;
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
    ~DrawSplineAction() override;
    void DrawFeedback(DrawContext& dc) override;
    void LineFeedback(DrawContext& dc) override;

    int GetInputMode() const { return m_nInputMode; }
    DxfSpline* GetSpline() const { return m_spline.get(); }
    const Tensa::Vector3f& GetReferencePoint() const { return m_p; }

private:
    void SetFirstPoint(const Tensa::Vector3f& p);
    void FixPoint(const Tensa::Vector3f& p);
    // Finish or Close: false where they do not apply.
    bool Finish(bool close);
    bool Undo(bool byLetter);
    // A tangent of the current tangent stage; zero leaves that end free.
    void SetTangent(const Tensa::Vector3d& t);
    // Fixes the tangent and moves on; may end the tool.
    void TakeTangent(const Tensa::Vector3d& t);
    void StartTangent(int mode);
    void Complete();

    Tensa::Vector3f m_p;
    Tensa::Vector3f m_cur;
    Tavlin::DDXFloatVector m_firstField;
    Tavlin::DDXFloatVector m_nextField;
    Tavlin::DDXDouble m_tolField;
    std::wstring m_captions[4];
    wchar_t m_letters[4] = {L't', L'u', L'f', L'c'};
    util::ref_ptr<DxfSpline> m_spline;
    int m_nInputMode = ModeFitPoints;
    Tensa::Vector3d m_startTangent;
    Tensa::Vector3d m_endTangent;
};

} // namespace Zeichna
