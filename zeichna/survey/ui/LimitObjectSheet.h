#pragma once
// The limit-method diagram's property sheet: settings, limits and the
// diagram's frame, edited on a working copy that Apply and OK give back.
#include "platform/ui/PropertySheet.h"
#include "platform/util/RefBase.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/survey/LimitMethodObject.h"
#include "zeichna/survey/LimitSheetFields.h"

#include <memory>
#include <vector>

namespace Zeichna {

class CDxfDraw;
class CLayerComboBox;
class CXTPDrawColorPicker;

class CLimitObjectPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    CLimitObjectPage(wxWindow* parent, CDxfDraw* draw, uint32_t title, std::vector<LimitField> fields,
                     std::vector<LimitFlag> flags);
    ~CLimitObjectPage() override;

    int OnInitDialog() override;
    bool OnApply() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    Tavlin::DDXDouble* Field(int id) const;
    Tavlin::DDXCheck* Check(int id) const;

    // Set by the sheet before it opens.
    CLimitMethodObject* m_pObject = nullptr;

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    void UpdateEnabling();
    // Controls above the fields (the layer) and below them (colour, mirrors).
    virtual void LoadExtra() {}
    virtual void StoreExtra() {}

    CDxfDraw* m_pDraw;
    std::vector<LimitField> m_fields;
    std::vector<LimitFlag> m_flags;
    std::vector<std::unique_ptr<Tavlin::DDXDouble>> m_edits;
    std::vector<std::unique_ptr<Tavlin::DDXCheck>> m_checks;
    wxSizer* m_pColumn;
};

class CLimitObjectPageSetting : public CLimitObjectPage {
public:
    static constexpr int kTemplateId = 1550;
    enum : int { IDC_COLOR = 1029 };
    CLimitObjectPageSetting(wxWindow* parent, CDxfDraw* draw);

protected:
    void LoadExtra() override;
    void StoreExtra() override;

private:
    CXTPDrawColorPicker* m_pColor;
};

class CLimitObjectPageLimits : public CLimitObjectPage {
public:
    static constexpr int kTemplateId = 1554;
    CLimitObjectPageLimits(wxWindow* parent, CDxfDraw* draw);
};

class CLimitObjectPageDiag : public CLimitObjectPage {
public:
    static constexpr int kTemplateId = 1551;
    enum : int { IDC_LAYER = 1179, IDC_MIRROR_X = 1168, IDC_MIRROR_Y = 1169 };
    CLimitObjectPageDiag(wxWindow* parent, CDxfDraw* draw);
    int OnInitDialog() override;

protected:
    void PostTranslateData(ui::DataExchange* pDX) override;
    void LoadExtra() override;
    void StoreExtra() override;

private:
    CLayerComboBox* m_pLayers;
};

class CLimitObjectSheet : public ui::PropertySheet {
public:
    CLimitObjectSheet(CDxfDraw* draw, const wxString& caption, wxWindow* parent = nullptr, int startPage = 0);
    ~CLimitObjectSheet() override;

    int DoModal();
    void OnPageModified(int index, bool changed) override;
    uint32_t GetModifiedPages() const { return m_nModifiedPages; }

    util::ref_ptr<CLimitMethodObject> m_pCopy;
    CLimitObjectPageSetting* m_pSetting;
    CLimitObjectPageLimits* m_pLimits;
    CLimitObjectPageDiag* m_pDiag;
    // Apply writes the working copy here.
    CLimitMethodObject* m_pTarget = nullptr;

private:
    uint32_t m_nModifiedPages = 0;
};

// The diagram's sheet, run modally; true on OK, the object then holding the sheet's values.
bool ChangeSelObjAttributes(CLimitMethodObject& object, CDxfDraw* draw, wxWindow* parent);

} // namespace Zeichna
