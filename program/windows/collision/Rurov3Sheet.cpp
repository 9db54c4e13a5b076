/*
 * Builds the three RUROV3 pages into one modal sheet and hooks its opening into the plan view's
 * command table.
 */
#include "program/windows/collision/Rurov3Sheet.h"

#include "platform/ui/DialogPlacement.h"
#include "program/windows/collision/Rurov3PageDBase.h"
#include "program/windows/collision/Rurov3PageDamage.h"
#include "program/windows/collision/Rurov3PageEBS.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/SimCommands.h"

// The pages are created as children of the book control, which the base class has to provide
// first. As child windows they are destroyed with it, so the plain pointers are not deleted here.
CRurov3Sheet::CRurov3Sheet(wxWindow* parent)
    : ui::PropertySheet(LoadAppString(kStrRurov3Sheet), parent), m_pPageDBase(new CRurov3PageDBase(GetBookCtrl())),
      m_pPageDamage(new CRurov3PageDamage(GetBookCtrl())), m_pPageEBS(new CRurov3PageEBS(GetBookCtrl()))
{
    AddPage(m_pPageDBase);
    AddPage(m_pPageDamage);
    AddPage(m_pPageEBS);
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    Fit();
}

int CRurov3Sheet::OnInitDialog()
{
    const int result = ui::PropertySheet::OnInitDialog();
    ui::KeepPlacement(this, "CRurov3Sheet");
    return result;
}

void RunRurov3Sheet(wxWindow* parent)
{
    CRurov3Sheet sheet(parent);
    sheet.SetTitle(LoadAppString(kStrRurov3Sheet));
    sheet.DoModal();
}

void InstallRurov3Sheet(wxWindow* frame)
{
    // The callback keeps the bare frame pointer, so RemoveRurov3Sheet has to run before the frame
    // is destroyed.
    TheSimCommandDialogs().rurov3Sheet = [frame] { RunRurov3Sheet(frame); };
}

void RemoveRurov3Sheet()
{
    TheSimCommandDialogs().rurov3Sheet = nullptr;
}
