#pragma once
// Full circles: by centre and radius or diameter, by the two ends of a
// diameter, or through three points.
#include "platform/tensa/Circle2.h"
#include "platform/tensa/TensaFwd.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

class DrawCircleAction : public DrawAction {
public:
    // The radius of the last circle made by any circle tool.
    static float s_lastRadius;

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~DrawCircleAction() override;
    void DrawFeedback(DrawContext& dc) override;
    void LineFeedback(DrawContext& dc) override;
    // The circle from the inputs: typed is false for the pointer's rule.
    virtual bool CalcCircle(bool typed) = 0;

    void CreateCircle();

    const Tensa::Circle2d& GetCircle() const { return m_circle; }
    const Tensa::Vector3f& GetFirstPoint() const { return m_first; }
    const Tensa::Vector3f& GetSecondPoint() const { return m_second; }

protected:
    enum class Shape { Radius, Diameter, TwoPoints, ThreePoints };

    DrawCircleAction(DrawHandler* handler, Shape shape);

    int32_t LastStage() const { return m_shape == Shape::ThreePoints ? 2 : 1; }
    bool IsSized() const { return m_shape == Shape::Radius || m_shape == Shape::Diameter; }
    // The size field holds the radius, or twice it.
    float Divisor() const { return m_shape == Shape::Diameter ? 2.0f : 1.0f; }
    unsigned Prompt(int32_t stage) const;
    // The field of the last stage.
    Tavlin::DDXEdit* LastField();
    // What the last stage takes from the pointer, and from the bar (false
    // when its field holds nothing).
    void TakeLastPoint(const Tensa::Vector3f& pos);
    bool ReadLastInput();
    // The point field A proposes after a shape.
    Tensa::Vector3f NextProposal() const;
    // The centre-size tools' shared rules.
    void SizeMouseReleased(uint32_t modifiers);
    bool CalcSizedCircle(bool typed);

    Tensa::Circle2d m_circle;
    Tensa::Vector3f m_first;
    Tensa::Vector3f m_second;
    Tavlin::DDXFloatVector m_fieldA;
    Tavlin::DDXFloatVector m_fieldB;
    // The three-point tool's third point and its field.
    Tensa::Vector2f m_third;
    Tavlin::DDXFloatVector m_fieldC;
    // The radius or diameter of the centre-size tools.
    Tavlin::DDXFloat m_sizeField;
    // Whether the last computation found a circle.
    bool m_bFound = false;
    const Shape m_shape;
};

class DrawCircle2PAction : public DrawCircleAction {
public:
    explicit DrawCircle2PAction(DrawHandler* handler);
    bool CalcCircle(bool typed) override;
};

class DrawCircle3PAction : public DrawCircleAction {
public:
    explicit DrawCircle3PAction(DrawHandler* handler);
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void DrawFeedback(DrawContext& dc) override;
    bool CalcCircle(bool typed) override;
};

class DrawCircleCRAction : public DrawCircleAction {
public:
    explicit DrawCircleCRAction(DrawHandler* handler);
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    bool CalcCircle(bool typed) override;

    float GetSize() const { return m_sizeField.m_value; }
};

class DrawCircleCDAction : public DrawCircleAction {
public:
    explicit DrawCircleCDAction(DrawHandler* handler);
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    bool CalcCircle(bool typed) override;

    float GetSize() const { return m_sizeField.m_value; }
};

} // namespace Zeichna
