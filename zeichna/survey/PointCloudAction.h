#pragma once
#include "zeichna/survey/PointCloud.h"
#include "zeichna/tools/ModifyAction.h"

#include <vector>

namespace Zeichna {

// Selects, deletes, saves and triangulates the points of the selected
// clouds. Triangulating or saving more than kLongSelection points shows the
// wait cursor, and Esc stops it: nothing is added and no half file is left.
class PointCloud::PointAction : public ModifyAction {
public:
    static constexpr uint32_t kLongSelection = 100000;

    PointAction(DrawHandler* handler, int code);
    static DrawAction* Create(DrawHandler& handler, int code);

    void Execute() override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    bool AcceptsEntity(Entity* entity) override;
    void TransformEntity(Entity*, size_t) override {}

    uint32_t GetNumSelectedPoints() const;

private:
    std::vector<PointCloud*> Clouds() const;
    void ShowCount();
    void End();
    void DeletePoints();
    void TriangulatePoints();
    void SavePoints();
    void SelectByClick(int mode);
    void SelectByWindow(int mode);

    int m_nCode;
    bool m_bFirstRun = true;
    bool m_bBusy = false;
};

} // namespace Zeichna
