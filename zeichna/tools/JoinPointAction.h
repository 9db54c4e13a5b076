#pragma once
// Joins open lines and arcs whose ends meet an end of a target polyline onto
// that polyline and removes them from the drawing. The user picks the
// candidates; Enter joins them, as many as chain up, and ends the tool.
#include "platform/util/RefBase.h"
#include "zeichna/tools/ModifyAction.h"

namespace Zeichna {

class CDxfLine;

class JoinPointAction : public ModifyAction {
public:
    JoinPointAction(DrawHandler* handler, CDxfLine* target);
    ~JoinPointAction() override;
    static DrawAction* Create(DrawHandler& handler, CDxfLine* target, int vertex);

    void Execute() override;
    void InitInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    bool AcceptsEntity(Entity* entity) override;
    void TransformEntity(Entity* entity, size_t index) override;

    CDxfLine* GetTarget() const { return m_target.get(); }

private:
    // Joins one source onto the target; false when no end meets.
    bool JoinOne(Entity* source);
    void Join();

    util::ref_ptr<CDxfLine> m_target;
};

} // namespace Zeichna
