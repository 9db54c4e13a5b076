#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/entities/DxfArrow.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Zeichna;
using V3f = Tensa::Vector3f;

TEST(DxfArrow, ShaftHeadAndLabel)
{
    RecordingDrawContext dc;
    dc.SetMapping(fRect(0, 10, 10, 0), RECT{0, 0, 100, 100}, 0);
    CDC device(std::make_unique<gdi::RecordingDevice>());
    device.SetTextAlign(24);

    CDxfArrow arrow;
    arrow.m_tail = V3f(1, 1, 0);
    arrow.m_tip = V3f(1, 1, 0);
    arrow.m_strText = L"10 kg";
    arrow.Draw2D(&device, dc);
    EXPECT_TRUE(dc.calls.empty());

    // Along z, side x given twice as long: only its direction counts.
    arrow.m_tail = V3f(0, 0, -1);
    arrow.m_tip = V3f(0, 0, 0);
    arrow.m_side = V3f(2, 0, 0);
    arrow.Draw2D(&device, dc);
    const auto polygons = dc.Find("DrawPolygon");
    ASSERT_EQ(polygons.size(), 2u);
    const double head = 0.05 * 1.732 * 2; // half width times 1.732 times the head factor
    EXPECT_NEAR(polygons[0]->model[0].x, -0.05, 1e-6);
    EXPECT_NEAR(polygons[0]->model[1].z, -head, 1e-6);
    EXPECT_NEAR(polygons[1]->model[1].x, -0.1, 1e-6);
    const auto texts = dc.Find("DrawTextW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0]->model[0].z, -1.06, 1e-6); // 0.2 x 0.3 below the tail
    // Top alignment for a tail below the tip, then the old alignment back
    // (each record holds the alignment in force before the call).
    auto* rec = static_cast<gdi::RecordingDevice*>(device.m_hDC);
    const auto aligns = rec->Calls("SetTextAlign");
    ASSERT_EQ(aligns.size(), 3u);
    EXPECT_EQ(aligns[2].textAlign, 6u);
    EXPECT_EQ(rec->GetTextAlign(), 24u);

    // Reversed: the label 0.06 above its tail, bottom-aligned.
    std::swap(arrow.m_tail, arrow.m_tip);
    dc.Clear();
    arrow.Draw2D(&device, dc);
    EXPECT_NEAR(dc.Find("DrawTextW")[0]->model[0].z, 0.06, 1e-6);
    EXPECT_EQ(rec->Calls("SetTextAlign")[4].textAlign, 14u);

    // Without a label the alignment is left alone.
    arrow.m_strText.clear();
    arrow.Draw2D(&device, dc);
    EXPECT_EQ(rec->Calls("SetTextAlign").size(), 5u);
}
