/*
 * Checks how the colour button's face is painted, by drawing it on a recording device and reading
 * the calls back. Paint returns the polygons and texts of one drawing, and the test changes the
 * same face step by step: by layer without and with a layer, by block while shifted, then
 * disabled. The layer comes from a small holder whose Set tells whether the button needs a
 * repaint.
 */
#include "zeichna/propui/ColorSwatches.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/Layer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zeichna;

namespace {

struct Painted {
    std::vector<gdi::DeviceCall> polygons;
    std::vector<gdi::DeviceCall> texts;
};

// The DC takes over the device, so the plain pointer is good only while dc lives; the calls are
// fetched before it goes.
Painted Paint(const ColorPickerFace& face)
{
    auto device = std::make_unique<gdi::RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96});
    gdi::RecordingDevice* recording = device.get();
    CDC dc(std::move(device));
    DrawColorPickerFace(dc, face);
    return {recording->Calls("PolyPolygon"), recording->Calls("DrawText")};
}

} // namespace

TEST(ColorSwatches, ButtonFaceShowsTheInheritedColours)
{
    propui_test::EnglishStrings strings;
    ColorPickerFace face;
    face.client = {0, 0, 100, 24};
    face.color = COLOR_BYLAYER;
    Painted none = Paint(face);
    ASSERT_EQ(none.polygons.size(), 2u); // swatch and arrow
    // By layer without a layer falls back to a white swatch with black border and text.
    EXPECT_EQ(none.polygons[0].brushColor, 0xFFFFFFu);
    EXPECT_EQ(none.polygons[0].penColor, 0u);
    EXPECT_EQ(none.polygons[0].points.front(), (POINT{4, 4}));
    ASSERT_EQ(none.texts.size(), 1u);
    EXPECT_EQ(none.texts[0].textColor, 0u);
    EXPECT_EQ(none.texts[0].text, LoadColorString(kStrByLayer));
    EXPECT_EQ(none.texts[0].rect, (RECT{4, 4, 80, 20}));
    // The arrow: centre of the rightmost 16 pixels inside the border gap.
    EXPECT_EQ(none.polygons[1].points, (std::vector<POINT>{{85, 10}, {93, 10}, {89, 14}}));

    Layer layer(L"Walls");
    layer.SetColor(gdi::RGB(0, 0, 128));
    ColorPickerLayer picker;
    EXPECT_TRUE(picker.Set(&layer, COLOR_BYLAYER));
    EXPECT_FALSE(picker.Set(&layer, COLOR_BYLAYER)); // the same layer: no repaint
    // With a colour of its own the button does not show the layer, so losing it asks for no
    // repaint.
    EXPECT_FALSE(picker.Set(nullptr, gdi::RGB(1, 2, 3)));
    picker.Set(&layer, 0);
    face.layer = picker.Get();
    Painted walls = Paint(face);
    EXPECT_EQ(walls.polygons[0].brushColor, gdi::RGB(0, 0, 128));
    // The layer's dark blue fills the swatch, and the text turns white for contrast.
    EXPECT_EQ(walls.texts[0].textColor, 0xFFFFFFu);

    face.color = COLOR_BYBLOCK;
    // Shifting moves the drawing one pixel right and down, so the swatch starts at 5 instead of 4.
    face.shifted = true;
    Painted block = Paint(face);
    EXPECT_EQ(block.polygons[0].brushColor, 0u);
    EXPECT_EQ(block.texts[0].textColor, 0xFFFFFFu);
    EXPECT_EQ(block.polygons[0].points.front(), (POINT{5, 5}));

    face.color = gdi::RGB(255, 255, 153);
    // Disabled, the face hides its colour: button colours for swatch and border, and no text.
    face.enabled = false;
    Painted off = Paint(face);
    EXPECT_TRUE(off.texts.empty());
    EXPECT_EQ(off.polygons[0].brushColor, face.buttonFace);
    EXPECT_EQ(off.polygons[0].penColor, face.buttonShadow);
    EXPECT_EQ(ButtonContrastColor(gdi::RGB(255, 255, 153), nullptr), 0u);
}
