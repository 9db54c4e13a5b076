#pragma once
// Copies the selection around a centre: a count and a total angle, or a step
// angle, typed or swept with the pointer while the copies follow it.
#include "zeichna/tools/ArrayCopyAction.h"

#include <string>

namespace Zeichna {

class ArrayPolarAction : public ArrayCopyAction {
public:
    enum Option : unsigned { OptRotate = 26, OptReference = 27 };

    explicit ArrayPolarAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~ArrayPolarAction() override;
    void LineFeedback(DrawContext& dc) override;
    void TransformEntity(Entity* entity, size_t index) override;

    const Tensa::Vector2f& GetCentre() const { return m_centre; }
    const Tensa::Vector2f& GetReferencePoint() const { return m_ref; }
    int GetCount() const { return m_nCount; }
    double GetTotalAngle() const { return m_dTotal; }
    double GetStepAngle() const { return m_dStep; }
    bool IsRotating() const { return m_bRotate; }

private:
    void PressAt(const Tensa::Vector2f& p) override;
    void MoveTo(const Tensa::Vector2f& p) override;
    bool EndsOnRightRelease() const override { return m_nStage == 4 || m_nStage == 5; }
    Tavlin::DDXEdit& ValueField() override { return m_angleField; }
    size_t CopyCount() override;
    bool PlaceCopy(size_t n) override;

    void FixCentre(const Tensa::Vector2f& c);
    void FixReference(const Tensa::Vector2f& r);
    // The angle swept from R around C to the pointer, limited in the step stage.
    double SweptAngle(const Tensa::Vector2f& p);
    void TakeTotal(double alpha);

    Tensa::Vector2f m_centre;
    Tensa::Vector2f m_ref;
    Tensa::Vector2f m_current;
    Tavlin::DDXDouble m_angleField;
    int m_nCount = 0;
    double m_dTotal = 0; // signed [rad]
    double m_dStep = 0;  // signed [rad]
    double m_dStart = 0;
    double m_dEnd = 0;
    float m_fRadius = 0;
    bool m_bClockwise = false;
    bool m_bRotate = true;
    bool m_bRefChosen = false;
    std::wstring m_captions[2];
    wchar_t m_letters[2] = {L'r', L'b'};
    // The angle between copies in the preview; the turn and the shift of the
    // copy being transformed.
    double m_dCopyStep = 0;
    double m_dCopyAngle = 0;
    Tensa::Vector3f m_copyShift{0, 0, 0};
};

} // namespace Zeichna
