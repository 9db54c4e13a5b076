#include "program/windows/planview/ui/ModelCommandDialogs.h"

#include "kzvlib/ui/RSSDialog.h"
#include "platform/ui/Modal.h"
#include "program/windows/coupling/ui/MadymoInterSheet.h"
#include "program/windows/multibody/MBSysPSheet.h"
#include "program/windows/planview/ModelCommandHooks.h"

#include <string>
#include <utility>

namespace {

// Without an address that may be fetched the dialog shows why, and fetches
// nothing: an address that is no https one would be read as a local file.
class NewsErrorDialog : public KZVLib::CRSSDialog {
public:
    NewsErrorDialog(wxWindow* parent, std::wstring reason) : KZVLib::CRSSDialog(parent), m_reason(std::move(reason))
    {
        SetFeedAddress(L"");
    }
    int OnInitDialog() override
    {
        KZVLib::CKZVDialog::OnInitDialog();
        GetView()->SetPage(ErrorPage(m_reason));
        return 1;
    }

private:
    std::wstring m_reason;
};

} // namespace

void InstallModelCommandDialogs(wxWindow* parent)
{
    TheModelCommandHooks().newsDialog = [parent](const NewsFeed& feed) {
        if (feed.address.empty()) {
            NewsErrorDialog dialog(parent, feed.error);
            ui::RunModal(dialog);
            return;
        }
        KZVLib::CRSSDialog dialog(parent);
        dialog.SetFeedAddress(feed.address);
        ui::RunModal(dialog);
    };
    InstallMultibodySheet();
    InstallOccupantCouplingSheet(parent);
}

void RemoveModelCommandDialogs()
{
    TheModelCommandHooks().newsDialog = nullptr;
    RemoveMultibodySheet();
    RemoveOccupantCouplingSheet();
}
