/*
 * Joins a dialog class T and the binding list in one object, so that the dialog's virtual calls
 * reach both. Commands, notifications and the return key go to the bindings first and reach T when
 * those do not take them, while the end of a scroll goes to both.
 */
#pragma once
// A dialog (or property page) with a control list: the bindings are its
// members, added in its constructor in the order of transfer.
#include "kzvlib/WindowTexts.h"
#include "platform/ui/Dialog.h"
#include "tavlin/DDXControl.h"

#include <utility>

namespace Tavlin {

template <class T>
class DDXDialogBase : public T, public DDXControlList {
public:
    template <class... Args>
    explicit DDXDialogBase(Args&&... args) : T(std::forward<Args>(args)...)
    {
        SetDlgWnd(this);
    }
    // Runs before either base is destroyed, so the list lets go of the window while T still
    // exists.
    ~DDXDialogBase() override { SetDlgWnd(nullptr); }

    int OnInitDialog() override
    {
        KZVLib::SetupWindowTexts(this);
        return T::OnInitDialog();
    }
    void OnCancel() override
    {
        // Set first, so that whatever T::OnCancel sets off already finds the list cancelled.
        SetCancelled();
        T::OnCancel();
    }
    bool OnCommand(int code, int id, wxWindow* control) override
    {
        return DDXControlList::OnCommand(code, id, control) || T::OnCommand(code, id, control);
    }
    bool OnNotify(ui::Notification& notification) override
    {
        return DDXControlList::OnNotify(notification) || T::OnNotify(notification);
    }
    bool OnReturn(wxWindow* control) override { return DDXControlList::OnReturn(control) || T::OnReturn(control); }
    void OnEndScroll(wxWindow* control) override
    {
        DDXControlList::OnEndScroll(control);
        T::OnEndScroll(control);
    }
    void DoDataExchange(ui::DataExchange* pDX) override { TransferData(pDX); }
};

} // namespace Tavlin
