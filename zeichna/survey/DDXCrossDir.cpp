/*
 * Checks a typed arm direction in two steps, the base field's own check and then the distance from
 * the previous arm's current value. The previous field is held by plain pointer and must outlive
 * this one.
 */
#include "zeichna/survey/DDXCrossDir.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "tavlin/DDXWindowLink.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/survey/RoadPageRules.h"

namespace Zeichna {

DDXCrossDir::DDXCrossDir(int id, Policy policy, const DDXCrossDir* previous)
    : Tavlin::DDXFloat(id, policy), m_pPrevious(previous)
{
    SetRange(0.0f, 360.0f);
    SetStyle(Periodic);
}

void DDXCrossDir::Validate(ui::DataExchange* pDX)
{
    Tavlin::DDXFloat::Validate(pDX);
    if (!m_pPrevious || CrossDirFollows(m_pPrevious->m_value, m_value)) return;
    {
        // The box's own focus changes must not reach the page as edits.
        Tavlin::DDXLockout lockout(GetOwner() ? GetOwner()->GetDlgWnd() : nullptr);
        fw::ShowMessage(g_LibSettings.GetString(kTextTooClose), fw::MB_OK | fw::MB_ICONWARNING,
                        g_LibSettings.GetString(kCaption));
    }
    // The inner scope has already destroyed the lockout when Fail runs.
    Tavlin::TheDDXWindowLink().Fail(pDX);
}

} // namespace Zeichna
