#pragma once
// The base of the array tools: copies of the selection placed one after
// another, rebuilt while the pointer sets a spacing or angle and added to
// the drawing at the end; a point field, a count field and the tool's own
// value field on the input bar.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

#include <cstddef>

namespace Zeichna {

class ArrayCopyAction : public ModifyAction {
public:
    ~ArrayCopyAction() override;

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void MakePreview() override;

protected:
    explicit ArrayCopyAction(DrawHandler* handler);

    // Past the selection stages: a left press, a pointer move.
    virtual void PressAt(const Tensa::Vector2f& p) = 0;
    virtual void MoveTo(const Tensa::Vector2f& p) = 0;
    // Whether a right release ends the tool here; elsewhere it steps back as Esc.
    virtual bool EndsOnRightRelease() const = 0;
    // The field of the spacing or angle.
    virtual Tavlin::DDXEdit& ValueField() = 0;
    // How many copies of the selection the preview may hold.
    virtual size_t CopyCount() = 0;
    // Sets up copy n (from 0) for TransformEntity; false: no more copies.
    virtual bool PlaceCopy(size_t n) = 0;

    void Rebuild();
    // Adds the copies and ends the tool: nothing of it may be touched afterwards.
    void ApplyAndEnd();

    Tavlin::DDXFloatVector m_pointField;
    Tavlin::DDXInt m_countField;
};

} // namespace Zeichna
