#pragma once
// Stands in for the three calculation pages of the kinematics window (the
// v-s-t table, the simple pedestrian accident and the throw distance) until
// their controls are built: each is an empty page with its own caption.
#include "platform/ui/Dialog.h"

class CPKinVst : public ui::PropertyPage {
public:
    enum : int { IDD = 7326 };
    explicit CPKinVst(wxWindow* parent) : ui::PropertyPage(parent, L"v-s-t") {}
};

class CPKinPedestrian : public ui::PropertyPage {
public:
    enum : int { IDD = 1008 };
    CPKinPedestrian(wxWindow* parent, const wxString& caption) : ui::PropertyPage(parent, caption) {}
};

class CPKinPedDist : public ui::PropertyPage {
public:
    enum : int { IDD = 7323 };
    CPKinPedDist(wxWindow* parent, const wxString& caption) : ui::PropertyPage(parent, caption) {}
};
