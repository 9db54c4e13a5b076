#pragma once
// Ellipses in the plan: by the corners of their box, or by one axis (its
// centre and one end, or both ends) and the other semi-axis.
#include "platform/tensa/Ellipse2.h"
#include "platform/tensa/TensaFwd.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

class DrawEllipseAction : public DrawAction {
public:
    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~DrawEllipseAction() override;
    void DrawFeedback(DrawContext& dc) override;
    // The ellipse from the inputs: typed is false for the pointer's rule.
    virtual bool CalcEllipse(bool typed) = 0;

    void CreateEllipse();

    const Tensa::Ellipse2f& GetEllipse() const { return m_ellipse; }
    float GetSize() const { return m_sizeField.m_value; }

protected:
    enum class Shape { Box, CentreAndAxis, AxisEnds };

    explicit DrawEllipseAction(DrawHandler* handler, Shape shape);

    int32_t LastStage() const { return m_shape == Shape::Box ? 1 : 2; }
    unsigned Prompt(int32_t stage) const;
    // The point field A proposes after a shape.
    Tensa::Vector2f NextProposal() const;
    // The axis rules of the centre-axis and axis-ends tools.
    bool CalcAxisEllipse(bool typed);

    Tensa::Ellipse2f m_ellipse;
    Tensa::Vector2f m_first;
    Tensa::Vector2f m_second;
    Tensa::Vector2f m_third;
    Tavlin::DDXFloatVector m_fieldA;
    Tavlin::DDXFloatVector m_fieldB;
    Tavlin::DDXFloat m_sizeField;

    const Shape m_shape;
};

class DrawEllipse2PAction : public DrawEllipseAction {
public:
    explicit DrawEllipse2PAction(DrawHandler* handler);
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    bool KeyReleased(unsigned key, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void DrawFeedback(DrawContext& dc) override;
    bool CalcEllipse(bool typed) override;

    bool IsSquare() const { return m_bSquare; }

private:
    bool m_bSquare = false;
};

class DrawEllipseACAction : public DrawEllipseAction {
public:
    explicit DrawEllipseACAction(DrawHandler* handler);
    bool CalcEllipse(bool typed) override;
};

class DrawEllipseAEAction : public DrawEllipseAction {
public:
    explicit DrawEllipseAEAction(DrawHandler* handler);
    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool CalcEllipse(bool typed) override;
};

} // namespace Zeichna
