/*
 * Lets the block dialog give way to the view for a pick and come back afterwards. A pick tool ends
 * the dialog through its link when executed; once the pick is done it posts the reopen command to
 * the dialog's parent and clears the handler's action. The base point outlives the closed dialog
 * in one static state, which the marker reads at each drawing and the point tool reads when built
 * and writes when a point is accepted.
 */
#include "zeichna/tools/BMakeTools.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

#include <utility>

namespace Zeichna {

namespace {

constexpr unsigned kBasePointPrompt = 5431;
constexpr uint32_t kPointStyle = 0x362;
// The marker: a red diagonal cross reaching 10 pixels from the point.
constexpr uint32_t kMarkerColor = 0x0000FF;
constexpr int kMarkerSize = 10;

} // namespace

BlockMakeState& RememberedBlockMake()
{
    // Built on the first call and shared by reference, so what Take writes is what the marker
    // draws and the next point tool proposes.
    static BlockMakeState state;
    return state;
}

BMakeShowPos::BMakeShowPos(DrawHandler* handler) : DrawAction(handler)
{
    // A member of the dialog that never changes the drawing.
    m_bAutoDelete = false;
    m_bReadOnly = true;
}

void BMakeShowPos::DrawFeedback(DrawContext& dc)
{
    dc.SetPen(PenStyle{0, 0, kMarkerColor});
    const Tensa::Vector3d p = RememberedBlockMake().basePoint;
    dc.DrawMarkers(1, &p, sizeof(p), kMarkerSize, DrawContext::MarkerCross);
}

BMakePickObjectsAction::BMakePickObjectsAction(DrawHandler* handler, BlockMakeDialogLink dialog)
    : ModifyAction(handler, false), m_dialog(std::move(dialog))
{
    GatherSelection();
    // Picking goes on until Enter, also with objects selected already.
    m_nStage = 0;
}

// The callback is moved out of the link before it is called, so a second Execute finds it empty
// and cannot end the dialog twice.
void BMakePickObjectsAction::Execute()
{
    // The dialog ends here; only its parent is known afterwards.
    if (auto end = std::exchange(m_dialog.endDialog, nullptr)) end(BlockMakeDialogLink::kPickObjects);
}

bool BMakePickObjectsAction::KeyPressed(unsigned key, uint32_t)
{
    if (key == 13) {
        // Posted before SetAction, because m_dialog goes with the tool.
        if (m_dialog.postToParent) m_dialog.postToParent(BlockMakeDialogLink::kReopenCommand);
        m_pHandler->SetAction(nullptr, 0);
        return true;
    }
    // Esc posts nothing: the tool ends without asking for the dialog again.
    if (key == 27) {
        m_pHandler->SetAction(nullptr, 0);
        return true;
    }
    return false;
}

void BMakePickObjectsAction::StartInput(CDrawControlEdit* bar)
{
    ShowSelectionPrompt(bar);
}

BMakePickBasePointAction::BMakePickBasePointAction(DrawHandler* handler, BlockMakeDialogLink dialog)
    : DrawAction(handler), m_dialog(std::move(dialog)),
      m_pointField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    m_bReadOnly = true;
    m_pointField.SetStyle(kPointStyle);
    m_pointField.SetRange(-1e6, 1e6);
    m_pointField.SetConvFactor(g_LibSettings.GetLengthFactor());
    m_pointField.SetPoint(RememberedBlockMake().basePoint);
}

void BMakePickBasePointAction::Execute()
{
    if (auto end = std::exchange(m_dialog.endDialog, nullptr)) end(BlockMakeDialogLink::kPickPoint);
}

void BMakePickBasePointAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // The low twelve bits do not matter here: 0x1004 is accepted, 0x2000 is not.
    if (modifiers >= 0x1000 && modifiers <= 0x1FFF) Take(Tensa::Vector3d(pos.x, pos.y, pos.z));
}

void BMakePickBasePointAction::InitInput(CDrawControlEdit* bar)
{
    if (bar) bar->AddControl(&m_pointField);
}

void BMakePickBasePointAction::DoneInput(CDrawControlEdit* bar)
{
    if (bar) bar->RemoveControl(&m_pointField);
}

void BMakePickBasePointAction::StartInput(CDrawControlEdit* bar)
{
    if (bar) bar->SetInput(&m_pointField, kBasePointPrompt, false);
}

void BMakePickBasePointAction::NextInput(CDrawControlEdit*)
{
    const Tensa::Vector3f& l = s_lastPoint;
    Tensa::Vector3d p;
    // The last point serves as the base of the entry, so it has to be read before Take overwrites
    // it.
    m_pointField.GetPoint(p, Tensa::Vector3d(l.x, l.y, l.z), 0.0);
    Take(p);
}

void BMakePickBasePointAction::Take(const Tensa::Vector3d& p)
{
    RememberedBlockMake().basePoint = p;
    s_lastPoint = Tensa::Vector3f(float(p.x), float(p.y), float(p.z));
    if (m_dialog.postToParent) m_dialog.postToParent(BlockMakeDialogLink::kReopenCommand);
    // Ends this tool: nothing of it may be touched afterwards.
    m_pHandler->SetAction(nullptr, 0);
}

} // namespace Zeichna
