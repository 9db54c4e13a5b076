#pragma once
// The window form of the format dialogs: a view made for the model's dialog
// id, owned by the top-level window of the focus window, run modally.
#include "rastex/FormatDialogs.h"

#include <functional>
#include <map>
#include <memory>

class wxDialog;
class wxWindow;

namespace rastex {

using FormatDialogView = std::function<std::unique_ptr<wxDialog>(FormatDialogModel& model, wxWindow* owner)>;

class WxFormatDialogs : public FormatDialogService {
public:
    // OK for wxID_OK, else Cancel; a dialog without a view is cancelled.
    int Show(FormatDialogModel& model) override;
    void Register(int dialogId, FormatDialogView view) { m_views[dialogId] = std::move(view); }

private:
    std::map<int, FormatDialogView> m_views;
};

// The program's form, into which each format registers its view.
WxFormatDialogs& FormatDialogWindows();

} // namespace rastex
