/*
 * Checks the drawing devices and the CDC wrappers over them by drawing a little and looking at
 * what comes out. Vector devices are judged by the files they write, the raster device by its
 * pixels and the recording device by its list of calls. The same DrawSample goes to both vector
 * formats, so one set of calls has to suit each. CMemDC is tested on a raster target and on a
 * printer, where its drawing takes different routes.
 */
#include "platform/gdi/DC.h"
#include "platform/gdi/MemDC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/gdi/VectorDevice.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace gdi;
using test_support::ReadFile;

namespace {

void DrawSample(Device& dev)
{
    HPEN pen = CreatePen(PS_DASHDOT, 1, RGB(200, 0, 0));
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 200));
    dev.SelectObject(pen);
    dev.SelectObject(hatch);
    const POINT tri[3] = {{10, 10}, {200, 40}, {50, 150}};
    dev.Polygon(tri, 3);
    // Runs far beyond the page on both sides, so the device has to cope with coordinates much
    // larger than its surface.
    dev.MoveTo(-5000000, 0);
    dev.LineTo(5000000, 300);
    dev.TextOutW(20, 200, L"Skizze", 6);
    // Stock objects are selected again first, because a pen or brush still selected into a device
    // must not be deleted.
    dev.SelectObject(GetStockObject(BLACK_PEN));
    dev.SelectObject(GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(hatch);
}

} // namespace

TEST(VectorDevice, WritesPdfAndSvgPages)
{
    const test_support::TempFolder dir;
    const auto pdf = dir / "test.pdf";
    const auto svg = dir / "test.svg";
    {
        auto dev = VectorDevice::Create(VectorDevice::Format::Pdf, pdf, 210, 297, 300);
        ASSERT_TRUE(dev);
        EXPECT_TRUE(dev->IsPrinting());
        // 210 / 25.4 * 300 = 2480.3, of which the whole pixels count.
        EXPECT_EQ(dev->GetDeviceCaps(fw::HORZRES), 2480); // 210 mm at 300 dpi
        EXPECT_EQ(dev->GetDeviceCaps(fw::HORZSIZE), 210);
        DrawSample(*dev);
        EXPECT_TRUE(dev->Finish());
    }
    {
        auto dev = VectorDevice::Create(VectorDevice::Format::Svg, svg, 100, 50, 96);
        ASSERT_TRUE(dev);
        EXPECT_FALSE(dev->IsPrinting());
        DrawSample(*dev);
        EXPECT_TRUE(dev->Finish());
    }
    EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
    EXPECT_NE(ReadFile(svg).find("<svg"), std::string::npos);
    // Creation yields nothing when the file cannot be opened or, as in the next line, when the
    // page has no width.
    EXPECT_FALSE(VectorDevice::Create(VectorDevice::Format::Pdf, "/nonexistent-folder/a.pdf", 10, 10, 72));
    EXPECT_FALSE(VectorDevice::Create(VectorDevice::Format::Svg, dir / "x.svg", 0, 10, 72));
}

TEST(RecordingDevice, KeepsCallsAsPassedWithTheStateInForce)
{
    RecordingDevice dev;
    dev.SelectObject(GetStockObject(DC_PEN));
    dev.SetDCPenColor(RGB(1, 2, 3));
    dev.SetROP2(R2_NOTXORPEN);
    const POINT pts[3] = {{0, 0}, {100000, 5}, {7, -90000}};
    const uint32_t counts[1] = {3};
    dev.PolyPolyline(pts, counts, 1);
    const auto lines = dev.Calls("PolyPolyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points[1], (POINT{100000, 5}));
    // DC_PEN has no colour of its own, so the record has to hold the one set through
    // SetDCPenColor.
    EXPECT_EQ(lines[0].penColor, RGB(1, 2, 3));
    EXPECT_EQ(lines[0].rop2, R2_NOTXORPEN);
    EXPECT_EQ(dev.Calls("SetROP2").size(), 1u);
}

TEST(CDC, SettersReachBothHandles)
{
    RasterDevice out(10, 10);
    RecordingDevice attrib;
    CDC dc;
    dc.Attach(&out);
    dc.SetAttribDC(&attrib);
    dc.SetTextColor(RGB(9, 8, 7));
    dc.SelectObject(GetStockObject(NULL_BRUSH));
    EXPECT_EQ(out.GetTextColor(), RGB(9, 8, 7));
    EXPECT_EQ(attrib.GetTextColor(), RGB(9, 8, 7));
    EXPECT_EQ(out.GetCurrentBrush(), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(attrib.GetCurrentBrush(), GetStockObject(NULL_BRUSH));
    // out is a local object, so the CDC lets go of it before its own end.
    dc.Detach();
}

TEST(CMemDC, DrawsOffScreenAndCopiesAtTheEnd)
{
    CDC target(std::make_unique<RasterDevice>(50, 50));
    target.SetBkColor(RGB(0, 0, 255));
    const RECT area{10, 10, 30, 30};
    {
        // The copy to the target happens in the destructor, hence the inner block.
        Zeichna::CMemDC mem(&target, &area);
        // Drawing uses the target's coordinates; nothing reaches it before the end.
        mem.SetPixel(12, 12, RGB(255, 0, 0));
        EXPECT_EQ(target.GetPixel(12, 12), RGB(255, 255, 255));
        EXPECT_EQ(mem.GetPixel(12, 12), RGB(255, 0, 0));
    }
    EXPECT_EQ(target.GetPixel(12, 12), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(20, 20), RGB(0, 0, 255));   // filled with the target's background
    EXPECT_EQ(target.GetPixel(5, 5), RGB(255, 255, 255)); // outside the rectangle

    // On a printer it draws straight through and copies nothing.
    CDC printer(std::make_unique<RecordingDevice>(fw::DeviceMetrics().Printer(), true));
    // Still owned by printer; the pointer is good for as long as printer keeps the device.
    auto* rec = static_cast<RecordingDevice*>(printer.m_hDC);
    {
        Zeichna::CMemDC mem(&printer, &area);
        mem.SetPixel(12, 12, RGB(255, 0, 0));
    }
    EXPECT_EQ(rec->Calls("SetPixel").size(), 1u);
    // The background fill also goes straight to the printer, so it is recorded once beside the
    // pixel.
    EXPECT_EQ(rec->Calls("FillRect").size(), 1u);
    EXPECT_TRUE(rec->Calls("Blit").empty());
}
