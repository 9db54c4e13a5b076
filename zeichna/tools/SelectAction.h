#pragma once
// The base of tools that work on entities picked one by one together with
// the place where each was hit (fillet, chamfer). It starts from an empty
// selection and carries the trim-mode option those tools share.
#include "zeichna/tools/DrawAction.h"

#include <vector>

namespace fw {
struct CRuntimeClass;
}

namespace Zeichna {

class SelectAction : public DrawAction {
public:
    // One picked entity: it stays in the drawing and selected.
    struct Pick {
        Entity* entity = nullptr;
        int segment = -1;
        // Along the segment, 0 at its start to 1 at its end.
        double param = 0.0;
    };
    static constexpr unsigned kTrimOption = 26;

    explicit SelectAction(DrawHandler* handler);

    bool SnapPoint(Tensa::Vector3f& point) override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    ~SelectAction() override;

    bool AcceptsPick(const Entity* entity) const;
    const std::vector<Pick>& GetPicks() const { return m_picks; }

protected:
    // The caption of the trim option with its letter taken out.
    std::wstring TrimCaption();

    POINT m_ptPress{0, 0};
    POINT m_ptCurrent{0, 0};
    Tensa::Vector3f m_pressPoint;
    Tensa::Vector3f m_currentPoint;
    std::vector<Pick> m_picks;
    // A picked entity must be of every class here; empty takes any.
    std::vector<const fw::CRuntimeClass*> m_classes;
    wchar_t m_chOption = 0;
};

} // namespace Zeichna
