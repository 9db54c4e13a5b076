// The display time's controls in the running program: each one moves the
// vehicles to the stored positions of its time and the plan view shows them
// there at once.
#include "platform/fw/MessageService.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/frame/DisplayTime.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/project/ProjectSupport.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/utils.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Copies the window's buffer row by row into one vector, so that two paintings can be compared
// with a plain ==.
std::vector<uint32_t> Pixels(CColvexViewWnd& wnd)
{
    std::vector<uint32_t> all;
    const gdi::Bitmap* pixels = wnd.Buffer().GetPixels();
    // Two empty vectors compare equal, so with no bitmap `changed` stays false and the test fails
    // instead of passing on nothing.
    if (!pixels) return all;
    for (int32_t y = 0; y < pixels->Height(); ++y)
        all.insert(all.end(), pixels->Row(y), pixels->Row(y) + pixels->Width());
    return all;
}

// What the window shows once the toolkit has painted.
std::vector<uint32_t> Shown(CColvexViewWnd& wnd)
{
    // Events still waiting may invalidate the window, so they run before Update paints; only then
    // is the buffer read.
    ui::RunPendingEvents();
    wnd.Update();
    return Pixels(wnd);
}

// The scene drawn afresh at the vehicles' present positions.
std::vector<uint32_t> DrawnAfresh(CColvexViewWnd& wnd, CColvexView& view)
{
    // Invalidating first makes this the reference picture: comparing it with what a control left
    // on the screen reveals a repaint that was missed.
    view.Invalidate(true);
    return Shown(wnd);
}

// Stands in for the user's hand on the slider. Setting the value alone sends no scroll event, so
// one is built and processed on the spot; the handlers have run when this returns.
void Scroll(wxSlider* slider, wxEventType type, int value)
{
    // The thumb moves before the event goes out, so a handler finds the same position in the
    // slider as in the event.
    slider->SetValue(value);
    wxScrollEvent event(type, slider->GetId(), value);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// Five ways of setting the time are tried one after another in one program run. The results are
// gathered in `steps` inside the callback and judged only after the program has ended.
TEST(TimeControlsWindow, EachControlShowsTheVehicleAtTheStoredPositionOfItsTime)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);

    struct Step {
        std::string control;
        double x = -1;
        // The two start out unequal, so a step that was never filled in cannot pass the thumb
        // check.
        int thumb = -1, wanted = -2;
        bool changed = false, current = false;
    };
    std::vector<Step> steps;
    // Set once all the windows are found. An early return leaves it false, which the exit code
    // alone would not show.
    bool ran = false;
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     auto* wnd = dynamic_cast<CColvexViewWnd*>(g_pMainFrame->GetActiveView());
                                     CColvexView* view = ThePlanView();
                                     auto* slider =
                                         dynamic_cast<wxSlider*>(g_pMainFrame->GetControlWindow(kTimeSlider));
                                     auto* edit = dynamic_cast<wxTextCtrl*>(g_pMainFrame->GetControlWindow(kTimeEdit));
                                     if (!wnd || !view || !slider || !edit || !g_pCarList) return;
                                     ran = true;
                                     fw::ScopedRecordingMessages messages;

                                     // One vehicle with a stored run: 2 m further every 0.1 s for 1 s.
                                     CCar& car = *g_pCarList->AddCar(true);
                                     CarTest::MakeCar(car);
                                     // Sets the car may already hold are dropped, so the run
                                     // consists of just the eleven made below.
                                     car.FreeAllDataSets();
                                     // The sets lie at 0.0, 0.1 to 1.0 s with x = 20 * time, so
                                     // each time has its own position: 0.3 s is set 3 at 6 m.
                                     for (int r = 0; r <= 10; ++r) {
                                         CDataSet* set = car.CreateDataSet();
                                         set->time = 0.1 * r;
                                         set->pos = {2.0 * r, 0.0, 0.0};
                                         car.AddDataSetAtEnd(set);
                                     }
                                     // Start and current position both refer to the first set, and
                                     // the car takes its state from there before it is activated.
                                     car.SetInitialPos(car.GetFirstPos());
                                     car.SetCurrentPos(car.GetFirstPos());
                                     car.ReadDataSet(car.GetFirstPos());
                                     car.Activate();
                                     // The run covers x from 0 to 20 m; with its middle at the
                                     // centre, neither end is more than 10 m away.
                                     view->Params().centre = Tensa::Vector2f(10.0f, 0.0f);
                                     // A resize of the window still settling holds its paints back until it ends.
                                     for (int i = 0; i < 500 && view->m_bInSizeMove; ++i) {
                                         ui::RunPendingEvents();
                                         wxMilliSleep(10);
                                     }
                                     g_pMainFrame->SetTimeSlider(0.0);
                                     // The picture at time 0, against which the first control's
                                     // picture must differ.
                                     std::vector<uint32_t> before = DrawnAfresh(*wnd, *view);

                                     // Notes what the control just used has brought about: the
                                     // car's place, the thumb, and whether the picture is both new
                                     // and up to date.
                                     const auto record = [&](const char* control, double t) {
                                         Step s;
                                         s.control = control;
                                         s.x = car.GetCOGPos().x;
                                         s.thumb = slider->GetValue();
                                         s.wanted = TimeToSliderUnits(t);
                                         // This must be taken before DrawnAfresh, whose forced
                                         // redraw would hide that the control itself had not led
                                         // to one.
                                         const std::vector<uint32_t> shown = Shown(*wnd);
                                         s.changed = shown != before;
                                         s.current = shown == DrawnAfresh(*wnd, *view);
                                         // The next step is compared with this picture, so
                                         // neighbouring steps need different vehicle positions.
                                         before = shown;
                                         steps.push_back(s);
                                     };
                                     // A drag as the user makes it: a tracking event while the
                                     // thumb moves, then the final change at the same value.
                                     // Slider value 500 stands for 0.5 s, where the car is at 10
                                     // m.
                                     Scroll(slider, wxEVT_SCROLL_THUMBTRACK, 500);
                                     Scroll(slider, wxEVT_SCROLL_CHANGED, 500);
                                     record("slider", 0.5);
                                     // The edit is left right after the typing, and that is how
                                     // this step has the time taken over.
                                     ui::drive::TypeOver(edit, "0.8");
                                     ui::drive::Leave(edit);
                                     record("time edit", 0.8);
                                     // Return on the display takes the typed time without leaving the edit.
                                     edit->SetFocus();
                                     ui::drive::TypeOver(edit, "0.3");
                                     // The simulated key reaches the program through the window
                                     // system and not by a direct call, so its effect comes later;
                                     // the loop below runs events until the thumb arrives, for
                                     // about 2 s at most.
                                     wxUIActionSimulator().Char(WXK_RETURN);
                                     for (int i = 0; i < 200 && slider->GetValue() != TimeToSliderUnits(0.3); ++i) {
                                         ui::RunPendingEvents();
                                         wxMilliSleep(10);
                                     }
                                     record("Return in the time edit", 0.3);
                                     // The ends of the slider's range must match the first and
                                     // last stored times, 0.0 and 1.0 s.
                                     Scroll(slider, wxEVT_SCROLL_TOP, slider->GetMin());
                                     record("first stored time", 0.0);
                                     Scroll(slider, wxEVT_SCROLL_BOTTOM, slider->GetMax());
                                     record("last stored time", 1.0);
                                     // Cleared after the last control, so the program ends with
                                     // the project marked as unmodified.
                                     g_bModified = 0;
                                 }),
              0);
    ASSERT_TRUE(ran);
    // The loop below indexes `xs` with the step number, so the count has to be right first.
    ASSERT_EQ(steps.size(), 5u);
    // Twenty times the time of each step, in recording order: 0.5, 0.8, 0.3, 0.0 and 1.0 s.
    const double xs[] = {10.0, 16.0, 6.0, 0.0, 20.0};
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(s.control);
        EXPECT_NEAR(s.x, xs[i], 1e-6);
        EXPECT_EQ(s.thumb, s.wanted);
        EXPECT_TRUE(s.changed);
        EXPECT_TRUE(s.current);
    }
}

// A run from the Simulation menu: the edit and the slider follow the run's
// time, one step and to its end.
TEST(TimeControlsWindow, ARunShowsItsTimeInTheEditAndTheSlider)
{
    test_support::TempFolder config, work;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    // An empty vehicle data file of the older kind gives a vehicle of defaults.
    {
        std::ofstream(work / "Golf.dat");
    }

    struct Shown {
        std::string text, expected;
        int thumb = -1, wanted = -2;
    };
    std::vector<Shown> shown;
    bool ran = false;
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     auto* slider =
                                         dynamic_cast<wxSlider*>(g_pMainFrame->GetControlWindow(kTimeSlider));
                                     auto* edit = dynamic_cast<wxTextCtrl*>(g_pMainFrame->GetControlWindow(kTimeEdit));
                                     if (!slider || !edit) return;
                                     ran = true;
                                     fw::ScopedRecordingMessages messages;
                                     // Answers the file chooser with the empty vehicle file. The
                                     // lambda may refer to `file` itself because it runs only when
                                     // a dialog opens, after the object is complete.
                                     ui::ScopedModalAnswer file([&](wxDialog&) {
                                         file.Choose((work.Path() / "Golf.dat").wstring());
                                         return wxID_OK;
                                     });
                                     // Sends the menu command straight to the frame and then runs
                                     // the waiting events, so the edit and the slider have caught
                                     // up before they are read.
                                     const auto menu = [](int id) {
                                         wxCommandEvent event(wxEVT_MENU, id);
                                         event.SetEventObject(g_pMainFrame);
                                         g_pMainFrame->GetEventHandler()->ProcessEvent(event);
                                         ui::RunPendingEvents();
                                     };
                                     menu(7003);
                                     // `ran` is already true here; a vehicle that was not loaded
                                     // shows up as an empty `shown` in the size check.
                                     if (g_nCars != 1) return;
                                     // The single step comes first, then the run to the end; the
                                     // last check relies on this order.
                                     for (int command : {32789, 32790}) {
                                         menu(command);
                                         // The run, one step or to its end, stands at the end of its results.
                                         double earliest = 0, t = 0;
                                         GetResultTimeRange(earliest, t);
                                         // The expected values come from the program's own
                                         // conversions of `t`. This checks that the controls
                                         // follow the run, not how a time is formatted.
                                         shown.push_back({edit->GetValue().ToStdString(), fw::ToUtf8(FormatTimeText(t)),
                                                          slider->GetValue(), TimeToSliderUnits(t)});
                                     }
                                     g_bModified = 0;
                                 }),
              0);
    ASSERT_TRUE(ran);
    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& s : shown) {
        EXPECT_EQ(s.text, s.expected);
        EXPECT_EQ(s.thumb, s.wanted);
        // At time 0 a slider that never moved would match too, so the run must have got beyond it.
        EXPECT_GT(s.wanted, 0);
    }
    // The run to the end must reach a later time than the single step.
    EXPECT_LT(shown[0].wanted, shown[1].wanted);
}

} // namespace
