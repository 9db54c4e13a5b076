#pragma once
// The arc tools: three inputs each (points, or two points and an angle,
// a direction or a radius) turned into a counter-clockwise arc. Seven of
// them also serve the polyline tool, which pushes them on top of itself;
// they then take their start from it and hand each arc back to it.
#include "platform/tensa/Circle2.h"
#include "platform/tensa/TensaFwd.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

#include <string>

namespace Zeichna {

class DrawPolylineAction;

class DrawArcAction : public DrawAction {
public:
    // What sets the tools apart beyond their rules.
    struct Kind {
        unsigned prompts[3];
        // The point the sweep is measured from at stage 2: 0 none, 1 the
        // first point, 2 the second.
        int rotationReference;
        // Field A proposes the centre (the first point) after an arc.
        bool proposesCentre;
        // The rubber line: 0 first to third point, 1 second to third, 2 first to second.
        int rubberLine;
        // Object snaps measure from the second point at stage 2.
        bool snapsFromSecond;
        // Seeded at stage 1 under a parent, and leaves the parent's options alone.
        bool throughThreePoints;
    };

    // The arc tool of a polyline arc mode (1 to 7).
    static DrawArcAction* CreateForPolyline(DrawHandler* handler, int mode);

    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~DrawArcAction() override;
    void DrawFeedback(DrawContext& dc) override;
    void LineFeedback(DrawContext& dc) override;
    // The arc from the inputs: typed is false for the pointer's rule.
    virtual bool CalcArc(bool typed) = 0;

    // True when a parent took the arc: this tool is gone then.
    bool CreateArc();
    // The arc from the first to the second point with the signed included
    // angle (positive counter-clockwise).
    bool SetArcFromChord(double angle);
    void NormalizeAngles();
    // The point at fraction t of the sweep, at the first point's height.
    Tensa::Vector3f GetArcPoint(double t) const;
    // The latest input: the third, second or first point at stage 2, 1, 0.
    const Tensa::Vector3f& GetCurrentPoint() const;

    const Tensa::Circle2d& GetArc() const { return m_arc; }
    double GetStartAngle() const { return m_dStartAngle; }
    double GetEndAngle() const { return m_dEndAngle; }
    bool IsReversed() const { return m_bReversed; }
    const Tensa::Vector3f& GetFirstPoint() const { return m_first; }
    const Tensa::Vector3f& GetSecondPoint() const { return m_second; }
    const Tensa::Vector3f& GetThirdPoint() const { return m_third; }

protected:
    DrawArcAction(DrawHandler* handler, const Kind& kind);

    // The polyline this tool serves, or none.
    DrawPolylineAction* Parent() const;
    // Stage 2 is complete: the arc is made, or the tool starts over.
    void CompleteArc(bool typed);
    // The counter-clockwise sweep from the start to the end angle.
    double Sweep() const;
    void ProposeFirstPoint();
    // The circle-arc rules shared by the centre tools: centre c, start s,
    // and a signed sweep.
    void SetArcFromCentre(const Tensa::Vector3f& centre, const Tensa::Vector3f& start, double sweep);
    bool IsSeeded() const { return m_bSeeded; }

    const Kind m_kind;
    Tensa::Circle2d m_arc;
    double m_dStartAngle = 0.0;
    double m_dEndAngle = 0.0;
    bool m_bReversed = false;
    Tensa::Vector3f m_first;
    Tensa::Vector3f m_second;
    Tensa::Vector3f m_third;
    Tavlin::DDXFloatVector m_fieldA;
    Tavlin::DDXFloatVector m_fieldB;
    Tavlin::DDXFloatVector m_fieldC;
    // The tool's own stage-2 field in place of C, or none.
    Tavlin::DDXEdit* m_pValueField = nullptr;
    const Tensa::Vector3f* m_pBindingA = &s_lastPoint;
    // Whether the last drawing of the feedback had an arc; erasing repeats it.
    bool m_bDrawnArc = false;
    bool m_bSeeded = false;
};

class DrawArc3PAction : public DrawArcAction {
public:
    explicit DrawArc3PAction(DrawHandler* handler);
    bool CalcArc(bool typed) override;
};

class DrawArcCSEAction : public DrawArcAction {
public:
    explicit DrawArcCSEAction(DrawHandler* handler);
    bool CalcArc(bool typed) override;

protected:
    DrawArcCSEAction(DrawHandler* handler, const Kind& kind);
};

class DrawArcCSAAction : public DrawArcCSEAction {
public:
    explicit DrawArcCSAAction(DrawHandler* handler);
    ~DrawArcCSAAction() override;
    bool CalcArc(bool typed) override;

private:
    Tavlin::DDXDouble m_angleField;
};

class DrawArcSCEAction : public DrawArcAction {
public:
    explicit DrawArcSCEAction(DrawHandler* handler);
    bool CalcArc(bool typed) override;

protected:
    DrawArcSCEAction(DrawHandler* handler, const Kind& kind);
};

class DrawArcSCAAction : public DrawArcSCEAction {
public:
    explicit DrawArcSCAAction(DrawHandler* handler);
    ~DrawArcSCAAction() override;
    bool CalcArc(bool typed) override;

private:
    Tavlin::DDXDouble m_angleField;
};

class DrawArcSEAAction : public DrawArcAction {
public:
    explicit DrawArcSEAAction(DrawHandler* handler);
    ~DrawArcSEAAction() override;
    bool CalcArc(bool typed) override;

private:
    Tavlin::DDXDouble m_angleField;
};

class DrawArcSEDAction : public DrawArcAction {
public:
    explicit DrawArcSEDAction(DrawHandler* handler);
    ~DrawArcSEDAction() override;
    bool CalcArc(bool typed) override;

private:
    Tavlin::DDXDouble m_angleField;
};

class DrawArcSERAction : public DrawArcAction {
public:
    explicit DrawArcSERAction(DrawHandler* handler);
    ~DrawArcSERAction() override;
    bool CalcArc(bool typed) override;

private:
    Tavlin::DDXFloat m_radiusField;
};

// Starts at the end of the previous entity (or of the polyline) and leaves
// it tangentially; the user gives only the end point.
class DrawArcTanAction : public DrawArcAction {
public:
    enum : unsigned { OptionOtherEnd = 35 };

    explicit DrawArcTanAction(DrawHandler* handler);

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~DrawArcTanAction() override;
    bool CalcArc(bool typed) override;

    bool IsUsingStart() const { return m_bUseStart; }
    const Tensa::Vector2f& GetStartDirection() const { return m_direction; }

protected:
    void FindTangentStart(bool chooseEnd);

private:
    void LoadOptionLetter();
    // Pointer and typed end points go the same way.
    void TakeEndPoint();

    bool m_bUseStart = false;
    Tensa::Vector2f m_direction{1.0f, 0.0f};
    CDrawControlEdit* m_pOptionBar = nullptr;
    wchar_t m_optionLetter = 0;
    std::wstring m_optionCaption;
};

} // namespace Zeichna
