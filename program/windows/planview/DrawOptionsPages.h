#pragma once
// The plan view's drawing-options sheet: its caption, its pages in order with
// their title strings, and the one factory that makes the snap-grid and
// object-snap pages, so that the page order and the page the sheet reopens on
// hold whatever those pages become.
#include <cstdint>

class wxWindow;
namespace ui {
class PropertyPage;
}
namespace Zeichna {
class DrawHandler;
}

enum DrawOptionsPageIndex : int32_t {
    kSnapGridPage = 0,
    kObjectSnapPage = 1,
    kDrawingOptionsPage = 2,
    kDrawOptionsPageCount = 3,
};

// Language strings: the sheet's caption, then each page's title in page order.
constexpr uint32_t kDrawOptionsCaption = 456;
constexpr uint32_t kDrawOptionsPageTitles[kDrawOptionsPageCount] = {457, 458, 459};

// Makes page kSnapGridPage or kObjectSnapPage on parent, editing handler;
// null for any other index.
ui::PropertyPage* CreateDrawOptionsPage(int32_t index, wxWindow* parent, Zeichna::DrawHandler& handler);
