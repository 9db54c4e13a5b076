#pragma once
// Mirrors the selected entities about an axis through two points; by default
// the sources stay and mirrored copies are added.
#include "zeichna/tools/TwoPointModifyAction.h"

#include <string>

namespace Zeichna {

class MirrorAction : public TwoPointModifyAction {
public:
    explicit MirrorAction(DrawHandler* handler);
    ~MirrorAction() override;
    static DrawAction* Create(DrawHandler& handler);

    static constexpr unsigned kReplaceOption = 26;

    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void TransformEntity(Entity* entity, size_t index) override;

private:
    std::wstring m_caption;
    wchar_t m_key = 0;
};

} // namespace Zeichna
