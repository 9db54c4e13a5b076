#pragma once
// The base of the rotate and scale tools: a base point, then a value typed
// or measured from a reference that is itself typed or picked by two
// points; the options Copy, Reference and Points with their letters, and the
// base point, point and value fields on the input bar.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

#include <string>

namespace Zeichna {

class ReferenceModifyAction : public ModifyAction {
public:
    static constexpr unsigned kCopyOption = 26;
    static constexpr unsigned kReferenceOption = 27;
    static constexpr unsigned kPointsOption = 28;

    ~ReferenceModifyAction() override;

    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;

protected:
    // The point fields take 2 (plane) or 3 (space) coordinates.
    ReferenceModifyAction(DrawHandler* handler, int coordinates);
    // The field of the angle or length, the tool's own.
    virtual Tavlin::DDXEdit& ValueField() = 0;
    void ShowOption(unsigned id, bool show);

    Tavlin::DDXFloatVector m_baseField;
    Tavlin::DDXFloatVector m_pointField;
    // Whether the Points button is on the bar.
    bool m_bPointsShown = false;

private:
    void PrepareKeys();

    std::wstring m_captions[3];
    wchar_t m_keys[3] = {0, 0, 0};
};

} // namespace Zeichna
