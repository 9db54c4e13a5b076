#pragma once
// Places one point entity per click or entry, with the current point size,
// style and size mode.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

class DrawPointAction : public DrawAction {
public:
    explicit DrawPointAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;

private:
    void Place(const Tensa::Vector3f& pos);

    Tavlin::DDXFloatVector m_posField;
};

} // namespace Zeichna
