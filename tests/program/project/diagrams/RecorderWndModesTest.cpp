/*
 * Drives CUDSWndCore through its commands and mouse handlers, with no real window behind it, and
 * checks the state that results. The fixture puts one synthetic recording into g_Cars[0] and sets
 * the ranges and strip rectangles by hand, so that a pixel converts to a time and a value that can
 * be worked out on paper. OnCommand picks the mode, and the press, move and release that follow
 * act in that mode. Results are read from the window's fields, from g_Cars and from the calls that
 * Window records.
 */
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records what the window would be asked to do.
class Window : public CUDSWndCore {
public:
    std::vector<bool> startTimeDialog;
    int lines = 0;
    std::wstring status;

protected:
    void ShowStartTimeDialog(bool open) override { startTimeDialog.push_back(open); }
    void InvertVLine(int, int, int) override { ++lines; }
    void ShowStatusText(const std::wstring& text) override { status = text; }
};

class RecorderWndModes : public CarTest {
protected:
    RecorderWndModes()
    {
        // g_Mps2Vel is a global that outlives the test, so its value is kept here and put back in
        // the destructor.
        m_mps2Vel = g_Mps2Vel;
        g_Mps2Vel = 1.0;
        g_nCars = 3;
        wnd.m_nCar = 0;
        // Samples every 0.5 s to 4 s; vxint grows by 0.5 m/s each second.
        for (int i = 0; i <= 8; ++i) {
            UdsSample s{};
            s.t = 0.5 * i;
            // al does not match the slope of vxint, so a result shows which of the two it was
            // taken from.
            s.al = 2.0;
            s.vxint = 0.25 * i;
            g_Cars[0].m_UdsSamples.PushBack(s);
        }
        // Plot 500 pixels wide over 0..4 s: 125 pixels a second.
        wnd.m_rngTime = wnd.m_fullTime = {0, 2000};
        // 1200 units over 100 pixels make 12 a pixel, counted down from 900 at the top: y = 10 is
        // 780 and y = 90 is -180. The time range counts in steps of 2 ms, so a pixel is 4 units
        // wide.
        wnd.m_rngAcc = wnd.m_fullAcc = {-300, 900};
        wnd.m_rcPlot = wnd.m_rcStrip[CUDSWndCore::kAcc] = wnd.m_rcPlotOf[CUDSWndCore::kAcc] = RECT{0, 0, 500, 100};
        wnd.m_rcStrip[CUDSWndCore::kPhi] = wnd.m_rcPlotOf[CUDSWndCore::kPhi] = RECT{0, 100, 500, 200};
    }
    ~RecorderWndModes() override { g_Mps2Vel = m_mps2Vel; }

    // The mode must be chosen with OnCommand first. The release repeats the position of the last
    // move, as a real mouse would.
    void Drag(POINT from, POINT to)
    {
        wnd.OnLeftDown(from);
        wnd.OnMouseMove(to);
        wnd.OnLeftUp(to);
    }

    Window wnd;
    double m_mps2Vel = 1.0;
};

TEST_F(RecorderWndModes, TheFourModesExcludeEachOther)
{
    wnd.OnCommand(CUDSWndCore::ID_READOUT);
    EXPECT_TRUE(wnd.IsCommandChecked(CUDSWndCore::ID_READOUT));
    // Choosing a mode clears the one before it, and the same command given again switches its own
    // mode off.
    wnd.OnCommand(CUDSWndCore::ID_ZOOM_TIME);
    EXPECT_EQ(wnd.m_bReadout, 0);
    EXPECT_EQ(wnd.m_nZoomMode, 2);
    wnd.OnCommand(CUDSWndCore::ID_ZOOM_TIME);
    EXPECT_EQ(wnd.m_nZoomMode, 0);

    // The start-time dialog opens and closes with its mode, also when another mode ends it.
    wnd.OnCommand(CUDSWndCore::ID_START_TIME);
    wnd.OnCommand(CUDSWndCore::ID_MEAN);
    EXPECT_EQ(wnd.startTimeDialog, (std::vector<bool>{true, false}));
    EXPECT_EQ(wnd.m_bMean, 1);
    EXPECT_EQ(wnd.m_bStartTimeMode, 0);

    wnd.OnCommand(CUDSWndCore::ID_SMOOTH5);
    EXPECT_EQ(wnd.m_nSmooth, 5);
    EXPECT_TRUE(wnd.IsCommandChecked(CUDSWndCore::ID_SMOOTH5));
    EXPECT_FALSE(wnd.OnCommand(12345));
}

TEST_F(RecorderWndModes, MeanOverAnIntervalBecomesTheCorrection)
{
    fw::ScopedRecordingMessages messages;
    wnd.OnCommand(CUDSWndCore::ID_MEAN);
    // Released where it began: asked, and Yes changes nothing.
    messages.service.answers = {fw::IDYES};
    Drag({250, 50}, {250, 50});
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Mittelwert als Korrekturen \u00fcbernehmen ?");
    EXPECT_EQ(g_Cars[0].m_dUdsAlOffset, 0.0);

    // 2.0 s to 3.0 s.
    messages.service.answers = {fw::IDYES};
    wnd.OnLeftDown({250, 50});
    wnd.OnMouseMove({375, 50});
    // Pixel 250 is 250 / 125 = 2.0 s and pixel 375 is 3.0 s. vxint is 1.0 and 1.5 there, so the
    // mean is 0.5 over 1.0 s; averaging al would give 2.00. rfind with position 0 matches only at
    // the beginning of the text.
    EXPECT_EQ(wnd.status.rfind(L"t0= 2.000 t1= 3.000 dt= 1.000   ax=  0.50", 0), 0u) << wnd.status;
    wnd.OnLeftUp({375, 50});
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dUdsAlOffset, 0.5);
    EXPECT_EQ(wnd.m_bMeanDrag, 0);
    // Every line drawn is drawn again to go.
    EXPECT_EQ(wnd.lines % 2, 0);
}

TEST_F(RecorderWndModes, ZoomRectangles)
{
    wnd.OnCommand(CUDSWndCore::ID_ZOOM_RECT);
    // Narrower than 1 % of the time: only the values zoom.
    Drag({100, 10}, {101, 90});
    // One pixel is 4 of 2000 units, or 0.2 %, so the time range stays whole.
    EXPECT_EQ(wnd.m_rngTime.min, 0);
    EXPECT_EQ(wnd.m_rngTime.max, 2000);
    EXPECT_DOUBLE_EQ(wnd.m_rngAcc.min, -180);
    EXPECT_DOUBLE_EQ(wnd.m_rngAcc.max, 780);

    // A wide one takes the time too; beyond the plot area it stops at its edge.
    Drag({100, 10}, {900, 90});
    EXPECT_DOUBLE_EQ(wnd.m_rngTime.min, 400);
    // The position 900 is cut to 499, the last pixel inside the plot, and 499 * 4 = 1996.
    EXPECT_NEAR(wnd.m_rngTime.max, 1996, 1e-9);

    // The angle strip cannot be zoomed.
    const CUDSWndCore::Range before = wnd.m_rngTime;
    // With the strip switched on, the press at y = 110 lies inside its rectangle, which runs from
    // 100 to 200.
    wnd.m_bShowPhi = 1;
    Drag({100, 110}, {400, 190});
    EXPECT_EQ(wnd.m_nZoomStrip, -1);
    EXPECT_EQ(wnd.m_rngTime.min, before.min);
    EXPECT_EQ(wnd.m_rngTime.max, before.max);
}

TEST_F(RecorderWndModes, ExportWritesTheCorrectedValues)
{
    test_support::TempFolder dir;
    g_Cars[0].m_dUdsAlOffset = 0.5;
    const std::filesystem::path path = dir.Path("out.txt");
    ASSERT_EQ(wnd.ExportText(0, path.wstring()), 1);
    // Binary mode keeps the "\r\n" pairs, which text mode would turn into "\n" on Windows.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // The acceleration column is al less the correction, 2.0 - 0.5 = 1.5. Speeds are written in
    // km/h, so the row for 1 s holds (0.25 - 0.5) * 3.6 = -0.9.
    EXPECT_EQ(s.rfind("t [sec] \t ax [m/ss] \t ay [m/ss] \t axint [km/h] \t ayint [km/h]\r\n"
                      "0.000000 \t1.500000 \t0.000000 \t",
                      0),
              0u)
        << s;
    // The values at t are those of the sample before it: vxint 0.25 less 1 s of the correction.
    EXPECT_NE(s.find("\r\n1.000000 \t1.500000 \t0.000000 \t-0.900000 \t0.000000\r\n"), std::string::npos) << s;
    EXPECT_EQ(wnd.ExportText(0, (dir.Path("missing") / "out.txt").wstring()), 0);
}

TEST_F(RecorderWndModes, ARemovedVehicleIsNoSelection)
{
    fw::ScopedRecordingMessages messages;
    wnd.m_nCar = 2;
    // Indices 0 and 1 remain, so the selected 2 now lies past the last vehicle. Nothing tells the
    // window, which therefore has to compare its selection with g_nCars when it is used.
    g_nCars = 2;
    wnd.OnCommand(CUDSWndCore::ID_READOUT);
    wnd.OnLeftDown({100, 50});
    EXPECT_EQ(wnd.m_bReadoutDrag, 0);
    EXPECT_EQ(wnd.lines, 0);
    EXPECT_FALSE(wnd.IsCommandEnabled(CUDSWndCore::ID_COPY));
    wnd.OnCommand(CUDSWndCore::ID_COPY);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(RecorderWndModes, SelectionAndResetFollowTheChannels)
{
    CCar& car = g_Cars[1];
    car.m_nUdsChannel[1] = 1;
    car.m_nUdsChannel[3] = 2;
    for (int i = 0; i < 3; ++i) {
        UdsSample s{};
        s.t = i;
        s.al = i;
        s.phi = 0.1 * i;
        car.m_UdsSamples.PushBack(s);
    }
    wnd.OnCurrentCarChanged(1);
    EXPECT_EQ(wnd.m_nCar, 1);
    for (int id : {CUDSWndCore::ID_ACC, CUDSWndCore::ID_PHI, CUDSWndCore::ID_VEL, CUDSWndCore::ID_DIST})
        EXPECT_TRUE(wnd.IsCommandEnabled(id)) << id;
    for (int id : {CUDSWndCore::ID_BFELD1, CUDSWndCore::ID_BFELD2, CUDSWndCore::ID_STATUS})
        EXPECT_FALSE(wnd.IsCommandEnabled(id)) << id;
    EXPECT_EQ(wnd.m_bShowAcc + wnd.m_bShowVel, 2);
    // A channel with data enables its command but need not be shown at once.
    EXPECT_EQ(wnd.m_bShowPhi, 0);

    wnd.OnCommand(CUDSWndCore::ID_READOUT);
    wnd.m_nSmooth = 3;
    // Reset drops the channel assignment, the mode and the choice of strips; smoothing and the
    // selected vehicle survive it.
    wnd.Reset();
    EXPECT_EQ(car.m_nUdsChannel[1], -1);
    EXPECT_EQ(wnd.m_bReadout, 0);
    EXPECT_EQ(wnd.m_bShowAcc, 1);
    EXPECT_EQ(wnd.m_bShowVel, 0);
    EXPECT_EQ(wnd.m_nSmooth, 3);
    EXPECT_EQ(wnd.m_nCar, 1);
    EXPECT_EQ(RecorderWindow(), &wnd);
}

} // namespace
