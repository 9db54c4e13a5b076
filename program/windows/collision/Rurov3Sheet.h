#pragma once
// The RUROV3 sheet: the crash-test page, the damage-profile page and the
// energy page, sharing the vehicle the user last worked on.
#include "platform/ui/PropertySheet.h"

class CRurov3PageDBase;
class CRurov3PageDamage;
class CRurov3PageEBS;

class CRurov3Sheet : public ui::PropertySheet {
public:
    explicit CRurov3Sheet(wxWindow* parent);

    int OnInitDialog() override;

    CRurov3PageDBase* m_pPageDBase;
    CRurov3PageDamage* m_pPageDamage;
    CRurov3PageEBS* m_pPageEBS;
    // Every page leaves its vehicle here; the damage and energy pages take it.
    int m_nCurrentCar = 0;
};

// Builds the sheet over the parent, runs it and destroys it.
void RunRurov3Sheet(wxWindow* parent);

// The plan view's RUROV3 command opens the sheet over the frame.
void InstallRurov3Sheet(wxWindow* frame);
void RemoveRurov3Sheet();

enum : unsigned { kStrRurov3Sheet = 41011 };
