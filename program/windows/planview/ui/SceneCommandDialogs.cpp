/*
 * Connects four hooks of the scene commands to the picture colour dialogs and to the scanner. A
 * scan runs in one session, from the device list through an optional choice to the pages. The
 * hooks keep the parent as a plain pointer, so they must be removed before it is destroyed.
 */
#include "program/windows/planview/ui/SceneCommandDialogs.h"

#include "platform/ui/Modal.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/windows/planview/SaneScanner.h"
#include "program/windows/planview/SceneCommandHooks.h"

#include <wx/choicdlg.h>
#include <wx/progdlg.h>

namespace {

// The device choice, then the pages with a progress window that can stop them.
int32_t AcquireWithScanner(wxWindow* parent, std::vector<std::vector<uint8_t>>& images)
{
    SaneSession session;
    const std::vector<ScanDevice> devices = session.Devices();
    // Having no device counts as a failure, while backing out of the choice below counts as a
    // cancel, so the caller can tell them apart.
    if (devices.empty()) return kAcquireFailed;
    size_t chosen = 0;
    // A single device is taken without asking, and index 0 then stands.
    if (devices.size() > 1) {
        wxArrayString labels;
        for (const ScanDevice& d : devices) labels.Add(d.label);
        wxSingleChoiceDialog dialog(parent, L"", L"Colvex", labels);
        if (ui::RunModal(dialog) != wxID_OK) return kAcquireCancelled;
        chosen = static_cast<size_t>(dialog.GetSelection());
    }
    wxProgressDialog progress(L"Colvex", devices[chosen].label, 100, parent, wxPD_APP_MODAL | wxPD_CAN_ABORT);
    // Update returns false once the user has pressed the abort button, and the callback passes
    // that answer on to the scan.
    return session.Scan(devices[chosen], images, [&progress](int percent) { return progress.Update(percent); });
}

} // namespace

void InstallSceneCommandDialogs(wxWindow* parent)
{
    SceneCommandHooks& hooks = TheSceneCommandHooks();
    hooks.hlsColor = [parent](Zeichna::CTextureEntry* picture) { return HlsColorDlg(parent, picture); };
    hooks.conBriColorOpen = [] { return g_hwndConBriColorDlg != nullptr; };
    hooks.conBriColor = [parent](Zeichna::CTextureEntry* picture) { ShowConBriColorDlg(parent, picture); };
    hooks.acquireImages = [parent](void*, std::vector<std::vector<uint8_t>>& images) {
        return AcquireWithScanner(parent, images);
    };
}

void RemoveSceneCommandDialogs()
{
    SceneCommandHooks& hooks = TheSceneCommandHooks();
    hooks.hlsColor = nullptr;
    hooks.conBriColorOpen = nullptr;
    hooks.conBriColor = nullptr;
    hooks.acquireImages = nullptr;
}
