#pragma once
// What the plan view's keys reach in subsystems built later: the finite-
// element run, the table dialog, the vehicle motion and traffic-participant
// readers. Each installs its part when it comes; until then the keys do
// nothing there (PlanViewLinkSlot<PlanViewKeyLink>). The help is the view's own.
#include "program/windows/planview/PlanViewLinks.h"

#include <string>

class CColvexView;

class PlanViewKeyLink {
public:
    virtual ~PlanViewKeyLink() = default;
    // Ctrl+Shift+G: runs the finite-element model to its end.
    virtual void RunFiniteElementsToEnd() {}
    // Ctrl+Shift+P: the modeless table dialog over the view.
    virtual void OpenTableDialog(CColvexView& view) { (void)view; }
    // Ctrl+Shift+R: reads a vehicle motion text file into the plan view's vehicle.
    virtual void ReadSimDataFile(const std::wstring& path);
    // Ctrl+Shift+V: the view's document reads a traffic-participants file;
    // false without a document.
    virtual bool ReadTrafficParticipants(const std::wstring& path)
    {
        (void)path;
        return false;
    }
    // F1: the help of the current language, as the help command shows it.
    virtual void OpenHelp();
};
