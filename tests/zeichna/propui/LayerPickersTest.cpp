/*
 * Checks the logic of the layer pickers without a window: the mapping between a drawing's layers
 * and list entries, the bar model that mirrors a layer table, and the drawing of one entry into a
 * recording device. The bar model follows insertion, removal, sorting and activation as soon as
 * its table changes. Changes to the active layer's own attributes are found only when OnIdleUpdate
 * compares the layer with the model's cache. In the other direction, a selection or an icon click
 * in the model changes the table or the layer.
 */
#include "zeichna/propui/LayerPickers.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/propui/LayerEntryDraw.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zeichna;

namespace {

// Layers 0, Walls (switched off) and Marks, in this table order.
struct ThreeLayers {
    // The drawing brings layer "0" along. Inserting at fixed indexes does not sort, so Marks stays
    // behind Walls, which the sorting test relies on.
    ThreeLayers()
    {
        auto* walls = new Layer(L"Walls");
        walls->SetOff(true);
        draw.GetLayers()->InsertItem(1, walls);
        draw.GetLayers()->InsertItem(2, new Layer(L"Marks"));
    }
    Layer* At(size_t i) const { return static_cast<Layer*>(draw.GetLayers()->GetItem(i)); }
    CDxfDraw draw;
};

// Logs what the model tells its window. Edits of single entries become short strings, such as "+1"
// for an insertion at index 1, while changes of the whole list are only counted.
struct CountingView : LayerBarModel::View {
    void EntriesChanged() override { ++entries; }
    void EntryInserted(int index) override { edits.push_back(L"+" + std::to_wstring(index)); }
    void EntryRemoved(int index) override { edits.push_back(L"-" + std::to_wstring(index)); }
    void EntryChanged(int index) override { edits.push_back(L"=" + std::to_wstring(index)); }
    std::vector<std::wstring> edits;
    void RedrawBar() override { ++redraws; }
    int entries = 0;
    int redraws = 0;
};

} // namespace

TEST(LayerPickers, PlainListOfADrawing)
{
    ThreeLayers t;
    ASSERT_EQ(t.draw.GetNumLayers(), 3u);
    // The plain list marks a switched-off layer with an asterisk; the bar model's list below gives
    // the bare name.
    EXPECT_EQ(LayerListEntries(&t.draw), (std::vector<std::wstring>{L"0", L"*Walls", L"Marks"}));
    EXPECT_TRUE(LayerListEntries(nullptr).empty());
    EXPECT_EQ(LayerOfEntry(&t.draw, -1), nullptr); // nothing selected
    EXPECT_EQ(LayerOfEntry(&t.draw, 3), nullptr);
    EXPECT_EQ(LayerOfEntry(&t.draw, 2), t.At(2));
    EXPECT_EQ(LayerOfEntry(nullptr, 0), nullptr);
    EXPECT_EQ(LayerEntryOf(&t.draw, t.At(1)), 1);
    ThreeLayers other;
    // Both drawings have a layer called Walls at index 1, so the lookup must go by the layer
    // object and not by its name.
    EXPECT_EQ(LayerEntryOf(&t.draw, other.At(1)), -1);
    EXPECT_EQ(LayerEntryOf(nullptr, t.At(1)), -1);
}

TEST(LayerPickers, BarComboFollowsItsTable)
{
    ThreeLayers t;
    SymbolTable* layers = t.draw.GetLayers();
    layers->Activate(0);
    CountingView view;
    LayerBarModel bar(&view);
    bar.SetLayers(layers);
    EXPECT_EQ(bar.Entries(), (std::vector<std::wstring>{L"0", L"Walls", L"Marks"}));
    EXPECT_EQ(bar.GetCurSel(), 0);
    const int redraws = view.redraws;
    bar.SetLayers(layers); // the same table: nothing happens
    EXPECT_EQ(view.redraws, redraws);

    // Nothing changed: the idle comparison leaves the control alone.
    EXPECT_FALSE(bar.OnIdleUpdate());
    // Renamed, switched off, recoloured elsewhere: seen at the next idle.
    t.At(0)->SetName(L"Base");
    EXPECT_TRUE(bar.OnIdleUpdate());
    EXPECT_EQ(bar.GetCache().name, L"Base");
    EXPECT_EQ(bar.Entries()[0], L"Base");
    t.At(0)->SetOff(true);
    EXPECT_TRUE(bar.OnIdleUpdate());
    EXPECT_EQ(LayerOffImage(*t.At(0)), 1);
    // The update before refreshed the cache, so the same change is not reported twice.
    EXPECT_FALSE(bar.OnIdleUpdate());
    // Not while the list is open.
    t.At(0)->SetNotPrinted(true);
    bar.SetDroppedDown(true);
    EXPECT_FALSE(bar.OnIdleUpdate());
    bar.SetDroppedDown(false);
    // The change made before the list opened was held back, not lost: the first idle after closing
    // reports it.
    EXPECT_TRUE(bar.OnIdleUpdate());

    // Activated elsewhere, and by the user.
    layers->Activate(2);
    EXPECT_EQ(bar.GetCurSel(), 2);
    EXPECT_EQ(bar.GetCache().name, L"Marks");
    bar.OnSelChanged(1);
    EXPECT_EQ(layers->GetActiveIndex(), 1);

    // Added at its index; sorting rebuilds and reselects the active layer.
    layers->InsertItem(1, new Layer(L"Axes"));
    EXPECT_EQ(bar.Entries(), (std::vector<std::wstring>{L"Base", L"Axes", L"Walls", L"Marks"}));
    // The insertion pushed Walls from index 1 to 2, so this keeps Walls as the active layer for
    // the sort.
    layers->Activate(2);
    // Sorting starts at index 1: Base stays in front of Axes although it comes later in the
    // alphabet. Walls moves from 2 to 3 and must stay selected.
    layers->Sort(1);
    EXPECT_EQ(bar.Entries(), (std::vector<std::wstring>{L"Base", L"Axes", L"Marks", L"Walls"}));
    EXPECT_EQ(bar.GetCurSel(), layers->GetActiveIndex());
    EXPECT_EQ(bar.Entries()[size_t(bar.GetCurSel())], L"Walls");
    layers->RemoveItem(1);
    EXPECT_EQ(bar.Entries(), (std::vector<std::wstring>{L"Base", L"Marks", L"Walls"}));
    // The window hears of single entries, not the whole list.
    EXPECT_EQ(view.edits, (std::vector<std::wstring>{L"=0", L"+1", L"-1"}));

    // Another table: the first is no longer heard.
    ThreeLayers second;
    bar.SetLayers(second.draw.GetLayers());
    EXPECT_EQ(bar.Entries(), (std::vector<std::wstring>{L"0", L"Walls", L"Marks"}));
    layers->InsertItem(1, new Layer(L"Late"));
    EXPECT_EQ(bar.Entries().size(), 3u);
    bar.SetLayers(nullptr);
    EXPECT_TRUE(bar.Entries().empty());
    EXPECT_FALSE(bar.OnIdleUpdate());
}

TEST(LayerPickers, ClicksOnTheIcons)
{
    ThreeLayers t;
    LayerBarModel bar;
    bar.SetLayers(t.draw.GetLayers());
    struct Case {
        int x;
        LayerBarModel::Click result;
        bool off, locked, notPrinted;
    };
    // The cases build on each other, as they all click the same layer, Marks. The first three each
    // set one more flag; 48 still belongs to the print icon and clears its flag again, and 60 lies
    // beyond the icons and chooses the entry.
    const Case cases[] = {
        {5, LayerBarModel::Click::Toggled, true, false, false}, {20, LayerBarModel::Click::Toggled, true, true, false},
        {40, LayerBarModel::Click::Toggled, true, true, true},  {48, LayerBarModel::Click::Toggled, true, true, false},
        {60, LayerBarModel::Click::Choose, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bar.ListClick(c.x, 2), c.result);
        EXPECT_EQ(t.At(2)->IsOff(), c.off);
        EXPECT_EQ(t.At(2)->IsLocked(), c.locked);
        EXPECT_EQ(t.At(2)->IsNotPrinted(), c.notPrinted);
    }
    // Rows -1 and 3 lie just outside the three entries, so the click must do nothing at all.
    EXPECT_EQ(bar.ListClick(20, -1), LayerBarModel::Click::Nothing);
    EXPECT_EQ(bar.ListClick(20, 3), LayerBarModel::Click::Nothing);
    LayerBarModel empty;
    EXPECT_EQ(empty.ListClick(20, 0), LayerBarModel::Click::Choose);
}

TEST(LayerPickers, EntryDrawingPlacesIconsSampleAndName)
{
    auto device = std::make_unique<gdi::RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96});
    // The DC takes over the device, so this plain pointer is kept for reading the calls and is
    // valid only as long as dc lives.
    gdi::RecordingDevice* recording = device.get();
    CDC dc(std::move(device));
    Layer walls(L"Walls");
    walls.SetColor(gdi::RGB(0, 128, 0));
    walls.SetOff(true);
    DrawLayerEntry(dc, RECT{100, 20, 300, 36}, walls, 0);
    const auto texts = recording->Calls("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, L"Walls");
    // The name starts 68 pixels from the left edge of the entry, 100 + 68, to the right of the
    // icons and the sample.
    EXPECT_EQ(texts[0].rect.left, 168);
    // The colour sample, framed in black at x + 49.
    bool sample = false;
    // The layer's colour as brush tells the sample apart from the polygons of the icons.
    for (const gdi::DeviceCall& c : recording->Calls("PolyPolygon"))
        if (c.brushColor == gdi::RGB(0, 128, 0)) {
            sample = true;
            EXPECT_EQ(c.penColor, 0u);
            EXPECT_EQ(c.points.front(), (POINT{149, 21}));
        }
    EXPECT_TRUE(sample);
    // Nothing of the icons leaves their 14-pixel cells at x, x + 16, x + 32.
    for (const gdi::DeviceCall& c : recording->Calls())
        for (const POINT& p : c.points) {
            if (c.brushColor == gdi::RGB(0, 128, 0)) continue;
            // For example x = 118 is 18 from the edge, so cell 1 at offset 2, which passes; x =
            // 115 would be cell 0 at offset 15, which fails.
            const int cell = (p.x - 100) / 16;
            EXPECT_TRUE(p.x >= 100 && cell <= 2 && p.x - 100 - 16 * cell <= 14) << c.op << " " << p.x;
            EXPECT_TRUE(p.y >= 20 && p.y <= 34) << c.op << " " << p.y;
        }
    // Walls is switched off but neither locked nor kept from printing, which gives the images 1, 2
    // and 4.
    EXPECT_EQ(LayerOffImage(walls), 1);
    EXPECT_EQ(LayerLockImage(walls), 2);
    EXPECT_EQ(LayerPrintImage(walls), 4);
}
