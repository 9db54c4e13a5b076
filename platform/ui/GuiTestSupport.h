#pragma once
// Included by exactly one source of each window-test program: starts the
// toolkit before the tests and keeps the toolkit's own lasting allocations
// out of the leak report.
#include "platform/ui/UiApp.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2\nleak:libgobject-2\nleak:libgio-2\n"
           "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\n"
           "leak:libatk\nleak:libatk-bridge\nleak:libdbus\nleak:libgdk_pixbuf\nleak:libEGL\n"
           "leak:libGLX\nleak:libepoxy\nleak:libxkbcommon\nleak:libwx_gtk3u_\nleak:libwx_baseu\n"
           // What the start registers (image handlers) lives until the toolkit is cleaned up,
           // which test programs skip.
           "leak:ui::StartApp\n";
}

namespace ui {

class GuiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp()) << "no display: run under xvfb-run";
        // A toolkit assertion fails the test instead of opening its dialog.
        wxSetAssertHandler(
            [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
                ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << " ("
                              << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
            });
    }
};

inline const bool kGuiEnvironmentAdded = (::testing::AddGlobalTestEnvironment(new GuiTestEnvironment), true);

} // namespace ui
