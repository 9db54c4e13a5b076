/*
 * Checks the curves a multibody system delivers for each diagram type: their number and order,
 * names, units, values and the diagram's title. The tests build bodies, joints and spring-dampers
 * with made-up histories and then ask for a type through Curves, which fills x, y and title. These
 * three keep their contents from one call to the next, and the rule for hidden curves relies on
 * that. Unit factors and language are fixed by the fixture, so names and numbers can be compared
 * exactly.
 */
#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/MBDiagramCurves.h"
#include "program/model/multibody/MBSystem.h"
#include "tests/program/model/multibody/MBTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A multibody system with stored states beside a language file in which
// text n reads "Sn", under the German and the English library name.
class MBDiagramCurves : public MBTest {
protected:
    MBDiagramCurves()
    {
        std::string lng;
        for (int id = 6307; id <= 6316; ++id) lng += std::to_string(id) + "\tS" + std::to_string(id) + "\n";
        m_folder.Write("ger64.lng", lng);
        m_folder.Write("eng64.lng", lng);
        m_app.GetResourceHandler().SetLangDir(m_folder.Wide());
        // The result is only kept here, because ASSERT_TRUE can't be used in a constructor. SetUp
        // checks it, and a failure there skips the test body.
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"ger64.dll") == 1;
        // Lengths stay in metres and speeds go from m/s to km/h. The expected units and values
        // depend on these two globals.
        g_m2Ft = 1.0;
        g_Mps2Vel = 3.6;
    }
    void SetUp() override { ASSERT_TRUE(m_bLoaded); }

    // A body whose state k sits at time k / 10 at (k, 2k, 0) with energy e0 + k.
    CMultiBodyElement& BodyWithStates(const wchar_t* name, int states, double e0)
    {
        CMultiBodyElement& b = Add({});
        b.m_strName = name;
        for (int k = 0; k < states; ++k) {
            CMBBodyState s;
            s.m_dTime = k / 10.0;
            s.m_Pos = Tensa::Vector3d(k, 2.0 * k, 0);
            s.m_Phi = Tensa::Vector3d(0, 0, 0.5);
            // Chosen for its whole magnitude: the root of 9 + 16 is 5.
            s.m_Vel = Tensa::Vector3d(3, 4, 0);
            s.m_dEnergy = e0 + k;
            b.m_History.push_back(s);
        }
        return b;
    }

    // present is the number of curves the arrays already hold. If the new diagram has as many,
    // their visibility is kept; the default 0 shows all of them.
    int Curves(int type, int present = 0) { return system.GetDiagramCurves(type, present, x, y, title); }

    test_support::TempFolder m_folder;
    KZVLib::CKZVWinApp m_app;
    bool m_bLoaded = false;
    CDiaCurveArray x, y;
    std::wstring title;
};

TEST_F(MBDiagramCurves, BodyCurvesOfTwoBodies)
{
    BodyWithStates(L"Head", 4, 10);
    BodyWithStates(L"Torso", 4, 100);

    // Four curves per body, x, y, z and Res, with the bodies one after the other: index 5 is 4 +
    // 1, the second body's y.
    ASSERT_EQ(Curves(1), 8);
    EXPECT_EQ(title, L"S6308");
    ASSERT_EQ(x.size(), 8u);
    EXPECT_EQ(y[0].m_strName, L"1 Head - x");
    EXPECT_EQ(y[3].m_strName, L"1 Head - Res");
    EXPECT_EQ(y[5].m_strName, L"2 Torso - y");
    EXPECT_EQ(y[5].m_strUnit, L"m");
    EXPECT_EQ(x[5].m_strName, L"Time");
    EXPECT_EQ(x[5].m_strUnit, L"sec");
    EXPECT_EQ(x[5].m_Values, (std::vector<double>{0, 0.1, 0.2, 0.3}));
    EXPECT_EQ(y[5].m_Values, (std::vector<double>{0, 2, 4, 6}));
    // The way travelled: 0 at the start, then √5 per step.
    for (int i : {3, 7}) {
        ASSERT_EQ(y[size_t(i)].m_Values.size(), 4u);
        EXPECT_EQ(y[size_t(i)].m_Values[0], 0);
        EXPECT_NEAR(y[size_t(i)].m_Values[3], 3 * std::sqrt(5.0), 1e-12);
    }

    ASSERT_EQ(Curves(2), 8);
    EXPECT_DOUBLE_EQ(y[3].m_Values[0], 5 * 3.6); // magnitude in km/h

    // Angles have no resultant, so there are three curves per body and index 2 is the first body's
    // z. The stored 0.5 rad comes out as about 28.65 degrees.
    ASSERT_EQ(Curves(4), 6);
    EXPECT_EQ(title, L"S6311");
    EXPECT_EQ(y[2].m_strName, L"1 Head - z");
    EXPECT_EQ(y[2].m_strUnit, L"Grad");
    EXPECT_DOUBLE_EQ(y[2].m_Values[0], 0.5 * 180 / M_PI);
    // Only the unit's text follows the language library; the value must be the same under both.
    ASSERT_TRUE(m_app.GetResourceHandler().SetLangFile(L"eng64.dll"));
    ASSERT_EQ(Curves(4), 6);
    EXPECT_EQ(y[2].m_strUnit, L"Degree");
    EXPECT_DOUBLE_EQ(y[2].m_Values[0], 0.5 * 180 / M_PI);

    // One energy curve per body and the total at the end. At state k the total is (10 + k) + (100
    // + k), so it starts at 110 and rises by 2.
    ASSERT_EQ(Curves(7), 3);
    EXPECT_EQ(y[0].m_strName, L"1 Head");
    EXPECT_EQ(y[2].m_strName, L"Total System Energy");
    EXPECT_EQ(y[2].m_strUnit, L"J");
    EXPECT_EQ(x[2].m_Values, (std::vector<double>{0, 0.1, 0.2, 0.3}));
    EXPECT_EQ(y[2].m_Values, (std::vector<double>{110, 112, 114, 116}));
}

TEST_F(MBDiagramCurves, ARebuildOfTheSameShapeKeepsHiddenCurvesHidden)
{
    BodyWithStates(L"Head", 2, 0);
    ASSERT_EQ(Curves(1), 4);
    y[1].m_bVisible = 0;
    x[2].m_bVisible = 0;
    // The four curves announced match the four delivered, so flags are kept by index, for x and y
    // separately, even though the type has changed from 1 to 2.
    ASSERT_EQ(Curves(2, 4), 4);
    EXPECT_EQ(y[1].m_bVisible, 0);
    EXPECT_EQ(x[2].m_bVisible, 0);
    EXPECT_EQ(y[0].m_bVisible, 1);
    ASSERT_EQ(Curves(4, 4), 3); // another count: all shown
    EXPECT_EQ(y[1].m_bVisible, 1);
    EXPECT_EQ(x[2].m_bVisible, 1);
}

TEST_F(MBDiagramCurves, JointAndSpringDamperLoads)
{
    BodyWithStates(L"Hip", 1, 0);
    BodyWithStates(L"Femur", 1, 0);
    CMBJoint& j = Join(0, 1, {}, {});
    j.m_strName = L"Knee";
    // The time comes first, then the force (3, 0, 4) with resultant 5 and the moment (0, 6, 8)
    // with resultant 10.
    j.m_History.push_back({0.5, 3, 0, 4, 0, 6, 8, 0});
    // The end given as -1 is no body and appears as "Vehicle" in the curve names.
    CMBSpringDamper& s = Spring(1, -1);
    s.m_strName = L"Belt";
    s.m_History.push_back({0.5, 1, 2, 3, 4, 5, 6, 0.02});
    s.m_History.push_back({0.6, 1, 2, 3, 4, 5, 6, 0.03});

    // Eight curves for the joint and nine for the spring-damper, the ninth being the elongation.
    // The spring-damper's curves therefore start at index 8 and end at 16, and each load takes its
    // times from its own history.
    ASSERT_EQ(Curves(9), 17);
    EXPECT_EQ(title, L"S6316");
    EXPECT_EQ(y[0].m_strName, L"J  1 Knee: Fx   (Hip-Femur)");
    EXPECT_EQ(y[3].m_strName, L"J  1 Knee: Fres (Hip-Femur)");
    EXPECT_EQ(y[3].m_Values, (std::vector<double>{5}));
    EXPECT_EQ(y[7].m_strUnit, L"Nm");
    EXPECT_EQ(y[7].m_Values, (std::vector<double>{10}));
    EXPECT_EQ(y[5].m_Values, (std::vector<double>{6}));
    EXPECT_EQ(y[8].m_strName, L"SD  1 Belt: Fx    (Femur-Vehicle)");
    EXPECT_EQ(y[16].m_strName, L"SD  1 Belt: Elong (Femur-Vehicle)");
    EXPECT_EQ(y[16].m_strUnit, L" m");
    EXPECT_EQ(y[16].m_Values, (std::vector<double>{0.02, 0.03}));
    EXPECT_EQ(x[16].m_Values, (std::vector<double>{0.5, 0.6}));
    EXPECT_EQ(y[14].m_Values, (std::vector<double>{6, 6}));

    // Any other type: the loads' count and title, curves without names or values.
    ASSERT_EQ(Curves(10), 17);
    EXPECT_EQ(title, L"S6316");
    EXPECT_TRUE(y[0].m_strName.empty());
    EXPECT_TRUE(y[16].m_Values.empty());
}

TEST_F(MBDiagramCurves, EmptyResults)
{
    // Filled beforehand, so that a call that leaves them alone can be told from one that empties
    // them.
    x.resize(2);
    y.resize(2);
    title = L"kept";
    EXPECT_EQ(Curves(1), 0); // no bodies: nothing touched
    EXPECT_EQ(x.size(), 2u);
    EXPECT_EQ(title, L"kept");

    BodyWithStates(L"Head", 3, 1);
    EXPECT_EQ(Curves(9), 0); // no joints or spring-dampers: no curves
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(y.empty());

    // A later body with more states adds nothing past the total's end.
    BodyWithStates(L"Torso", 5, 1);
    ASSERT_EQ(Curves(7), 3);
    // The total is as long as the first body's history: 1 + 1, 2 + 2 and 3 + 3. The second body's
    // own curve still has all five values.
    EXPECT_EQ(y[2].m_Values, (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(y[1].m_Values.size(), 5u);
}

TEST_F(MBDiagramCurves, TheDiagramWindowAsksTheProgramsSystem)
{
    BodyWithStates(L"Head", 2, 0);
    CMBSystem* const saved = g_pMBSystem;
    // The source takes the system from this global pointer. The checks after it are EXPECTs, which
    // don't leave the test on failure, so the old pointer is put back before the fixture's system
    // goes.
    g_pMBSystem = &system;
    EXPECT_EQ(MultibodyDiagramSource().GetDiagramCurves(8, 0, x, y, title), 4);
    EXPECT_EQ(title, L"S6315");
    g_pMBSystem = saved;
}

} // namespace
