/*
 * Opens the properties dialog with a known size, types a new height and checks that length and
 * width are scaled by new height over old height, both in the data and in the disabled length
 * field.
 */
#include "program/windows/multibody/MBSysProperties.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <memory>

namespace {

using Dlg = CMBSysProperties;

TEST(MBSysPropertiesWindow, LengthAndWidthFollowTheHeight)
{
    struct Case {
        double oldHeight;
        double factor;
    };
    // Typing 2 over a height of 1 doubles the other sizes. An old height of 0 can't be divided by,
    // so it counts as 0.001: 2 / 0.001 gives 2000, the same factor as for a real 0.001.
    for (const Case& c : {Case{1.0, 2.0}, Case{0.0, 2000.0}, Case{0.001, 2000.0}}) {
        SCOPED_TRACE(c.oldHeight);
        auto dialog = std::make_unique<Dlg>(nullptr);
        dialog->m_Props.m_dHeight = c.oldHeight;
        dialog->m_Props.m_dLength = 1.5;
        dialog->m_Props.m_dWidth = 0.5;
        dialog->m_Props.m_dMass = 70;
        dialog->Show();
        dialog->InitDialog();
        auto* height = ui::FindControlAs<wxTextCtrl>(dialog.get(), Dlg::IDC_HEIGHT);
        EXPECT_FALSE(ui::FindControl(dialog.get(), Dlg::IDC_LENGTH)->IsEnabled());
        ui::drive::TypeOver(height, "2");
        ui::drive::Leave(height);
        EXPECT_NEAR(dialog->m_Props.m_dHeight, 2.0, 1e-12);
        EXPECT_NEAR(dialog->m_Props.m_dLength, 1.5 * c.factor, 1e-9);
        EXPECT_NEAR(dialog->m_Props.m_dWidth, 0.5 * c.factor, 1e-9);
        wxString expected;
        expected.Printf("%.3f", 1.5 * c.factor);
        EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(dialog.get(), Dlg::IDC_LENGTH)->GetValue(), expected);
        dialog->Hide();
        dialog.reset();
        ui::RunPendingEvents();
    }
}

} // namespace
