// The messages between the optimiser and its workers, and the session record
// of a search: what is written reads back bit for bit, and a message or
// record that is cut, padded, of another kind or with a count beyond the
// vehicle table is refused whole, changing nothing.
#include "program/app/OptimizerWorkerProtocol.h"

#include "program/model/collision/ImpactState.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

namespace ow = optimizer_worker;

// Equality of the raw bits is stricter than == on doubles: it tells -0.0 from 0.0, and it lets a
// NaN match itself, which == never does.
uint64_t Bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

// The numbers are picked to show loss on the way. 1/3 and pi/7 need all the bits of a double,
// 1e-300 lies below the range of a float, and the zeros carry a sign.
OptTrialJob SampleJob()
{
    OptTrialJob job;
    job.id = 0xA1B2C3D4u;
    for (int i = 0; i < kOptCars; ++i) {
        job.set.dSpeed[i] = 10.0 + i;
        // For i = 0 this stays -0.0, so the sign of a zero heading is under test too; for i = 1 it
        // is -1.
        job.set.dHeading[i] = -0.0 - i;
        job.set.Position[i] = {0.1 * i, -0.2 * i, 1e-300 * i};
    }
    job.set.ImpactPoint = {1.0 / 3.0, -2.5, 0.5};
    job.set.dContactAngle = std::numbers::pi / 7;
    // The smallest positive double has only its lowest bit set, so a conversion to float or a
    // flush to zero would turn it into 0.
    job.set.dRestitution = std::numeric_limits<double>::denorm_min();
    job.set.dFriction = -0.0;
    // Each vector has one component that depends on i, so starts that changed places would not
    // compare equal.
    for (int i = 0; i < 3; ++i)
        job.starts.push_back({{1.0 + i, 2.0, 3.0}, {4.0, 5.0 + i, 6.0}, {0.1, 0.2, 0.3 + i}, {7.0, 8.0, 9.0 + i}});
    return job;
}

// Uses EXPECT throughout, so one run lists each differing field rather than the first one alone.
void ExpectSameSet(const COptParamSet& a, const COptParamSet& b)
{
    for (int i = 0; i < kOptCars; ++i) {
        EXPECT_EQ(Bits(a.dSpeed[i]), Bits(b.dSpeed[i]));
        EXPECT_EQ(Bits(a.dHeading[i]), Bits(b.dHeading[i]));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Bits(a.Position[i][k]), Bits(b.Position[i][k]));
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Bits(a.ImpactPoint[k]), Bits(b.ImpactPoint[k]));
    EXPECT_EQ(Bits(a.dContactAngle), Bits(b.dContactAngle));
    EXPECT_EQ(Bits(a.dRestitution), Bits(b.dRestitution));
    EXPECT_EQ(Bits(a.dFriction), Bits(b.dFriction));
}

TEST(OptimizerWorkerProtocol, MessagesReadBackBitForBit)
{
    EXPECT_EQ(ow::DecodeSetup(ow::EncodeSetup("/tmp/colvex-1000/optimizer-7")).value(), "/tmp/colvex-1000/optimizer-7");
    EXPECT_EQ(ow::DecodeReady(ow::EncodeReady(true, {})).value(), std::make_pair(true, std::string()));
    EXPECT_EQ(ow::DecodeReady(ow::EncodeReady(false, "the project cannot be read")).value(),
              std::make_pair(false, std::string("the project cannot be read")));

    const OptTrialJob job = SampleJob();
    const auto back = ow::DecodeJob(ow::EncodeJob(job));
    // ASSERT, since the lines below dereference the result; the size check further down guards the
    // indexed loop in the same way.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, job.id);
    ExpectSameSet(back->set, job.set);
    ASSERT_EQ(back->starts.size(), job.starts.size());
    for (size_t i = 0; i < job.starts.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Bits(back->starts[i].pos[k]), Bits(job.starts[i].pos[k]));
            EXPECT_EQ(Bits(back->starts[i].vel[k]), Bits(job.starts[i].vel[k]));
            EXPECT_EQ(Bits(back->starts[i].phi[k]), Bits(job.starts[i].phi[k]));
            EXPECT_EQ(Bits(back->starts[i].avel[k]), Bits(job.starts[i].avel[k]));
        }

    // The NaN is why the answers are compared through Bits: a plain comparison would fail even for
    // a perfect copy.
    for (const double e : {0.0, -0.0, 1e30, std::numeric_limits<double>::quiet_NaN(), 0.5090430000000001}) {
        const auto answer = ow::DecodeAnswer(ow::EncodeAnswer(17, e));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->first, 17u);
        EXPECT_EQ(Bits(answer->second), Bits(e));
    }
}

TEST(OptimizerWorkerProtocol, RefusesMessagesThatAreNotWhole)
{
    const std::string setup = ow::EncodeSetup("/tmp/x");
    const std::string ready = ow::EncodeReady(false, "why");
    const std::string job = ow::EncodeJob(SampleJob());
    const std::string answer = ow::EncodeAnswer(3, 0.25);
    // True only if all four readers refuse, so a damaged message cannot pass as one of another
    // kind either.
    auto refused = [&](const std::string& m) {
        return !ow::DecodeSetup(m) && !ow::DecodeReady(m) && !ow::DecodeJob(m) && !ow::DecodeAnswer(m);
    };
    // Every message cut anywhere, and with a byte more.
    for (const std::string* m : {&setup, &ready, &job, &answer}) {
        // Starts at n = 0, so the empty message is covered as well.
        for (size_t n = 0; n < m->size(); ++n) EXPECT_TRUE(refused(m->substr(0, n))) << n << " of " << m->size();
        EXPECT_TRUE(refused(*m + '\0'));
    }
    // Each reader takes its own kind only.
    EXPECT_FALSE(ow::DecodeJob(answer));
    EXPECT_FALSE(ow::DecodeAnswer(ready));
    EXPECT_FALSE(ow::DecodeSetup(job));
    // The length 4 is given because a string built from the literal alone would end at the first
    // zero byte. The message is then long enough to hold a kind, but 9 is none of the known ones;
    // "ab" is too short to hold one.
    EXPECT_FALSE(ow::KindOf(std::string("\x09\0\0\0", 4)));
    EXPECT_FALSE(ow::KindOf("ab"));
    // An empty text can be encoded, but the reader does not accept it.
    EXPECT_FALSE(ow::DecodeSetup(ow::EncodeSetup("")));

    // A job of more vehicles than the table holds, and one whose count runs past its end.
    OptTrialJob big = SampleJob();
    // The message is whole and its count matches its contents; being one above kMaxCars is the
    // sole reason to refuse it.
    big.starts.resize(kMaxCars + 1);
    EXPECT_FALSE(ow::DecodeJob(ow::EncodeJob(big)));
    // 96 bytes are one start: four vectors of three doubles of eight bytes. The cut falls between
    // two starts, so only the count, still three with two left, gives it away.
    std::string cut = job.substr(0, job.size() - 96);
    EXPECT_FALSE(ow::DecodeJob(cut));
    // A text length beyond the message.
    std::string longer = setup;
    // The length follows the four bytes of the kind. With 0x7f in its first byte it claims at
    // least 127 characters where the six of "/tmp/x" follow.
    longer[4] = '\x7f';
    EXPECT_FALSE(ow::DecodeSetup(longer));
}

// Works with three sets of values: those found at the start, those written into the record, and
// others that must survive each refused record before the whole one replaces them.
TEST(OptimizerWorkerProtocol, TheSessionRecordTakesTheProgramsValuesOverOnlyWhenWhole)
{
    // These globals and g_Optimizer are shared with the other tests of the process, so their
    // values are kept here and put back at the end.
    const double mps2Vel = g_Mps2Vel, timeStep = g_dCurTimeStep, coeffRest = g_CoeffRest;
    const int32_t saveInter = g_SaveInter, detection = g_bCollisionDetection;
    const Tensa::Vector3d impact = g_ImpactPoint;
    COptimizer& opt = g_Optimizer;
    const int car2 = opt.m_nCar2;
    const double weight = opt.m_dInterDistWeight[3][4];

    g_Mps2Vel = 3.6;
    g_dCurTimeStep = 0.002;
    g_CoeffRest = 0.35;
    g_SaveInter = 7;
    g_bCollisionDetection = 1;
    g_ImpactPoint = {1.25, -0.5, 0.45};
    opt.m_nCar2 = 5;
    opt.m_dInterDistWeight[3][4] = 0.125;
    const std::string record = ow::EncodeSession(opt);

    // Every value now differs from the recorded one; otherwise neither a partly applied record nor
    // a successful one could be noticed.
    g_Mps2Vel = 1.0;
    g_dCurTimeStep = 0.005;
    g_CoeffRest = 0.9;
    g_SaveInter = 1;
    g_bCollisionDetection = 0;
    g_ImpactPoint = {};
    opt.m_nCar2 = 1;
    opt.m_dInterDistWeight[3][4] = 9.0;
    auto unchanged = [&] {
        return g_Mps2Vel == 1.0 && g_dCurTimeStep == 0.005 && g_CoeffRest == 0.9 && g_SaveInter == 1 &&
               g_bCollisionDetection == 0 && opt.m_nCar2 == 1 && opt.m_dInterDistWeight[3][4] == 9.0;
    };
    // A step of 61 samples the record instead of cutting it at every length. As 61 leaves 5 when
    // divided by 8, successive cuts fall on different bytes of an eight-byte value.
    for (size_t n = 0; n < record.size(); n += 61) EXPECT_FALSE(ow::ApplySession(record.substr(0, n), opt)) << n;
    EXPECT_FALSE(ow::ApplySession(record + 'x', opt));
    std::string otherMagic = record;
    // Flips one bit of the first byte: the length stays right and only the mark at the front is
    // wrong.
    otherMagic[0] ^= 1;
    EXPECT_FALSE(ow::ApplySession(otherMagic, opt));
    // Checked once after all the refusals, because a value changed by an earlier one would still
    // show here.
    EXPECT_TRUE(unchanged());

    ASSERT_TRUE(ow::ApplySession(record, opt));
    EXPECT_EQ(g_Mps2Vel, 3.6);
    EXPECT_EQ(g_dCurTimeStep, 0.002);
    EXPECT_EQ(g_CoeffRest, 0.35);
    EXPECT_EQ(g_SaveInter, 7);
    EXPECT_EQ(g_bCollisionDetection, 1);
    EXPECT_EQ(g_ImpactPoint.x, 1.25);
    EXPECT_EQ(opt.m_nCar2, 5);
    EXPECT_EQ(opt.m_dInterDistWeight[3][4], 0.125);

    g_Mps2Vel = mps2Vel;
    g_dCurTimeStep = timeStep;
    g_CoeffRest = coeffRest;
    g_SaveInter = saveInter;
    g_bCollisionDetection = detection;
    g_ImpactPoint = impact;
    opt.m_nCar2 = car2;
    opt.m_dInterDistWeight[3][4] = weight;
}

} // namespace
