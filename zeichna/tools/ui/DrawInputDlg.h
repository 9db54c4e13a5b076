#pragma once
// A small dialog that asks for one or a few values: a label (control 1200)
// and the caller's fields, the first of them on the edit 1210. The caller
// adds its fields and runs it modally.
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <string>

namespace Zeichna {

class CDrawInputDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kLabelId = 1200;
    static constexpr int kEditId = 1210;

    explicit CDrawInputDlg(int templateId);

    int OnInitDialog() override;

    std::wstring m_strLabel;
    // Typed into the first field when the dialog is shown, as if by the user.
    std::wstring m_strInitText;

private:
    void OnShowWindow(wxShowEvent& event);

    // The drawing library's strings while the dialog exists.
    KZVLib::ManageResourceHandle m_resources;
};

} // namespace Zeichna
