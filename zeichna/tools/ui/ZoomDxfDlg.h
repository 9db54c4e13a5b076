#pragma once
// Scales the selection by one factor about its upper-left corner and shifts
// it, with a live preview; the factor is typed or set with a scroll bar.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXSpin.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/tools/ModifyAction.h"

class wxScrollEvent;

namespace Zeichna {

class CZoomDxfDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 127;
    enum : int {
        IDC_FACTOR = 101,
        IDC_BAR = 104,
        IDC_X = 1134,
        IDC_SPIN_X = 1131,
        IDC_Y = 1133,
        IDC_SPIN_Y = 1132,
        IDC_PREVIEW = 1123,
        IDC_UNIT_X = 1000,
        IDC_UNIT_Y = 1001
    };
    // The scroll codes of the factor bar.
    enum : int {
        LineLeft = 0,
        LineRight = 1,
        PageLeft = 2,
        PageRight = 3,
        ThumbPosition = 4,
        ThumbTrack = 5,
        LeftEnd = 6,
        RightEnd = 7
    };

    class MyAction : public ModifyAction {
    public:
        MyAction(DrawHandler* handler, CZoomDxfDlg* dialog);
        ~MyAction() override;
        void TransformEntity(Entity* entity, size_t index) override;
        float m_fLeft = 0.0f;
        float m_fTop = 0.0f;

    private:
        CZoomDxfDlg* m_pDlg;
    };

    CZoomDxfDlg(DrawHandler* handler, wxWindow* parent);
    ~CZoomDxfDlg() override;

    // The factor after a scroll of the bar with that code at that position.
    static float ScrollFactor(int code, float factor, int position);

    int DoModal();
    int OnInitDialog() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    void OnOK() override;
    void OnCancel() override;
    // A scroll of the factor bar.
    void OnHScroll(int code, int position);

    bool IsPreviewShown() const { return m_bPreviewShown; }
    int GetBarPosition() const;

    Tavlin::DDXFloat m_factor;
    Tavlin::DDXFloatSpin m_x;
    Tavlin::DDXFloatSpin m_y;
    Tavlin::DDXCheck m_preview;

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;

private:
    void OnScroll(wxScrollEvent& event);
    void SetBarPosition();
    void ShowPreview();
    void HidePreview();

    DrawHandler* m_pHandler;
    bool m_bPreviewShown = false;
    MyAction m_tool;
};

} // namespace Zeichna
