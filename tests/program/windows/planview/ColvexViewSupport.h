#pragma once
// A plan view of a 1000 × 500 client at zoom 2 on a recording window, with a
// profile of its own and the view's hooks put back afterwards.
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <optional>

class ScopedTestProfile {
public:
    ScopedTestProfile()
    {
        fw::SetAppProfile(&m_profile);
        // The first start's language choice runs only where a test asks for it.
        m_profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    }
    ~ScopedTestProfile() { fw::SetAppProfile(nullptr); }
    fw::Profile& operator*() { return m_profile; }
    fw::Profile* operator->() { return &m_profile; }

private:
    fw::Profile m_profile;
};

class ScopedPlanViewHooks {
public:
    ScopedPlanViewHooks() : m_saved(ThePlanViewHooks()) { ThePlanViewHooks() = PlanViewHooks(); }
    ~ScopedPlanViewHooks() { ThePlanViewHooks() = m_saved; }

private:
    PlanViewHooks m_saved;
};

class ColvexViewFixture {
protected:
    ColvexViewFixture() : window(1000, 500)
    {
        g_ViewParams = CViewParams();
        view.emplace();
        window.Attach(&*view);
    }
    ~ColvexViewFixture()
    {
        view.reset();
        g_DrawHandler.SetCurrDrawAction(0);
        g_ViewParams = CViewParams();
    }

    // The creation and first size of a shown window.
    void Create()
    {
        ASSERT_EQ(view->OnCreate(&window), 0);
        view->OnSize(0, 1000, 500);
    }

    ScopedTestProfile profile;
    ScopedPlanViewHooks hooks;
    RecordingPlanViewWindow window;
    std::optional<CColvexView> view;
};
