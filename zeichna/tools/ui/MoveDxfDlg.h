#pragma once
// Three numbers for the selection: a displacement or scale factors applied
// with a live preview, or only values a caller asks for (an extrusion, a
// dimension offset, a move or scale outside any drawing).
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXSpin.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/tools/ModifyAction.h"

namespace Zeichna {

class CMoveDxfDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    enum Mode : int {
        ModeScale = 0,
        ModeMove = 1,
        ModeExtrude = 2,
        ModeDimension = 3,
        ModeScaleOnly = 4,
        ModeMoveOnly = 5
    };
    static constexpr int kTemplateId = 123;
    enum : int {
        IDC_X = 1033,
        IDC_Y = 102,
        IDC_Z = 106,
        IDC_SPIN_X = 1131,
        IDC_SPIN_Y = 1132,
        IDC_SPIN_Z = 1133,
        IDC_PREVIEW = 1123,
        IDC_UNIT_X = 1000
    };

    // The tool the dialog shows its preview with and applies the values by;
    // the dialog owns it.
    class MyAction : public ModifyAction {
    public:
        MyAction(DrawHandler* handler, CMoveDxfDlg* dialog, bool gather);
        void TransformEntity(Entity* entity, size_t index) override;

    private:
        CMoveDxfDlg* m_pDlg;
    };

    // apply false: the values go back to the caller alone; the drawing, the
    // controller's tool and the preview stay untouched.
    CMoveDxfDlg(DrawHandler* handler, int mode, bool previewAllowed, wxWindow* parent, bool apply = true);
    ~CMoveDxfDlg() override;

    int DoModal();
    int OnInitDialog() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    void OnOK() override;
    void OnCancel() override;

    int GetMode() const { return m_nMode; }
    bool IsPreviewShown() const { return m_bPreviewShown; }
    MyAction& GetTool() { return m_tool; }

    Tavlin::DDXFloatSpin m_x;
    Tavlin::DDXFloatSpin m_y;
    Tavlin::DDXFloatSpin m_z;
    Tavlin::DDXCheck m_preview;

private:
    void ShowPreview();
    void HidePreview();
    // The user can change the preview box: only then is the choice stored.
    bool PreviewIsUsers() const;

    DrawHandler* m_pHandler;
    int m_nMode;
    bool m_bPreviewAllowed;
    bool m_bApply;
    bool m_bPreviewShown = false;
    MyAction m_tool;
};

} // namespace Zeichna
