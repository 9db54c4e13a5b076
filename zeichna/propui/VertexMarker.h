#pragma once
// Marks the current vertex, corner or control point of every edited entity
// in the views while the object-properties dialog is open. It only draws:
// the dialog makes it the active tool and hides it around each vertex edit so
// that its inverted marks are wiped before the point moves.
#include "platform/util/RefBase.h"
#include "zeichna/propui/PropertiesDlgModel.h"
#include "zeichna/tools/DrawAction.h"

#include <vector>

namespace Zeichna {

class PropertiesDlgModel::ShowVertex : public DrawAction {
public:
    ShowVertex(DrawHandler* handler, const std::vector<util::ref_ptr<TempObj>>& proxies);

    void Execute() override {}
    void MousePressed(POINT, const Tensa::Vector3f&, uint32_t) override {}
    void MouseMoved(POINT, const Tensa::Vector3f&, uint32_t) override {}
    void DrawFeedback(DrawContext& dc) override;

    static constexpr uint32_t kColor = 0x0000FF;
    static constexpr int kSize = 10;

private:
    const std::vector<util::ref_ptr<TempObj>>& m_proxies;
};

} // namespace Zeichna
