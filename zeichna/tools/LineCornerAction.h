#pragma once
// The base of the fillet and chamfer tools on two picked lines: the picking
// of the select tool, then the distance stages from stage 2 on.
#include "zeichna/tools/CornerAction.h"
#include "zeichna/tools/SelectAction.h"

namespace Zeichna {

class CDxfLine;

class LineCornerAction : public CornerAction<SelectAction> {
public:
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~LineCornerAction() override;

protected:
    LineCornerAction(DrawHandler* handler, unsigned noPickPrompt, unsigned onePickPrompt);

    int FirstDistanceStage() const override { return 2; }

    // The two picked segments in the plane: start, unit direction, length
    // and the picked place along it.
    struct PickedSegment {
        CDxfLine* line = nullptr;
        size_t segment = 0;
        Tensa::Vector2f start;
        Tensa::Vector2f direction;
        float length = 0;
        float param = 0;
    };
    bool GetPickedSegments(PickedSegment& a, PickedSegment& b) const;
    // Where the two unbounded lines meet; false for parallel lines.
    static bool Meet(const PickedSegment& a, const PickedSegment& b, Tensa::Vector2f& x, float& ta, float& tb);
    // Moves the start (or, with atEnd, the end) of the picked segment to p and
    // drops the points beyond it, unless the line is closed or p is already there.
    static void CutAt(const PickedSegment& s, const Tensa::Vector2f& p, bool atEnd);

private:
    void ShowPickPrompt();

    unsigned m_noPickPrompt;
    unsigned m_onePickPrompt;
};

} // namespace Zeichna
