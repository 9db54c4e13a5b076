#pragma once
// Stands in for two calculation pages of the kinematics window (the simple
// pedestrian accident and the throw distance) until their
// controls are built: each is an empty page with its own caption.
#include "platform/ui/Dialog.h"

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
