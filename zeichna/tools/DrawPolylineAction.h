#pragma once
// One polyline drawn vertex by vertex, with straight or arc segments, left
// open or closed. In its arc modes an arc tool sits on top of it, collects
// the arc's points and hands each arc back.
#include "zeichna/tools/DrawLineAction.h"

namespace Zeichna {

class DrawArcAction;

class DrawPolylineAction : public DrawLineAction {
public:
    enum ArcMode : int32_t {
        ModeLine = 0,
        ModeTangent = 1,
        ModeThreePoints = 2,
        ModeStartCentreEnd = 3,
        ModeStartCentreAngle = 4,
        ModeStartEndAngle = 5,
        ModeStartEndDirection = 6,
        ModeStartEndRadius = 7,
    };
    enum : unsigned {
        OptionArc = 29,
        OptionLine = 30,
        OptionSecondPoint = 31,
        OptionEndPoint = 32,
        OptionCentre = 33,
        OptionRadius = 34,
        OptionDirection = 35,
        OptionAngle = 36,
    };

    DrawPolylineAction(DrawHandler* handler, bool closed);
    // The command table's rows for open (4) and closed (5) polylines.
    static DrawAction* CreateOpen(DrawHandler& handler);
    static DrawAction* CreateClosed(DrawHandler& handler);

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void OnFeedback(DrawContext& dc, DrawAction* child) override;
    bool OnFinish(DrawAction* child) override;
    ~DrawPolylineAction() override;
    void ShowOptions() override;

    // The last fixed vertex.
    Tensa::Vector3f GetEndPoint() const;
    // The direction at the last fixed vertex.
    Tensa::Vector2f GetEndTangent() const;
    int32_t GetArcStage() const { return m_nArcStage; }
    const Tensa::Vector3f& GetArcLastPoint() const { return m_arcLastPoint; }
    const Tensa::Vector3f& GetArcSecondPoint() const { return m_arcSecondPoint; }
    uint32_t GetModeBits() const { return m_nModeBits; }
    ArcMode GetMode() const;

protected:
    bool ArcAction(ArcMode mode);
    void SetArc(DrawArcAction* arc);
    void Start();
    bool Finish(bool closed);
    bool Undo(bool byLetter);

private:
    // The arc tool on top of this one on the controller's stack, or none.
    DrawArcAction* ArcOnTop() const;
    void PopArcTool();
    void LoadArcLetters();

    wchar_t m_arcLetters[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::wstring m_arcCaptions[8];
    uint32_t m_nModeBits = 1;
    int32_t m_nArcStage = 0;
    Tensa::Vector3f m_arcLastPoint;
    Tensa::Vector3f m_arcSecondPoint;
};

} // namespace Zeichna
