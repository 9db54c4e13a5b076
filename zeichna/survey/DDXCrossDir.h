#pragma once
// The direction edit of one crossing arm. Arms run anticlockwise, so each
// direction must lie at least 3 degrees beyond the previous arm's; a
// direction that does not is refused with a warning and the page stays open.
#include "tavlin/DDXEdit.h"

namespace Zeichna {

class DDXCrossDir : public Tavlin::DDXFloat {
public:
    // Strings of the warning box.
    static constexpr unsigned kTextTooClose = 126;
    static constexpr unsigned kCaption = 122;

    // Periodic 0..360 degrees with display factor 1; the first arm has no
    // previous one.
    DDXCrossDir(int id, Policy policy, const DDXCrossDir* previous = nullptr);

    void Validate(ui::DataExchange* pDX) override;

    const DDXCrossDir* GetPrevious() const { return m_pPrevious; }

private:
    const DDXCrossDir* m_pPrevious;
};

} // namespace Zeichna
