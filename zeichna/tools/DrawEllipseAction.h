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
    DrawEllipseAction(DrawHandler* handler, unsigned prompt0, unsigned prompt1, unsigned prompt2 = 0);

    int32_t LastStage() const { return m_prompts[2] ? 2 : 1; }
    // The point field A proposes after a shape.
    virtual Tensa::Vector2f NextProposal() const = 0;

    Tensa::Ellipse2f m_ellipse;
    Tensa::Vector2f m_first;
    Tensa::Vector2f m_second;
    Tensa::Vector2f m_third;
    Tavlin::DDXFloatVector m_fieldA;
    Tavlin::DDXFloatVector m_fieldB;
    Tavlin::DDXFloat m_sizeField;

private:
    unsigned m_prompts[3];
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

protected:
    Tensa::Vector2f NextProposal() const override { return m_second; }

private:
    bool m_bSquare = false;
};

// The axis tools: centre and axis end (AC), or both axis ends (AE).
class DrawEllipseAxisAction : public DrawEllipseAction {
public:
    bool CalcEllipse(bool typed) override;

protected:
    DrawEllipseAxisAction(DrawHandler* handler, unsigned prompt0, unsigned prompt1, bool fromCentre);

    bool m_bFromCentre;
};

class DrawEllipseACAction : public DrawEllipseAxisAction {
public:
    explicit DrawEllipseACAction(DrawHandler* handler);

protected:
    Tensa::Vector2f NextProposal() const override { return m_first; }
};

class DrawEllipseAEAction : public DrawEllipseAxisAction {
public:
    explicit DrawEllipseAEAction(DrawHandler* handler);
    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;

protected:
    Tensa::Vector2f NextProposal() const override { return m_second; }
};

} // namespace Zeichna
