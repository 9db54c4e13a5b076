/*
 * Checks how the recorded samples of a vehicle become its chain of data sets, and how that chain
 * is then shifted or turned to another start pose. The tests fill m_UdsSamples, call CopyUdsData
 * directly or through CUDSWndCore::CopyToSimulation, and read the result back through Sets.
 * Vehicles and the frame link are global state that the fixture prepares before a test. The window
 * route asks a question first, so its answers have to be queued before the call.
 */
#include "platform/fw/MessageService.h"
#include "program/app/AppModelServices.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fields without a parameter, such as al, aq and status, stay zero through the braces, so a test
// sets just what it is about. The angle psi is in radians.
UdsSample Sample(double t, double x = 0, double y = 0, double psi = 0, double v = 0)
{
    UdsSample s{};
    s.t = t;
    s.wegx = x;
    s.wegy = y;
    s.psi = psi;
    s.v = v;
    return s;
}

// Follows the next pointers from the first data set, so an empty history gives an empty vector.
// The data sets still belong to the vehicle: fetch the list again after a step that rebuilds the
// chain.
std::vector<const CDataSet*> Sets(const CCar& car)
{
    std::vector<const CDataSet*> sets;
    for (const CDataSet* s = car.GetFirstPos(); s; s = s->next) sets.push_back(s);
    return sets;
}

class RecorderCopy : public CarTest {
protected:
    // Indexes 0 to 2 count as in use, which the checks with index 5 and -1 depend on. With four
    // wheels the rear reference is the axle of wheels 2 and 3.
    RecorderCopy()
    {
        g_nCars = 3;
        for (int i = 0; i < 3; ++i) g_Cars[i].m_nWheels = 4;
    }
    // The link can point to a frame local to one test. The destructor also runs when an ASSERT
    // leaves the test early, so the next test doesn't inherit a dangling pointer.
    ~RecorderCopy() override { SetRecorderFrameLink(nullptr); }

    // A history of one data set at the pose.
    static void StartAt(CCar& car, double x, double y, double heading)
    {
        // The pose has to be in m_DynParams before WriteDataSet, which takes the stored pose from
        // there.
        car.m_DynParams.SetPos(x, y, 0.0);
        car.m_DynParams.SetPhi(0.0, 0.0, heading);
        car.WriteDataSet(0, true);
    }
};

TEST_F(RecorderCopy, EverySampleFromZeroOnIsADataSetAtItsTime)
{
    CCar& car = g_Cars[0];
    for (int i = 0; i <= 200; ++i) car.m_UdsSamples.PushBack(Sample(0.01 * i, 0.1 * i));
    EXPECT_EQ(car.CopyUdsData(), 1);
    EXPECT_EQ(car.IsUdsCar(), 1);
    const std::vector<const CDataSet*> sets = Sets(car);
    ASSERT_EQ(sets.size(), 201u);
    EXPECT_EQ(car.GetInitialPos(), sets[0]);
    EXPECT_EQ(sets[0]->time, 0.0);
    // Compared exactly, because the time must be the sample's own and not one summed up from
    // steps.
    for (size_t i = 1; i < sets.size(); ++i) EXPECT_EQ(sets[i]->time, car.m_UdsSamples[i].t);
    EXPECT_NEAR(sets.back()->way, 20.0, 1e-9);

    // Samples before 0 s store nothing; the initial data set takes the first one's pose.
    CCar& early = g_Cars[1];
    // The times run -1.0, -0.7, -0.4, -0.1, 0.2, 0.5, 0.8. Three of them are not negative, which
    // with the initial data set makes four; the first of the three is i = 4, with x = 7 and
    // heading 0.4.
    for (int i = 0; i <= 6; ++i) early.m_UdsSamples.PushBack(Sample(-1.0 + 0.3 * i, 3.0 + i, 4.0, 0.1 * i));
    early.CopyUdsData();
    const std::vector<const CDataSet*> kept = Sets(early);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0]->time, 0.0);
    EXPECT_EQ(kept[0]->pos, Tensa::Vector3d(3.0, 4.0, 0.0));
    EXPECT_EQ(kept[0]->phi.z, 0.0);
    EXPECT_NEAR(kept[1]->time, 0.2, 1e-12);
    EXPECT_NEAR(kept[1]->pos.x, 7.0, 1e-12);
    EXPECT_NEAR(kept[1]->phi.z, 0.4, 1e-12);
}

TEST_F(RecorderCopy, RecorderOffsetFromTheRearReference)
{
    const struct {
        const char* name;
        int wheels;
        // Along the vehicle the offset is the distance of the rear reference behind the centre of
        // gravity less udsX, 1.2 - 1.5 = -0.3; across it is -udsY. A quarter turn makes (-0.3,
        // -0.2) into (0.2, -0.3). With three axles the reference lies at (1.0 + 2.4) / 2 = 1.7.
        double wheel2x, wheel4x, udsX, udsY, psi, x, y;
    } cases[] = {
        // Rear axle 1.2 m behind the centre of gravity: ox = -0.3, oy = -0.2.
        {"two axles", 4, -1.2, 0.0, 1.5, 0.2, 0.0, 10.0 - 0.3, 5.0 - 0.2},
        {"two axles turned", 4, -1.2, 0.0, 1.5, 0.2, kPi / 2, 10.0 + 0.2, 5.0 - 0.3},
        // Middle of the second and third axles: 1.7 m behind.
        {"three axles", 6, -1.0, -2.4, 0.0, 0.0, 0.0, 11.7, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = g_Cars[0];
        car.m_nWheels = static_cast<uint8_t>(c.wheels);
        car.m_dWheelX[2] = car.m_dWheelX[3] = c.wheel2x;
        car.m_dWheelX[4] = car.m_dWheelX[5] = c.wheel4x;
        car.m_dUdsPosX = c.udsX;
        car.m_dUdsPosY = c.udsY;
        // The cases share one vehicle, so the sample of the case before has to go first.
        car.m_UdsSamples.Clear();
        car.m_UdsSamples.PushBack(Sample(0.0, 10.0, 5.0, c.psi));
        car.CopyUdsData();
        ASSERT_NE(car.GetFirstPos(), nullptr);
        EXPECT_NEAR(car.GetFirstPos()->pos.x, c.x, 1e-12);
        EXPECT_NEAR(car.GetFirstPos()->pos.y, c.y, 1e-12);
        EXPECT_NEAR(car.GetFirstPos()->phi.z, c.psi, 1e-12);
    }
}

TEST_F(RecorderCopy, MotionAndWheelRotationFollowThePath)
{
    CCar& car = g_Cars[0];
    // Two different radii show which one a wheel uses: 3 m turn wheel 0 by 12 rad with the first,
    // wheels 2 and 3 by 6 rad with the second.
    car.m_dTireRadius[0] = 0.25;
    car.m_dTireRadius[1] = 0.5;
    // Heading north, first along it, then 2 m back against it; the speed
    // channel reads 2 then 4 m/s.
    UdsSample a = Sample(0.0, 0.0, 0.0, kPi / 2, 2.0);
    UdsSample b = Sample(1.0, 0.0, 3.0, kPi / 2, 4.0);
    b.al = 1.0;
    b.aq = 0.5;
    UdsSample c = Sample(2.0, 0.0, 1.0, kPi / 2, 2.0);
    car.m_UdsSamples.PushBack(a);
    car.m_UdsSamples.PushBack(b);
    car.m_UdsSamples.PushBack(c);
    car.CopyUdsData();
    const std::vector<const CDataSet*> sets = Sets(car);
    ASSERT_EQ(sets.size(), 3u);
    // Distance from the speed channel: 3 m forward, then 3 m back.
    EXPECT_NEAR(sets[1]->wheelState[0].phi, 3.0 / 0.25, 1e-12);
    EXPECT_NEAR(sets[1]->wheelState[3].phi, 3.0 / 0.5, 1e-12);
    EXPECT_NEAR(sets[2]->wheelState[0].phi, 0.0, 1e-12);
    EXPECT_NEAR(sets[2]->wheelState[2].phi, 0.0, 1e-12);
    // The way adds up the lengths between the positions, 3 + 2 = 5, and doesn't shrink when the
    // vehicle goes back. The wheel angles come from the mean speed, (2 + 4) / 2 for 1 s, and do
    // return to 0.
    EXPECT_NEAR(sets[2]->way, 5.0, 1e-12);
    EXPECT_NEAR(sets[1]->vel.x, 0.0, 1e-12);
    EXPECT_NEAR(sets[1]->vel.y, 4.0, 1e-12);
    // Heading north, forward is +y and left is -x, so al = 1 and aq = 0.5 become (-0.5, 1).
    EXPECT_NEAR(sets[1]->acc.x, -0.5, 1e-12);
    EXPECT_NEAR(sets[1]->acc.y, 1.0, 1e-12);
}

TEST_F(RecorderCopy, StateWordFromTheStatusBits)
{
    // Hand-derived from the bit rules.
    const struct {
        std::vector<double> status;
        // A bit that was set before and is now clear appears in the word: 3 to 1 loses bit 1 and
        // gives 2, 15 to 7 gives 8. The 7.9 counts as 7. A fall to 0 gives all four bits, even
        // where just bit 0 had been set. The first word is 0 whatever its status.
        std::vector<int> words;
    } cases[] = {
        {{0, 3, 1}, {0, 0, 2}},
        {{0, 1, 1, 0}, {0, 0, 0, 0x000F}},
        {{15, 7.9, 0}, {0, 8, 0xF}},
    };
    for (const auto& c : cases) {
        CCar& car = g_Cars[0];
        car.m_UdsSamples.Clear();
        for (size_t i = 0; i < c.status.size(); ++i) {
            UdsSample s = Sample(static_cast<double>(i));
            s.status = c.status[i];
            car.m_UdsSamples.PushBack(s);
        }
        car.CopyUdsData();
        std::vector<int> words;
        for (const CDataSet* s : Sets(car)) words.push_back(s->stateValue);
        EXPECT_EQ(words, c.words);
    }
}

TEST_F(RecorderCopy, TransformMovesOrTurnsTheWholeHistory)
{
    CCar& car = g_Cars[0];
    // Set before StartAt so that the stored data set carries a velocity for the turn below.
    car.m_DynParams.SetVel(1.0, 0.0, 0.0);
    StartAt(car, 1.0, 0.0, 0.3);
    car.GetFirstPos()->pos.z = 0.7;

    // A turn of 1e-6 is too small to count: the history is shifted by (2, 3, 4), the heading stays
    // exactly 0.3 and the centre (5, 5) plays no part.
    car.TransformCarData(2.0, 3.0, 4.0, 1e-6, Tensa::Vector2d(5.0, 5.0));
    EXPECT_EQ(car.GetFirstPos()->pos, Tensa::Vector3d(3.0, 3.0, 4.7));
    EXPECT_EQ(car.GetFirstPos()->phi.z, 0.3);

    car.GetFirstPos()->pos = Tensa::Vector3d(1.0, 0.0, 0.7);
    // Turned: the shift is not used.
    car.TransformCarData(9.0, 9.0, 9.0, kPi / 2, Tensa::Vector2d(0.0, 0.0));
    const CDataSet& s = *car.GetFirstPos();
    EXPECT_NEAR(s.pos.x, 0.0, 1e-12);
    EXPECT_NEAR(s.pos.y, 1.0, 1e-12);
    // The height keeps its 0.7, so the 9 for z is dropped along with the other two.
    EXPECT_EQ(s.pos.z, 0.7);
    EXPECT_NEAR(s.vel.x, 0.0, 1e-12);
    EXPECT_NEAR(s.vel.y, 1.0, 1e-12);
    EXPECT_NEAR(s.phi.z, 0.3 + kPi / 2, 1e-12);
}

TEST_F(RecorderCopy, NewStartMovesARecorderVehicleWhole)
{
    SetModelServices(&ApplicationModelServices());
    CCar& car = g_Cars[0];
    car.m_UdsSamples.PushBack(Sample(0.0, 0.0, 0.0));
    car.m_UdsSamples.PushBack(Sample(1.0, 1.0, 0.0));
    car.CopyUdsData();
    car.ReadDataSet(car.GetFirstPos());
    // Dragged to (2, 0) and turned by a quarter.
    car.m_DynParams.SetPos(2.0, 0.0, 0.0);
    car.m_DynParams.SetPhi(0.0, 0.0, kPi / 2);
    // The whole path follows the first pose: the second sample, 1 m ahead along x, is turned to
    // (0, 1) and then moved by (2, 0) to (2, 1).
    car.SetNewStart();
    const std::vector<const CDataSet*> sets = Sets(car);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_NEAR(sets[0]->pos.x, 2.0, 1e-12);
    EXPECT_NEAR(sets[0]->pos.y, 0.0, 1e-12);
    EXPECT_NEAR(sets[1]->pos.x, 2.0, 1e-12);
    EXPECT_NEAR(sets[1]->pos.y, 1.0, 1e-12);
    EXPECT_NEAR(sets[1]->phi.z, kPi / 2, 1e-12);
}

// Stands in for the main frame and notes what the window asks of it, so that a test can check the
// calls and their number.
class RecordingFrame : public RecorderFrameLink {
public:
    bool HasMainFrame() override { return true; }
    void SetTimeSlider(double t) override { slider.push_back(t); }
    // Code and flag share one number: 81 is code 8 with redraw, 80 would be the same without.
    void GotoTime(int code, bool redraw) override { gotos.push_back(code * 10 + (redraw ? 1 : 0)); }
    // Counts calls with erase set; one without it leaves the counter alone.
    void Invalidate(bool erase) override { invalidated += erase ? 1 : 0; }
    std::vector<double> slider;
    std::vector<int> gotos;
    int invalidated = 0;
};

TEST_F(RecorderCopy, CopyKeepsTheStartPoseAndThePathShape)
{
    fw::ScopedRecordingMessages messages;
    RecordingFrame frame;
    SetRecorderFrameLink(&frame);
    CCar& car = g_Cars[1];
    StartAt(car, 100.0, 50.0, 1.0);
    for (int i = 0; i <= 8; ++i) {
        const double t = 0.25 * i;
        // Nine points of a parabola, each heading along its tangent, at -0.5 to 1.5 s. Samples 2
        // to 8 lie at 0 s or later, hence the seven data sets below.
        car.m_UdsSamples.PushBack(Sample(t - 0.5, 10.0 * t - 3.0, t * t + 2.0, std::atan2(2 * t, 10.0), 10.0));
    }
    CUDSWndCore wnd;
    wnd.m_nCar = 1;

    // After a No the old history of one data set must be untouched and the frame must not be
    // called.
    messages.service.answers = {fw::IDNO};
    wnd.CopyToSimulation();
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Do you want to copy the UDS Data to Simdata ?");
    EXPECT_EQ(messages.service.shown[0].type & fw::MB_TYPEMASK, fw::MB_YESNO);
    EXPECT_EQ(car.GetDataSetCount(), 1u);
    EXPECT_EQ(car.IsUdsCar(), 0);
    EXPECT_TRUE(frame.gotos.empty());

    messages.service.answers = {fw::IDYES};
    wnd.CopyToSimulation();
    const std::vector<const CDataSet*> sets = Sets(car);
    ASSERT_EQ(sets.size(), 7u);
    EXPECT_NEAR(sets[0]->pos.x, 100.0, 1e-9);
    EXPECT_NEAR(sets[0]->pos.y, 50.0, 1e-9);
    EXPECT_NEAR(sets[0]->phi.z, 1.0, 1e-9);
    // The sample at 0 s took the initial data set's place: set i is sample i + 2.
    for (size_t i = 1; i < sets.size(); ++i) {
        const UdsSample& a = car.m_UdsSamples[i + 1];
        const UdsSample& b = car.m_UdsSamples[i + 2];
        // Shifting and turning keep distances, so the steps can be compared without knowing the
        // angle by which the path was turned.
        const double expected = std::hypot(b.wegx - a.wegx, b.wegy - a.wegy);
        EXPECT_NEAR(std::hypot(sets[i]->pos.x - sets[i - 1]->pos.x, sets[i]->pos.y - sets[i - 1]->pos.y), expected,
                    1e-9);
    }
    EXPECT_EQ(frame.slider, std::vector<double>{0.0});
    EXPECT_EQ(frame.gotos, std::vector<int>{81});
    EXPECT_EQ(frame.invalidated, 1);
}

TEST_F(RecorderCopy, CopyWithoutHistoryOrSamples)
{
    fw::ScopedRecordingMessages messages;
    CCar& car = g_Cars[0];
    StartAt(car, 1.0, 1.0, 0.0);
    // Without a history the start pose comes from m_DynParams, here (5, 6) with heading 0.5.
    car.FreeAllDataSets();
    car.m_DynParams.SetPos(5.0, 6.0, 0.0);
    car.m_DynParams.SetPhi(0.0, 0.0, 0.5);
    car.m_UdsSamples.PushBack(Sample(0.0, 0.0, 0.0, 0.0));
    car.m_UdsSamples.PushBack(Sample(1.0, 1.0, 0.0, 0.0));
    CUDSWndCore wnd;
    wnd.m_nCar = 0;
    // One answer each for vehicles 0 and 2. The calls with index 5 and -1 must not ask, so the
    // count at the end stays at 2.
    messages.service.answers = {fw::IDYES, fw::IDYES};
    wnd.CopyToSimulation();
    const std::vector<const CDataSet*> sets = Sets(car);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_NEAR(sets[0]->pos.x, 5.0, 1e-12);
    EXPECT_NEAR(sets[0]->pos.y, 6.0, 1e-12);
    EXPECT_NEAR(sets[0]->phi.z, 0.5, 1e-12);
    // The recorded path is 1 m along x; turned by the start heading it ends at (cos 0.5, sin 0.5)
    // from the start.
    EXPECT_NEAR(sets[1]->pos.x, 5.0 + std::cos(0.5), 1e-12);
    EXPECT_NEAR(sets[1]->pos.y, 6.0 + std::sin(0.5), 1e-12);

    // No samples and no history: nothing stored, still recorder-driven.
    CCar& empty = g_Cars[2];
    wnd.m_nCar = 2;
    wnd.CopyToSimulation();
    EXPECT_EQ(empty.GetFirstPos(), nullptr);
    EXPECT_EQ(empty.IsUdsCar(), 1);

    // A vehicle no longer in use is no selection: not even the question.
    wnd.m_nCar = 5;
    wnd.CopyToSimulation();
    wnd.m_nCar = -1;
    wnd.CopyToSimulation();
    EXPECT_EQ(messages.service.shown.size(), 2u);
}

} // namespace
