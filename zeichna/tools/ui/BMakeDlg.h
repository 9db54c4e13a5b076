#pragma once
// The block-make dialog: the block's name, its base point and what becomes
// of the selected entities. Two buttons close it for a while to pick objects
// or the base point in the view; the marker of the base point shows in the
// view while it is open.
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/tools/BMakeTools.h"

namespace Zeichna {

class DrawHandler;

class CBMakeDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    using ShowPos = BMakeShowPos;
    using PickObjectsAction = BMakePickObjectsAction;
    using PickBasePointAction = BMakePickBasePointAction;
    enum ControlId : int {
        IdName = 1611,
        IdBaseX = 1612,
        IdBaseY = 1613,
        IdBaseZ = 1614,
        IdPickPoint = 1615,
        IdPickObjects = 1616,
        IdKeep = 1617,
        IdConvert = 1618,
        IdDelete = 1619,
        IdCount = 1620,
    };
    static constexpr int kTemplate = 1610;
    // The tools' command code.
    static constexpr int32_t kPickCommand = 68;

    // Mode 0 starts a new definition, mode 1 comes back from a pick tool.
    CBMakeDlg(DrawHandler* handler, int mode, wxWindow* parent);
    ~CBMakeDlg() override;

    int OnInitDialog() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    ShowPos& GetShowPos() { return m_showPos; }
    int GetCount() const { return m_count.m_value; }

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    void Pick(int which);
    BlockMakeDialogLink MakeLink();

    DrawHandler* m_pHandler;
    ShowPos m_showPos;
    Tavlin::DDXString m_name{IdName, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_base[3] = {{IdBaseX, Tavlin::DDXControl::OnKillFocus},
                                   {IdBaseY, Tavlin::DDXControl::OnKillFocus},
                                   {IdBaseZ, Tavlin::DDXControl::OnKillFocus}};
    Tavlin::DDXInt m_count{IdCount, Tavlin::DDXControl::Manual};
    Tavlin::DDXRadio m_treatment{IdKeep, IdDelete, Tavlin::DDXControl::Manual};
    KZVLib::ManageResourceHandle m_resources;
};

} // namespace Zeichna
