/*
 * Supplies the default-settings dialog to the plan view through a link slot that holds a pointer
 * to one static object. Install and remove act as a pair around the life of the parent window.
 */
#include "program/windows/planview/ui/DisplayDialogs.h"

#include "platform/ui/Modal.h"
#include "program/windows/frame/ui/DefaultSettingsDlg.h"
#include "program/windows/planview/DisplayLinks.h"

#include <wx/defs.h>

namespace {

class DefaultSettingsLink : public PlanViewSettingsLink {
public:
    wxWindow* parent = nullptr;

    int DefaultSettingsDialog(int32_t& directX) override
    {
        CDefaultSettingsDlg dialog(parent);
        // The DirectX setting travels through the dialog's values and is written back whatever
        // button closed it; the result tells the caller which.
        dialog.m_Values.useDirectX = directX;
        const int result = ui::RunModal(dialog);
        directX = dialog.m_Values.useDirectX;
        return result == wxID_OK ? fw::IDOK : fw::IDCANCEL;
    }
};

DefaultSettingsLink s_settings;

} // namespace

void InstallDisplayDialogs(wxWindow* parent)
{
    s_settings.parent = parent;
    if (!PlanViewLinkSlot<PlanViewSettingsLink>::Installed()) PlanViewLinkSlot<PlanViewSettingsLink>::Set(&s_settings);
}

void RemoveDisplayDialogs()
{
    // Clears the slot only if it holds this link, so one set by someone else survives.
    if (PlanViewLinkSlot<PlanViewSettingsLink>::Installed() == &s_settings)
        PlanViewLinkSlot<PlanViewSettingsLink>::Set(nullptr);
    s_settings.parent = nullptr;
}
