/*
 * Checks the values, ranges and drawing of the recorder diagrams without looking at pixels. A test
 * fills the samples of a vehicle, usually calls CalcRanges and then Draw, and reads the recorded
 * drawing calls back through Calls or TimeLabels. CalcRanges comes before Draw because the curves
 * and labels are placed by the ranges it leaves in the window. The speed units are global, so the
 * fixture replaces them and puts them back.
 */
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/core/AppHelpers.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zeichna::RecordingDrawContext;

// Holds one window on vehicle 0 whose drawing goes to a recording context, with helpers to fill
// samples, choose strips and search the calls.
class RecorderDiagrams : public CarTest {
protected:
    RecorderDiagrams() : dc(std::make_unique<gdi::RasterDevice>(640, 480))
    {
        m_mps2Vel = g_Mps2Vel;
        m_vel2Mps = g_Vel2Mps;
        // With both factors at 1 the expected speeds are plain m/s; the old values are kept
        // because other tests share these globals.
        g_Mps2Vel = g_Vel2Mps = 1.0;
        g_nCars = 3;
        wnd.m_pDraw = &rec;
        wnd.m_nCar = 0;
    }
    ~RecorderDiagrams() override
    {
        g_Mps2Vel = m_mps2Vel;
        g_Vel2Mps = m_vel2Mps;
    }

    // n samples 0.1 s apart, each filled by fill.
    static void Samples(int n, const std::function<void(int, UdsSample&)>& fill, CCar& car = g_Cars[0])
    {
        car.m_UdsSamples.Clear();
        for (int i = 0; i < n; ++i) {
            UdsSample s{};
            s.t = 0.1 * i;
            // The time is set before fill runs, so fill may replace it, as the tests for the start
            // sample and the time ticks do.
            fill(i, s);
            car.m_UdsSamples.PushBack(s);
        }
    }
    // Takes a pointer to one of the seven switches, clears them all and sets that one. Ranges and
    // samples are left as they are.
    void ShowOnly(int CUDSWndCore::*shown)
    {
        wnd.m_bShowAcc = wnd.m_bShowPhi = wnd.m_bShowVel = wnd.m_bShowDist = 0;
        wnd.m_bShowBfeld1 = wnd.m_bShowBfeld2 = wnd.m_bShowStatus = 0;
        wnd.*shown = 1;
    }
    void Draw(RECT rect = {0, 0, 640, 480})
    {
        // Emptied first so that the record holds just this drawing. Pointers that Calls returned
        // earlier are no longer valid after this.
        rec.Clear();
        wnd.DrawDiagrams(&dc, rect);
    }
    // The drawing calls named op with the pen and the font in force.
    struct Drawn {
        const RecordingDrawContext::Call* call;
        Zeichna::PenStyle pen;
        Zeichna::FontStyle font;
    };
    // Goes through the record in order and remembers the latest pen and font, because a drawing
    // call doesn't carry them itself. The styles are updated before the comparison, so a search
    // for "SetFont" returns the font which that call sets.
    std::vector<Drawn> Calls(const std::string& op) const
    {
        std::vector<Drawn> found;
        Zeichna::PenStyle pen;
        Zeichna::FontStyle font;
        for (const auto& c : rec.calls) {
            if (c.op == "SetPen") pen = c.pen;
            if (c.op == "SetFont") font = c.font;
            if (c.op == op) found.push_back({&c, pen, font});
        }
        return found;
    }
    // The numbers below the plot area of the acceleration strip.
    std::vector<std::wstring> TimeLabels() const
    {
        std::vector<std::wstring> labels;
        // A label counts if it lies below the acceleration range and consists of digits, dots and
        // minus signs; that leaves out the texts with letters or blanks.
        for (const Drawn& d : Calls("DrawTextW"))
            if (d.call->model[0].y < wnd.m_rngAcc.min &&
                d.call->text.find_first_not_of(L"0123456789.-") == std::wstring::npos)
                labels.push_back(d.call->text);
        return labels;
    }

    CDC dc;
    RecordingDrawContext rec;
    // Declared after rec, so it is destroyed first and its m_pDraw never outlives the context.
    CUDSWndCore wnd;
    double m_mps2Vel = 1.0, m_vel2Mps = 1.0;
};

TEST_F(RecorderDiagrams, SmoothingWindows)
{
    // al = i² makes every window width show in the mean.
    Samples(20, [](int i, UdsSample& s) { s.al = i * i; });
    const CCar& car = g_Cars[0];
    const struct {
        int smooth, sample;
        // Code 1010 is al times 100. Width 3 at sample 10 takes samples 9 to 11, (81 + 100 + 121)
        // / 3, and reads about 10066.7. Near the end the window gets narrower: width 5 at sample
        // 17 of 20 uses three samples.
        double mean;
    } cases[] = {
        {1, 3, 9.0},
        {3, 3, (1 + 4 + 9 + 16 + 25) / 5.0}, // the fourth sample is always five wide
        {3, 10, (81 + 100 + 121) / 3.0},
        {7, 10, (49 + 64 + 81 + 100 + 121 + 144 + 169) / 7.0},
        {7, 0, (1 + 4 + 9 + 16 + 25) / 5.0}, // taken as sample 3
        {5, 18, 18 * 18},                    // next to the last: not smoothed
        {5, 17, (256 + 289 + 324) / 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smooth << " at " << c.sample);
        wnd.m_nSmooth = c.smooth;
        EXPECT_FLOAT_EQ(wnd.GetSmoothedValue(car, 1010, c.sample, car.m_UdsSamples[c.sample].t),
                        static_cast<float>(c.mean * 100));
    }
    // An unknown code, and an index one past the last sample, both give 0.
    EXPECT_EQ(wnd.GetSmoothedValue(car, 999, 3, 0.3), 0.0f);
    EXPECT_EQ(wnd.GetSmoothedValue(car, 1010, 20, 0.3), 0.0f);

    // Five samples, width 3: sample 3 would reach past the end.
    Samples(5, [](int i, UdsSample& s) { s.al = i * i; });
    wnd.m_nSmooth = 3;
    EXPECT_FLOAT_EQ(wnd.GetSmoothedValue(car, 1010, 3, 0.3), (4 + 9 + 16) / 3.0f * 100);
}

TEST_F(RecorderDiagrams, CorrectionsOfTheDisplayedQuantities)
{
    Samples(3, [](int, UdsSample& s) {
        // All three samples are equal, so a mean over several of them is the same value and just
        // the corrections show.
        s.al = 2, s.aq = -1, s.phi = 0.5, s.v = 10, s.vxint = 4, s.vyint = 3, s.sv = 7, s.sx = 6, s.sy = 5;
        s.bfeld1 = 11, s.bfeld2 = 12;
    });
    CCar& car = g_Cars[0];
    car.m_dUdsAlOffset = 0.5;
    car.m_dUdsAqOffset = 0.25;
    car.m_dUdsSpeedFactor = 2;
    g_Mps2Vel = 3.6;
    // Passed on its own and unlike the sample's time of 0.1 s: the offsets are taken over this
    // time.
    const double t = 2.0;
    const struct {
        int code;
        // An offset grows with t in a speed and with t²/2 in a distance: 0.5 gives 0.5 * 2 = 1 m/s
        // and 0.5 * 4 / 2 = 1 m. The speed channel takes the factor instead, 10 * 2 * 100 = 2000,
        // and its distance 7 * 2 * 10 = 140.
        double value;
    } cases[] = {
        {1010, 150},
        {1011, -125},
        {100, 0.5 * 57.29577951308232},
        {1020, (4 - 1.0) * 3.6 * 100},
        {1022, (3 - 0.5) * 3.6 * 100},
        {102, 2000},
        {1025, 140},
        {1026, (6 - 1.0) * 10},
        {1027, (5 - 0.5) * 10},
        {103, 11},
        {104, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_FLOAT_EQ(wnd.GetSmoothedValue(car, c.code, 1, t), static_cast<float>(c.value));
    }
}

TEST_F(RecorderDiagrams, StartSampleIsTheLastBeforeTheStartTime)
{
    Samples(10, [](int i, UdsSample& s) { s.t = i; });
    const struct {
        double start;
        // A sample exactly at the start time isn't before it, so 3.0 gives 2. Starts ahead of the
        // recording give 0, and late ones stop at 8, the next to last of ten.
        int sample;
    } cases[] = {{3.5, 3}, {3.0, 2}, {-1.0, 0}, {100.0, 8}, {0.5, 0}};
    for (const auto& c : cases) {
        g_Cars[0].m_dUdsStartTime = c.start;
        EXPECT_EQ(wnd.StartSample(g_Cars[0]), c.sample) << c.start;
    }
}

TEST_F(RecorderDiagrams, Ranges)
{
    // Accelerations between -2 and 8 m/s² over 0 to 10 s; a constant angle.
    Samples(101, [](int i, UdsSample& s) {
        s.al = i % 2 ? 8 : 0;
        s.aq = -2;
        s.phi = 0.3;
        s.bfeld1 = i;
        s.bfeld2 = 4;
    });
    CCar& car = g_Cars[0];
    // Gives each channel a column, so that a -1 afterwards must come from CalcRanges.
    for (int c = 0; c < kUdsChannels; ++c) car.m_nUdsChannel[c] = static_cast<int16_t>(c);
    wnd.CalcRanges();
    EXPECT_NEAR(wnd.m_rngTime.min, 0, 1e-9);
    // The time axis has 500 units per second, so 10 s end at 5000.
    EXPECT_NEAR(wnd.m_rngTime.max, 5000, 1e-9);
    // The data span -200 to 800. The lower margin is 100, a tenth of 1000; the upper one is 110, a
    // tenth of the 1100 from -300 to 800.
    EXPECT_NEAR(wnd.m_rngAcc.min, -300, 1e-9);
    EXPECT_NEAR(wnd.m_rngAcc.max, 910, 1e-9);
    EXPECT_NEAR(wnd.m_rngPhi.min, 0.3 * 57.29577951308232, 1e-9);
    EXPECT_NEAR(wnd.m_rngBfeld1.max, 100, 1e-9);
    EXPECT_EQ(wnd.m_rngStatus.max, 80);
    EXPECT_EQ(wnd.m_fullAcc.min, wnd.m_rngAcc.min);
    EXPECT_EQ(wnd.m_fullTime.max, wnd.m_rngTime.max);
    // Constant data lose their column: the angle, BFELD2 and (all 0) the velocities.
    const std::vector<int> channels(std::begin(car.m_nUdsChannel), std::end(car.m_nUdsChannel));
    // Channels 3, 4 and 6 lose their column. Channel 2 is constant at -2 as well but keeps its
    // own, next to the varying channel 1.
    EXPECT_EQ(channels, (std::vector<int>{0, 1, 2, -1, -1, 5, -1, 7, 8, 9, 10, 11}));

    // Fewer than two samples: the fixed ranges, the others left.
    Samples(1, [](int, UdsSample&) {});
    wnd.m_rngVel = {1, 2};
    wnd.CalcRanges();
    EXPECT_EQ(wnd.m_rngTime.max, 100);
    EXPECT_EQ(wnd.m_fullAcc.max, 100);
    EXPECT_EQ(wnd.m_rngPhi.max, 180);
    EXPECT_EQ(wnd.m_rngVel.max, 2);

    // A vehicle that is gone is no selection.
    wnd.m_nCar = 4;
    wnd.m_rngTime = {7, 8};
    wnd.CalcRanges();
    EXPECT_EQ(wnd.m_rngTime.min, 7);
    Draw();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(RecorderDiagrams, StripsAndFontHeights)
{
    Samples(11, [](int i, UdsSample& s) { s.al = i; });
    wnd.CalcRanges();
    ShowOnly(&CUDSWndCore::m_bShowAcc);
    Draw({0, 0, 640, 300});
    EXPECT_EQ(wnd.m_nStrips, 1);
    EXPECT_EQ(wnd.m_rcStrip[CUDSWndCore::kAcc].bottom, 300);
    // A strip that is switched off gets no height.
    EXPECT_EQ(wnd.m_rcStrip[CUDSWndCore::kPhi].bottom, 0);
    ASSERT_FALSE(Calls("DrawTextW").empty());
    for (const Drawn& d : Calls("DrawTextW")) EXPECT_EQ(d.font.height, 10);
    // The plot area leaves room for the labels: "-888.88" is 56 by 16 here.
    EXPECT_EQ(wnd.m_rcPlot.left, 40 + 56);
    EXPECT_EQ(wnd.m_rcPlot.top, 8);
    EXPECT_EQ(wnd.m_rcPlot.bottom, 300 - 24);
    EXPECT_EQ(wnd.m_rcPlot.right, 640 - 8);

    // Printed with two strips: 0.8 x 180 / 18.
    wnd.m_bShowStatus = 1;
    dc.m_bPrinting = true;
    Draw({0, 0, 640, 360});
    // Two strips share the 360 units equally, with the status strip as the lower one.
    EXPECT_EQ(wnd.m_rcStrip[CUDSWndCore::kStatus].top, 180);
    EXPECT_EQ(Calls("SetFont").front().font.height, 8);
    dc.m_bPrinting = false;

    // Nothing switched on, or too few samples: nothing drawn.
    ShowOnly(&CUDSWndCore::m_bShowAcc);
    wnd.m_bShowAcc = 0;
    Draw();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(RecorderDiagrams, ThePrintedPageDrawsTheRecorderWindowWhileThereIsOne)
{
    Samples(11, [](int i, UdsSample& s) { s.al = i; });
    wnd.CalcRanges();
    ShowOnly(&CUDSWndCore::m_bShowAcc);
    dc.m_bPrinting = true;
    // The window isn't passed: the link finds it by itself, and the strip values below show that
    // it was this one.
    ThePrintPictureLink().DrawRecorder(&dc, RECT{0, 0, 640, 300});
    EXPECT_EQ(wnd.m_nStrips, 1);
    EXPECT_EQ(wnd.m_rcStrip[CUDSWndCore::kAcc].bottom, 300);
    EXPECT_FALSE(rec.Find("DrawPolyline").empty());
    rec.Clear();
    {
        // The last window made is the one printed.
        CUDSWndCore later;
        later.m_pDraw = &rec;
        // Both windows draw into rec, so a curve from the earlier one would show up here.
        ThePrintPictureLink().DrawRecorder(&dc, RECT{0, 0, 640, 300});
        EXPECT_TRUE(rec.Find("DrawPolyline").empty()) << "the later window has no vehicle";
    }
    dc.m_bPrinting = false;
}

TEST_F(RecorderDiagrams, TimeTicks)
{
    ShowOnly(&CUDSWndCore::m_bShowAcc);
    const struct {
        double first, last;
        // Both ranges are 10 s long with a tick every 2 s. At a minimum of 0 the tick is labelled,
        // at 2 it isn't.
        std::vector<std::wstring> labels;
    } cases[] = {
        {0, 10, {L"0.00", L"2.00", L"4.00", L"6.00", L"8.00", L"10.00"}},
        // A tick at a positive minimum is skipped.
        {2, 12, {L"4.00", L"6.00", L"8.00", L"10.00", L"12.00"}},
    };
    for (const auto& c : cases) {
        Samples(11, [&](int i, UdsSample& s) {
            s.t = c.first + i * (c.last - c.first) / 10;
            s.al = i;
        });
        wnd.CalcRanges();
        Draw();
        EXPECT_EQ(TimeLabels(), c.labels);
    }
}

TEST_F(RecorderDiagrams, CurvesAndStatusBars)
{
    // Bit 0 cleared at sample 10 and set again at 20.
    Samples(30, [](int i, UdsSample& s) {
        // One gap in the middle, so exactly one bar is expected.
        s.status = i >= 10 && i < 20 ? 0 : 1;
        s.v = 5;
        s.sv = 0.5 * i;
        s.al = 1;
    });
    CCar& car = g_Cars[0];
    wnd.CalcRanges();
    Draw();
    // Both samples were filled with 1. By now the first and the last hold 15 in the vehicle
    // itself, so the recording doesn't stay as it was read.
    EXPECT_EQ(car.m_UdsSamples[0].status, 15);
    EXPECT_EQ(car.m_UdsSamples[29].status, 15);

    std::vector<const RecordingDrawContext::Call*> bars;
    for (const Drawn& d : Calls("DrawPolygon"))
        if (d.call->count == 4) bars.push_back(d.call);
    ASSERT_EQ(bars.size(), 1u);
    // From sample 9's time to sample 20's.
    EXPECT_EQ(std::min(bars[0]->model[0].x, bars[0]->model[1].x), 450);
    EXPECT_EQ(std::max(bars[0]->model[0].x, bars[0]->model[1].x), 1000);
    EXPECT_EQ(bars[0]->model[0].y, 75);
    EXPECT_EQ(bars[0]->model[2].y, 70);

    // Right after a read the speed factor is 0: the green curves lie on 0.
    int green = 0;
    for (const Drawn& d : Calls("DrawPolyline")) {
        // Each curve has two points fewer than the 30 samples.
        EXPECT_EQ(d.call->count, 28u);
        if (d.pen.color != 0x00FF00) continue;
        ++green;
        for (const auto& p : d.call->model) EXPECT_EQ(p.y, 0.0);
    }
    // The speed and the distance from it, the two quantities that the speed factor scales; without
    // the factor they would not lie on 0.
    EXPECT_EQ(green, 2);
}

TEST_F(RecorderDiagrams, ShortRecordingsStayInsideTheirSamples)
{
    // Run under AddressSanitizer: every width on every short recording.
    for (int n = 2; n <= 6; ++n) {
        for (int width : {1, 3, 5, 7}) {
            SCOPED_TRACE(testing::Message() << n << " samples, width " << width);
            Samples(n, [](int i, UdsSample& s) {
                s.al = i;
                s.vxint = i;
                s.sx = i;
                s.status = i % 3;
            });
            wnd.m_nSmooth = width;
            wnd.CalcRanges();
            Draw();
            for (int i = 0; i < n; ++i) {
                const float v = wnd.GetSmoothedValue(g_Cars[0], 1010, i, 0.1 * i);
                // The values rise from 0 to (n - 1) * 100, so a mean of them can't leave that
                // range: with six samples it is at most 500. A value outside would come from
                // memory that isn't a sample.
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, (n - 1) * 100.0f);
            }
        }
    }
}

} // namespace
