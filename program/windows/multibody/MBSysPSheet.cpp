/*
 * Assembles the multibody property sheet from its six pages and ties them to one working copy. The
 * copy's callback hands the current system to the pages, and OnPageModified tells the copy which
 * pages hold changes. During an occupant calculation m_bCalculating blocks OK, Cancel, Apply and
 * closing. The install function hooks a modal run of the sheet into the model commands, and the
 * remove function clears that hook.
 */
#include "program/windows/multibody/MBSysPSheet.h"

#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/ControlLookup.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/windows/multibody/MBPage.h"
#include "program/windows/multibody/MBSysContacts.h"
#include "program/windows/multibody/MBSysSettings.h"
#include "program/windows/multibody/PMBSysBodies.h"
#include "program/windows/multibody/PMBSysJoints.h"
#include "program/windows/multibody/PMBSysSDampers.h"
#include "program/windows/planview/ModelCommandHooks.h"

#include <wx/cshelp.h>
#include <wx/sizer.h>

namespace {

constexpr uint32_t kStrCaption = 550;
constexpr int kAppIcon = 128;

void RedrawAllViews()
{
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
}

} // namespace

CMBSysPSheet::CMBSysPSheet(wxWindow* parent)
    : ui::PropertySheet(wxString(), parent), m_workingCopy(RedrawAllViews, [this](CMBSystem* copy) {
          // The pages are looked up at the time of the call, so the callback serves those added
          // later in the constructor. A page without the CMBSheetPage interface is passed over.
          for (int i = 0; i < GetPageCount(); ++i)
              if (auto* page = dynamic_cast<CMBSheetPage*>(GetPage(i))) page->SetSystem(copy);
      })
{
    SetTitle(MBPageText(kStrCaption, L"Multibody system"));
    // The pages are children of the book control, and the order of the AddPage calls sets their
    // index: bodies are 0, contacts 5.
    m_pBodies = new CPMBSysBodies(GetBookCtrl());
    AddPage(m_pBodies);
    m_pJoints = new CPMBSysJoints(GetBookCtrl());
    AddPage(m_pJoints);
    m_pSpringDampers = new CPMBSysSDampers(GetBookCtrl());
    AddPage(m_pSpringDampers);
    m_pSettings = new CPMBSysSettings(GetBookCtrl());
    AddPage(m_pSettings);
    m_pOccupant = new CPMBSysOccupant(GetBookCtrl());
    AddPage(m_pOccupant);
    m_pContacts = new CPMBSysContacts(GetBookCtrl());
    AddPage(m_pContacts);
    if (wxSizer* sizer = GetSizer()) {
        // The second item of the sheet's sizer is taken for the button row. If it is missing or is
        // no sizer, the sheet merely goes without the help button, which otherwise goes in front
        // of the others.
        if (wxSizerItem* buttons = sizer->GetItem(size_t(1)); buttons && buttons->GetSizer())
            buttons->GetSizer()->Insert(0, new wxContextHelpButton(this), 0, wxALL, 4);
    }
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // Only a close that can be vetoed is held back during a calculation; a forced one goes
        // through.
        if (m_bCalculating && e.CanVeto())
            e.Veto();
        else
            e.Skip();
    });
    // Has to follow the AddPage calls, as the callback reaches only pages already in the sheet.
    m_workingCopy.Commit();
}

CMBSysPSheet::~CMBSysPSheet()
{
    // The pages' windows go after the copy: nothing may reach into it meanwhile.
    for (int i = 0; i < GetPageCount(); ++i)
        if (auto* page = dynamic_cast<CMBSheetPage*>(GetPage(i))) page->SetSystem(nullptr);
}

int CMBSysPSheet::OnInitDialog()
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_CONTEXTHELP);
    const int result = ui::PropertySheet::OnInitDialog();
    const wxBitmap icon = KZVLib::LoadLibraryBitmap(kAppIcon);
    // Without a usable bitmap the window keeps the icon it has.
    if (icon.IsOk()) {
        wxIcon large;
        large.CopyFromBitmap(icon);
        SetIcon(large);
    }
    return result;
}

// A key or a late event may still reach the buttons while the calculation
// runs: they do nothing then.
void CMBSysPSheet::OnOK()
{
    if (!m_bCalculating) ui::PropertySheet::OnOK();
}

void CMBSysPSheet::OnCancel()
{
    if (!m_bCalculating) ui::PropertySheet::OnCancel();
}

bool CMBSysPSheet::OnCommand(int code, int id, wxWindow* control)
{
    // Returning true reports the click as handled, so the base class does not apply anything.
    if (m_bCalculating && code == ui::BN_CLICKED && id == kApplyId) return true;
    return ui::PropertySheet::OnCommand(code, id, control);
}

void CMBSysPSheet::OnPageModified(int index, bool changed)
{
    if (changed)
        m_workingCopy.PageChanged(index);
    else
        m_workingCopy.PageUnchanged(index);
    // An edit during the calculation goes to the copy, but Apply stays off.
    if (m_bCalculating)
        if (wxWindow* apply = ui::FindControl(this, kApplyId)) apply->Disable();
}

void CMBSysPSheet::SetCalculating(bool calculating)
{
    // Set first, because OnPageModified reads it and would otherwise treat Apply by the old state.
    m_bCalculating = calculating;
    for (const int id : {ui::IDOK, ui::IDCANCEL})
        if (wxWindow* button = ui::FindControl(this, id)) button->Enable(!calculating);
    EnableCloseButton(!calculating);
    if (calculating) {
        if (wxWindow* apply = ui::FindControl(this, kApplyId)) apply->Disable();
    } else {
        // Apply is not simply switched on like OK and Cancel, since it depends on whether pages
        // hold changes; PageModified is left to settle that.
        PageModified();
    }
}

void InstallMultibodySheet()
{
    TheModelCommandHooks().multibodySheet = [] {
        // Each command builds a fresh sheet with its own working copy, which lives on the stack
        // until DoModal returns.
        CMBSysPSheet sheet(nullptr);
        sheet.DoModal();
    };
}

void RemoveMultibodySheet()
{
    // An empty hook keeps the command from calling into this sheet any more.
    TheModelCommandHooks().multibodySheet = nullptr;
}
