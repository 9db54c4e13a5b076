#pragma once
// Places a block reference chosen in the insert dialog: asks in the view for
// every value the dialog left to the screen (the point, the scale by two
// lengths, the rotation) while the block follows the pointer, then adds the
// reference or its exploded entities.
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

class BlockRef;

class BInsertAction : public DrawAction {
public:
    // The dialog's check boxes, remembered for the program's run.
    struct Settings {
        bool pointOnScreen = true;
        bool scaleOnScreen = false;
        bool rotationOnScreen = false;
        bool uniformScale = true;
        bool explode = false;
        bool forceColor = false;
    };
    static Settings s_settings;
    // The controller's command code of the tool.
    static constexpr int32_t kCommand = 69;

    BInsertAction(DrawHandler* handler, BlockRef* reference);

    void Execute() override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~BInsertAction() override;
    void DrawFeedback(DrawContext& dc) override;
    void LineFeedback(DrawContext& dc) override;

    BlockRef* GetReference() const { return m_ref.get(); }

private:
    // The stage the values on screen start with; 0 when none is.
    static int32_t FirstStage(bool withPoint);
    // After the stage that ended: the next value asked, or the block placed.
    void Advance(int32_t ended);
    void CheckRotation();
    void ApplyScale();
    void TurnTo(const Tensa::Vector3d& p);
    void AskLength(unsigned prompt, int32_t stage);
    void AskPoint(unsigned prompt, int32_t stage);
    void Place();

    util::ref_ptr<BlockRef> m_ref;
    Tensa::Vector3d m_insert;
    Tensa::Vector3d m_base;
    Tensa::Vector3d m_current;
    Tavlin::DDXDoubleVector m_pointField;
    Tavlin::DDXDoubleVector m_secondField;
    Tavlin::DDXDouble m_lengthField;
    bool m_bByPoints = false;
    double m_dRefLength = 1;
    double m_dNewLength = 1;
};

} // namespace Zeichna
