#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"

#include "platform/fw/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tool window that writes what is done to it into a shared log.
class LoggingWindow : public ToolWindow {
public:
    LoggingWindow(std::string name, std::vector<std::string>& log, bool visible = true)
        : m_name(std::move(name)), m_log(log), m_visible(visible)
    {}

    bool IsOpen() const override { return m_open; }
    bool IsVisible() const override { return m_visible; }
    // Answers with the visibility before the call, not the new one; any code but kShowHide counts
    // as showing.
    int32_t Show(int32_t code) override
    {
        m_log.push_back(m_name + (code == kShowHide ? " hide" : " show"));
        const bool was = m_visible;
        m_visible = code != kShowHide;
        return was ? 1 : 0;
    }
    bool Enable(bool enable) override
    {
        const bool was = m_enabled;
        m_enabled = enable;
        return was;
    }
    void Close() override { m_log.push_back(m_name + " close"); }
    // Unlike Close, which only logs, this makes IsOpen false, so code that asks first can tell
    // that the window is gone.
    void Destroy() override
    {
        m_log.push_back(m_name + " destroy");
        m_open = false;
    }
    void Update() override { m_log.push_back(m_name + " update"); }
    void SetText(const std::wstring& text) override { m_text = text; }

    std::wstring m_text;

private:
    std::string m_name;
    // A reference, so several windows write into one log and their calls can be compared in
    // sequence.
    std::vector<std::string>& m_log;
    bool m_visible;
    bool m_open = true;
    bool m_enabled = true;
};

class ToolWindowsTest : public ::testing::Test {
protected:
    // Runs after the members exist, so app is constructed before this profile is set. The
    // destructor body in turn runs before the members die, so the pointer is withdrawn while the
    // profile still exists.
    ToolWindowsTest() { fw::SetAppProfile(&profile); }
    ~ToolWindowsTest() override { fw::SetAppProfile(nullptr); }

    fw::Profile profile;
    CColvexApp app;
    std::vector<std::string> log;
};

TEST_F(ToolWindowsTest, TableBelongsToTheLivingApplication)
{
    EXPECT_EQ(&TheApp(), &app);
    EXPECT_EQ(&ToolWindows(), &app.m_ToolWindows);
    LoggingWindow values("values", log);
    {
        // Declared before the second application, it is destroyed after it. By then TheApp is app
        // again, and the entry is removed while its own table is the current one.
        ToolWindowRegistration registered(ToolSlot::ValuesWnd, &values);
        EXPECT_EQ(ToolWindows().Get(ToolSlot::ValuesWnd), &values);
        // A second application takes over while it lives, then gives back.
        CColvexApp second;
        EXPECT_EQ(&TheApp(), &second);
        EXPECT_FALSE(ToolWindows().Has(ToolSlot::ValuesWnd));
    }
    EXPECT_EQ(&TheApp(), &app);
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::ValuesWnd));
}

// With an empty table the calls answer 0 and do nothing. With windows present, the values and
// recorder calls pass on the state before the call.
TEST_F(ToolWindowsTest, ValuesDiagramAndRecorderCallsSkipAbsentWindows)
{
    EXPECT_EQ(app.ShowValuesWnd(kShow), 0);
    EXPECT_EQ(app.EnableValuesWnd(0), 0);
    app.SetValuesText(L"x");
    app.UpdateValuesWnd();
    EXPECT_EQ(app.ShowDiagrams(kShowHide), 0);
    EXPECT_EQ(app.ShowUdsWnd(kShow), 0);
    EXPECT_TRUE(log.empty());

    LoggingWindow values("values", log, false), dia1("dia1", log), dia2("dia2", log), uds("uds", log);
    ToolWindowRegistration r1(ToolSlot::ValuesWnd, &values), r2(ToolSlot::DiagramWnd, &dia1),
        r3(ToolSlot::DiagramWnd, &dia2), r4(ToolSlot::RecorderWnd, &uds);
    EXPECT_EQ(app.ShowValuesWnd(kShow), 0); // it was hidden
    EXPECT_EQ(app.ShowValuesWnd(kShowHide), 1);
    // The window starts enabled, so disabling it answers 1 and enabling it again answers 0.
    EXPECT_EQ(app.EnableValuesWnd(0), 1);
    EXPECT_EQ(app.EnableValuesWnd(1), 0);
    app.SetValuesText(L"v = 50 km/h");
    EXPECT_EQ(values.m_text, L"v = 50 km/h");
    app.UpdateValuesWnd();
    // Both diagrams were visible, yet the answer is 0: with several windows in the slot no earlier
    // state is passed on.
    EXPECT_EQ(app.ShowDiagrams(kShowHide), 0);
    EXPECT_EQ(app.ShowUdsWnd(kShowHide), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"values show", "values hide", "values update", "dia1 hide", "dia2 hide",
                                             "uds hide"}));
}

TEST_F(ToolWindowsTest, CloseToolWindowsWalksTheWindowsInOrder)
{
    LoggingWindow forwardShown("forward", log), base("base", log), shape("shape", log), seq("seq", log),
        values("values", log), dia("dia", log), uds("uds", log), camera("camera", log), opt("opt", log),
        kin("kin", log), side("side", log), zoom1("zoom1", log), zoom2("zoom2", log), bar("bar", log),
        view3d("3d", log), avoid("avoid", log), backPath("backpath", log), backImpact("backimpact", log),
        tableDlg("table", log);
    // The order here differs from the expected one on purpose: the backward impact dialog is added
    // first but must be destroyed last. Only the two magnifiers, sharing a slot, keep the order in
    // which they were added.
    const std::pair<ToolSlot, ToolWindow*> windows[] = {
        {ToolSlot::BackwardImpactDlg, &backImpact},
        {ToolSlot::ForwardImpactDlg, &forwardShown},
        {ToolSlot::BaseValuesDlg, &base},
        {ToolSlot::CarShapeDlg, &shape},
        {ToolSlot::SequenceEditor, &seq},
        {ToolSlot::ValuesWnd, &values},
        {ToolSlot::DiagramWnd, &dia},
        {ToolSlot::RecorderWnd, &uds},
        {ToolSlot::CameraDlg, &camera},
        {ToolSlot::OptimizerFrame, &opt},
        {ToolSlot::KinematicsFrame, &kin},
        {ToolSlot::SideViewWnd, &side},
        {ToolSlot::Magnifier, &zoom1},
        {ToolSlot::Magnifier, &zoom2},
        {ToolSlot::ImpactBar, &bar},
        {ToolSlot::View3DWnd, &view3d},
        {ToolSlot::KineticAvoidanceDlg, &avoid},
        {ToolSlot::BackwardPathDlg, &backPath},
        {ToolSlot::TableDialog, &tableDlg},
    };
    // Added by hand, without a ToolWindowRegistration, so they must also be removed by hand. The
    // windows are locals, and the table in app would otherwise keep pointers to them after the
    // test body ends.
    for (const auto& [slot, window] : windows) app.m_ToolWindows.Add(slot, window);

    CloseToolWindows();
    // The kinematics frame, destroyed with the optimiser, is not closed a
    // second time; table dialogs are not tool windows of this walk.
    EXPECT_EQ(log, (std::vector<std::string>{"forward close", "base destroy", "shape destroy", "seq close",
                                             "values hide", "dia hide", "uds hide", "camera close", "opt destroy",
                                             "kin destroy", "side hide", "zoom1 destroy", "zoom2 destroy", "bar hide",
                                             "3d hide", "avoid close", "backpath destroy", "backimpact destroy"}));

    // A hidden forward impact dialog is left alone.
    for (const auto& [slot, window] : windows) app.m_ToolWindows.Remove(slot, window);
    log.clear();
    LoggingWindow forwardHidden("forward", log, false);
    app.m_ToolWindows.Add(ToolSlot::ForwardImpactDlg, &forwardHidden);
    CloseToolWindows();
    EXPECT_TRUE(log.empty());
    app.m_ToolWindows.Remove(ToolSlot::ForwardImpactDlg, &forwardHidden);
}

TEST_F(ToolWindowsTest, ProjectHostReachesTheWindowsThroughTheTable)
{
    LoggingWindow dia1("dia1", log), dia2("dia2", log, false), forward("forward", log, false),
        backward("backward", log), seq("seq", log), base("base", log);
    ToolWindowRegistration r1(ToolSlot::DiagramWnd, &dia1), r2(ToolSlot::DiagramWnd, &dia2),
        r3(ToolSlot::ForwardImpactDlg, &forward), r4(ToolSlot::BackwardImpactDlg, &backward),
        r5(ToolSlot::SequenceEditor, &seq), r6(ToolSlot::BaseValuesDlg, &base);
    // Through the interface HideDiagrams and ShowDiagrams take no argument and work as a pair,
    // whereas the application's own ShowDiagrams takes a show code.
    ProjectHost& host = app;

    // Diagrams shown before a project operation come back rebuilt after it.
    host.HideDiagrams();
    // The diagrams are treated as one group: dia2 started hidden but is shown as well. Each is
    // updated before it appears, so no old content is seen.
    host.ShowDiagrams();
    EXPECT_EQ(log, (std::vector<std::string>{"dia1 hide", "dia2 hide", "dia1 update", "dia1 show", "dia2 update",
                                             "dia2 show"}));
    log.clear();
    // Once the diagrams have been hidden like this, the pair below hides them again but brings
    // nothing back, so the log has four hides and no show.
    app.ShowDiagrams(kShowHide);
    host.HideDiagrams();
    host.ShowDiagrams();
    EXPECT_EQ(log, (std::vector<std::string>{"dia1 hide", "dia2 hide", "dia1 hide", "dia2 hide"}));

    log.clear();
    EXPECT_FALSE(host.IsForwardImpactDialogVisible());
    host.CloseImpactAndSequenceWindows();
    host.RefreshSequenceEditor();
    host.DestroyVehicleDialogs();
    EXPECT_EQ(log, (std::vector<std::string>{"backward close", "seq close", "seq update", "base destroy"}));
}

} // namespace
