#pragma once
// The insert dialog: the block from the drawing's table or read from a file,
// its insertion point, scales and rotation, each typed or left to the view,
// and whether it is exploded or shown in its own colour. OK hands the block
// to the insert tool.
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/tools/BInsertAction.h"
#include "zeichna/tools/DrawHandlerDialogs.h"

class CDC;

namespace ui {
class DrawingSurface;
}

namespace Zeichna {

class Block;
class DrawHandler;

class CBInsertDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    using BInsertAction = Zeichna::BInsertAction;
    enum ControlId : int {
        IdBlockList = 1622,
        IdFile = 1623,
        IdFileName = 1624,
        IdPointX = 1625,
        IdPointY = 1626,
        IdPointZ = 1627,
        IdScaleX = 1628,
        IdScaleY = 1629,
        IdScaleZ = 1630,
        IdUniform = 1631,
        IdRotation = 1632,
        IdPointOnScreen = 1633,
        IdScaleOnScreen = 1634,
        IdRotationOnScreen = 1635,
        IdExplode = 1636,
        IdPreview = 1637,
        IdForceColor = 1638,
    };
    static constexpr int kTemplate = 1621;

    CBInsertDlg(DrawHandler* handler, wxWindow* parent);
    ~CBInsertDlg() override;

    int OnInitDialog() override;
    void OnOK() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    // The caller's file chooser; the file button works only with one.
    BlockFileChooser m_pChooser = nullptr;

    // The block list index, −1 for none; block index + 1 in the table.
    int GetListIndex() const { return m_list.m_value; }
    // The device rectangle the last preview fitted the block into.
    RECT GetPreviewArea() const { return m_previewArea; }

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    Block* ChosenBlock() const;
    void FillList();
    void OnFile();
    void EnableEdits();
    void ShowFileName();
    void RepaintPreview();
    void SetScales(double s);

    DrawHandler* m_pHandler;
    ui::DrawingSurface* m_pPreview = nullptr;
    RECT m_previewArea{0, 0, 0, 0};
    bool m_bSpreading = false;
    Tavlin::DDXCBIndex m_list{IdBlockList, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_pointOnScreen{IdPointOnScreen, Tavlin::DDXControl::Immediate};
    Tavlin::DDXDouble m_point[3] = {{IdPointX, Tavlin::DDXControl::Manual},
                                    {IdPointY, Tavlin::DDXControl::Manual},
                                    {IdPointZ, Tavlin::DDXControl::Manual}};
    Tavlin::DDXCheck m_scaleOnScreen{IdScaleOnScreen, Tavlin::DDXControl::Immediate};
    Tavlin::DDXDouble m_scale[3] = {{IdScaleX, Tavlin::DDXControl::OnKillFocus},
                                    {IdScaleY, Tavlin::DDXControl::OnKillFocus},
                                    {IdScaleZ, Tavlin::DDXControl::OnKillFocus}};
    Tavlin::DDXCheck m_uniform{IdUniform, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_rotationOnScreen{IdRotationOnScreen, Tavlin::DDXControl::Immediate};
    Tavlin::DDXDouble m_rotation{IdRotation, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_forceColor{IdForceColor, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_explode{IdExplode, Tavlin::DDXControl::Manual};
    // The drawing library's strings while the dialog exists.
    KZVLib::ManageResourceHandle m_resources;
};

} // namespace Zeichna
