#pragma once
// Rotates the selection about the three axes by typed angles, with a live
// preview, about the origin or the selection's upper-left corner; or only
// asks for three angles for a caller.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXSpin.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/tools/ModifyAction.h"

namespace Zeichna {

class CRotDxfDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 125;
    enum : int {
        IDC_X = 1033,
        IDC_Y = 102,
        IDC_Z = 106,
        IDC_SPIN_X = 1131,
        IDC_SPIN_Y = 1132,
        IDC_SPIN_Z = 1133,
        IDC_CENTRE = 1099
    };

    class MyAction : public ModifyAction {
    public:
        MyAction(DrawHandler* handler, CRotDxfDlg* dialog, bool gather);
        void TransformEntity(Entity* entity, size_t index) override;
        // Smallest x, largest y of the selection.
        float m_fLeft = 0.0f;
        float m_fTop = 0.0f;

    private:
        CRotDxfDlg* m_pDlg;
    };

    // apply false: the angles go back to the caller alone.
    CRotDxfDlg(DrawHandler* handler, wxWindow* parent, bool apply = true);
    ~CRotDxfDlg() override;

    int DoModal();
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    void OnOK() override;
    void OnCancel() override;

    bool IsPreviewShown() const { return m_bPreviewShown; }

    Tavlin::DDXDoubleSpin m_x;
    Tavlin::DDXDoubleSpin m_y;
    Tavlin::DDXDoubleSpin m_z;
    Tavlin::DDXCheck m_centre;

private:
    void ShowPreview();
    void HidePreview();

    DrawHandler* m_pHandler;
    bool m_bApply;
    bool m_bPreviewShown = false;
    MyAction m_tool;
};

} // namespace Zeichna
