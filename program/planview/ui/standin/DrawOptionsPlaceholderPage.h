#pragma once
// Stands for the snap-grid page (CSnapGridPage) and the object-snap page
// (CObjectSnapPage) of the drawing-options sheet until the options build them:
// an empty page with the title the real page will have.
#include "platform/ui/Dialog.h"

class CDrawOptionsPlaceholderPage : public ui::PropertyPage {
public:
    CDrawOptionsPlaceholderPage(wxWindow* parent, const wxString& title) : ui::PropertyPage(parent, title) {}
};
