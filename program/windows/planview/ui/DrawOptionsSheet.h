#pragma once
// The plan view's drawing-options sheet: snap and grid, object snap and the
// drawing page, all editing the one draw handler. It opens on the page it was
// last closed on.
#include "platform/ui/PropertySheet.h"

#include <cstdint>

class CColvexView;
class CDrawOptionsPage;
namespace Zeichna {
class DrawHandler;
}

class CDrawOptionsSheet : public ui::PropertySheet {
public:
    // Starts on *pageIndex and stores the page in front there when it goes.
    CDrawOptionsSheet(Zeichna::DrawHandler& handler, const wxString& caption, wxWindow* parent, int32_t* pageIndex);
    ~CDrawOptionsSheet() override;

    void OnDestroy();

    ui::PropertyPage* m_pSnapGridPage;
    ui::PropertyPage* m_pObjectSnapPage;
    CDrawOptionsPage* m_pDrawOptionsPage;

private:
    int32_t* m_pPageIndex;
};

// Ends the pending picks and runs the sheet modally on g_DrawHandler, starting
// on pageIndex (the object-snap page when asked) and leaving there the page
// it was closed on.
void RunDrawOptionsSheet(wxWindow* parent, int32_t& pageIndex, bool objectSnapPage);
