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
    // The prompts of the stages; the last stage is the one with a prompt
    // but no successor.
    DrawCircleAction(DrawHandler* handler, unsigned prompt0, unsigned prompt1, unsigned prompt2 = 0);

    int32_t LastStage() const { return m_prompts[2] ? 2 : 1; }
    // What the last stage takes from the pointer.
    virtual void TakeLastPoint(const Tensa::Vector3f& pos);
    // What the last stage reads from the bar; false when the field holds nothing.
    virtual bool ReadLastInput();
    // The point field A proposes after a shape.
    virtual Tensa::Vector3f NextProposal() const;
    // CR and CD show their last size again.
    virtual void ProposeSize() {}
    // The field of the last stage.
    virtual Tavlin::DDXEdit* LastField() { return &m_fieldB; }

    Tensa::Circle2d m_circle;
    Tensa::Vector3f m_first;
    Tensa::Vector3f m_second;
    Tavlin::DDXFloatVector m_fieldA;
    Tavlin::DDXFloatVector m_fieldB;
    // Whether the last computation found a circle.
    bool m_bFound = false;

private:
    unsigned m_prompts[3];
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
    ~DrawCircle3PAction() override;
    void DrawFeedback(DrawContext& dc) override;
    bool CalcCircle(bool typed) override;

protected:
    void TakeLastPoint(const Tensa::Vector3f& pos) override;
    bool ReadLastInput() override;
    Tensa::Vector3f NextProposal() const override;
    Tavlin::DDXEdit* LastField() override { return &m_fieldC; }

private:
    Tensa::Vector2f m_third;
    Tavlin::DDXFloatVector m_fieldC;
};

// Centre and radius (CR) or diameter (CD), the size typed or from the pointer.
class DrawCircleSizeAction : public DrawCircleAction {
public:
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    ~DrawCircleSizeAction() override;
    bool CalcCircle(bool typed) override;

    float GetSize() const { return m_sizeField.m_value; }

protected:
    // divisor 1 for the radius, 2 for the diameter.
    DrawCircleSizeAction(DrawHandler* handler, unsigned sizePrompt, float divisor);
    bool ReadLastInput() override { return true; }
    Tensa::Vector3f NextProposal() const override { return m_first; }
    void ProposeSize() override;
    Tavlin::DDXEdit* LastField() override { return &m_sizeField; }

private:
    Tavlin::DDXFloat m_sizeField;
    float m_fDivisor;
};

class DrawCircleCRAction : public DrawCircleSizeAction {
public:
    explicit DrawCircleCRAction(DrawHandler* handler);
};

class DrawCircleCDAction : public DrawCircleSizeAction {
public:
    explicit DrawCircleCDAction(DrawHandler* handler);
};

} // namespace Zeichna
