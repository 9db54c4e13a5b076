#pragma once
// Copies the selection around a centre: a count and a total angle, or a step
// angle, typed or swept with the pointer while the copies follow it.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

#include <string>

namespace Zeichna {

class ArrayPolarAction : public ModifyAction {
public:
    enum Option : unsigned { OptRotate = 26, OptReference = 27 };

    explicit ArrayPolarAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~ArrayPolarAction() override;
    void LineFeedback(DrawContext& dc) override;
    void MakePreview() override;
    void TransformEntity(Entity* entity, size_t index) override;

    const Tensa::Vector2f& GetCentre() const { return m_centre; }
    const Tensa::Vector2f& GetReferencePoint() const { return m_ref; }
    int GetCount() const { return m_nCount; }
    double GetTotalAngle() const { return m_dTotal; }
    double GetStepAngle() const { return m_dStep; }
    bool IsRotating() const { return m_bRotate; }

private:
    void FixCentre(const Tensa::Vector2f& c);
    void FixReference(const Tensa::Vector2f& r);
    // The angle swept from R around C to the pointer, limited in the step stage.
    double SweptAngle(const Tensa::Vector2f& p);
    void TakeTotal(double alpha);
    void Rebuild();
    void ApplyAndEnd();

    Tensa::Vector2f m_centre;
    Tensa::Vector2f m_ref;
    Tensa::Vector2f m_current;
    Tavlin::DDXFloatVector m_pointField;
    Tavlin::DDXInt m_countField;
    Tavlin::DDXDouble m_angleField;
    int m_nCount = 0;
    double m_dTotal = 0; // signed [rad]
    double m_dStep = 0; // signed [rad]
    double m_dStart = 0;
    double m_dEnd = 0;
    float m_fRadius = 0;
    bool m_bClockwise = false;
    bool m_bRotate = true;
    bool m_bRefChosen = false;
    std::wstring m_captions[2];
    wchar_t m_letters[2] = {L'r', L'b'};
    // The angle of the copy being transformed.
    double m_dCopyAngle = 0;
};

} // namespace Zeichna
