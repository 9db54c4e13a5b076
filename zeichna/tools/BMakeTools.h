#pragma once
// The tools of the block-make dialog: the marker of the base point shown
// while the dialog is open, and the two tools that close the dialog for a
// while to pick objects or the base point in the view. What the dialog is to
// them comes through a small link the window layer fills in.
#include "platform/tensa/Vector3.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

#include <functional>
#include <string>

namespace Zeichna {

// The values the dialog remembers for the program's run.
struct BlockMakeState {
    std::wstring name;
    Tensa::Vector3d basePoint{0.0, 0.0, 0.0};
    int treatment = 1; // 0 keep, 1 replace by a reference, 2 delete
};

// The dialog as the pick tools see it: ending its modal run (only while it
// runs, when the tool becomes current) and posting a command to its parent,
// which outlives it; posted commands run after the current handler.
struct BlockMakeDialogLink {
    // Command the dialog's parent receives when a pick is done.
    static constexpr int kReopenCommand = 7325;
    // Codes the dialog ends with for a pick.
    static constexpr int kPickObjects = 1616;
    static constexpr int kPickPoint = 1615;

    std::function<void(int code)> endDialog;
    std::function<void(int command)> postToParent;
};

// Marks the remembered base point while the dialog is open.
class BMakeShowPos : public DrawAction {
public:
    explicit BMakeShowPos(DrawHandler* handler);
    void Execute() override {}
    void MousePressed(POINT, const Tensa::Vector3f&, uint32_t) override {}
    void MouseMoved(POINT, const Tensa::Vector3f&, uint32_t) override {}
    void DrawFeedback(DrawContext& dc) override;
};

class BMakePickObjectsAction : public ModifyAction {
public:
    BMakePickObjectsAction(DrawHandler* handler, BlockMakeDialogLink dialog);
    void Execute() override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    void StartInput(CDrawControlEdit* bar) override;
    void TransformEntity(Entity*, size_t) override {}

private:
    BlockMakeDialogLink m_dialog;
};

class BMakePickBasePointAction : public DrawAction {
public:
    BMakePickBasePointAction(DrawHandler* handler, BlockMakeDialogLink dialog);
    void Execute() override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT, const Tensa::Vector3f&, uint32_t) override {}
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override {}

private:
    void Take(const Tensa::Vector3d& p);

    BlockMakeDialogLink m_dialog;
    Tavlin::DDXDoubleVector m_pointField;
};

// The dialog's remembered values.
BlockMakeState& RememberedBlockMake();

} // namespace Zeichna
