/*
 * Checks a small drawing area that leaves its picture and its commands to its parent. A repaint
 * sends EVT_DIA_STATIC_PAINT to the parent, which draws through the area's Surface, and the result
 * is read back from the area's pixel buffer. A menu command aimed at the area reaches the parent's
 * handler first, and the area's own only when the parent skips it.
 */
#include "platform/gdi/DC.h"
#include "platform/ui/UiApp.h"
#include "program/windows/diagrams/DiaStatic.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/support/ui/Polling.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::Drain;

class DiaStaticArea : public AppTest {
protected:
    DiaStaticArea()
    {
        parent = new wxFrame(nullptr, wxID_ANY, "dialog", wxPoint(0, 0), wxSize(300, 200));
        area = new CDiaStatic(parent, kId, wxSize(100, 80));
        parent->Show();
        Drain();
    }
    ~DiaStaticArea() override
    {
        // The area goes with its frame. wxWidgets deletes a frame only later, from the event loop,
        // hence the Drain.
        parent->Destroy();
        Drain();
    }
    static constexpr int kId = 102;
    wxFrame* parent = nullptr;
    CDiaStatic* area = nullptr;
};

TEST_F(DiaStaticArea, ThePaintAsksTheParentWhichDrawsIntoTheArea)
{
    int asked = 0;
    parent->Bind(EVT_DIA_STATIC_PAINT, [&](wxCommandEvent& event) {
        ++asked;
        EXPECT_EQ(event.GetId(), kId);
        auto* from = dynamic_cast<CDiaStatic*>(event.GetEventObject());
        ASSERT_EQ(from, area);
        if (CDC* dc = from->Surface().AcquireDC()) {
            dc->FillSolidRect(RECT{10, 10, 20, 20}, 0);
            from->Surface().ReleaseDC(dc);
        }
    });
    area->Surface().Invalidate();
    area->Update();
    test_support::PollUntil([&asked] { return asked >= 1; });
    EXPECT_GE(asked, 1);
    const gdi::Bitmap* pixels = area->Buffer().GetPixels();
    ASSERT_NE(pixels, nullptr);
    // (15, 15) lies in the black square from 10 to 20, (50, 50) outside it on white ground; the
    // mask drops the top byte.
    EXPECT_EQ(pixels->Pixel(15, 15) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels->Pixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DiaStaticArea, CommandsGoToTheParentFirst)
{
    std::vector<std::string> seen;
    bool parentTakes = true;
    parent->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        seen.push_back("parent");
        // Skip(false) marks the command as taken, so the area's handler stays out.
        event.Skip(!parentTakes);
    });
    area->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        seen.push_back("area");
        event.Skip();
    });
    wxCommandEvent command(wxEVT_MENU, 7035);
    command.SetEventObject(area);
    area->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(seen, (std::vector<std::string>{"parent"}));

    seen.clear();
    parentTakes = false;
    wxCommandEvent again(wxEVT_MENU, 7035);
    again.SetEventObject(area);
    area->GetEventHandler()->ProcessEvent(again);
    // The area skips it too, yet the parent is not asked a second time.
    EXPECT_EQ(seen, (std::vector<std::string>{"parent", "area"}));
}

} // namespace
