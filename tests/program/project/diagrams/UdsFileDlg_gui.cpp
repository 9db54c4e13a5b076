/*
 * Checks the file dialog that also asks for a vehicle in a combo box below the file list. Each
 * dialog test presets m_nCar, answers the modal dialog from a callback and reads m_nCar again once
 * DoModal has returned. The vehicles and the data folder are globals that the fixture fills
 * beforehand.
 */
#include "program/windows/diagrams/UdsFileDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/support/TempFolder.h"

#include <wx/frame.h>

namespace {

class UdsFileDlgTest : public AppTest {
protected:
    UdsFileDlgTest() : frame(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        g_nCars = 3;
        for (int c = 0; c < 3; ++c) g_Cars[c].SetBoxName(std::wstring(L"Car ") + static_cast<wchar_t>(L'A' + c));
        m_carDataPath = g_strCarDataPath;
        g_strCarDataPath = dir.Wide();
    }
    ~UdsFileDlgTest() override
    {
        g_strCarDataPath = m_carDataPath;
        // Destroying a frame only schedules its deletion; running the pending events carries it
        // out.
        frame->Destroy();
        ui::RunPendingEvents();
    }

    test_support::TempFolder dir;
    wxFrame* frame;
    std::wstring m_carDataPath;
};

TEST_F(UdsFileDlgTest, FilterTextSplitsAtItsLastCharacter)
{
    // The last character serves as the separator: each # becomes a bar and one more bar closes the
    // list. An empty text has no last character and stays empty.
    const struct {
        std::wstring text, filter;
    } cases[] = {
        {L"Recorder (*.asc)|*.asc|All (*.*)|*.*|", L"Recorder (*.asc)|*.asc|All (*.*)|*.*||"},
        {L"Recorder (*.asc)#*.asc#", L"Recorder (*.asc)|*.asc||"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(CUdsFileDlg::FilterFromText(c.text), c.filter);
}

TEST_F(UdsFileDlgTest, ChoosesTheVehicleBelowTheFiles)
{
    // The filter argument is not used; the wildcard is built from text 5106.
    CUdsFileDlg dlg(1, L"*.asc", L"", KZVLib::OFN_FILEMUSTEXIST, L"ignored|*.x||", frame);
    EXPECT_EQ(dlg.m_nCar, -1);
    EXPECT_EQ(dlg.GetMessage().ToStdWstring(), Str(5104));
    EXPECT_EQ(dlg.GetWildcard(), KZVLib::CKZVFileDialog::ToWxFilter(CUdsFileDlg::FilterFromText(Str(5106))));
    EXPECT_NE(dlg.GetWildcard().find("*.asc"), wxString::npos);
    EXPECT_EQ(dlg.GetDirectory().ToStdWstring(), g_strCarDataPath);

    // The preset vehicle is selected; the user takes the first one.
    int shown = -2, during = -2;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        auto& file = dynamic_cast<CUdsFileDlg&>(d);
        auto* combo = file.GetExtraControl() ? ui::FindControlAs<CFzCombo>(file.GetExtraControl(), 1825) : nullptr;
        if (!combo) return wxID_CANCEL;
        shown = combo->GetSelCar();
        during = file.m_nCar;
        combo->SelectCar(0);
        return wxID_OK;
    });
    dlg.m_nCar = 1;
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(shown, 1);
    // The preset has already been taken over and reset while the dialog is open; the choice is
    // written back when it closes.
    EXPECT_EQ(during, -1);
    EXPECT_EQ(dlg.m_nCar, 0);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(UdsFileDlgTest, CancelStillGivesTheVehicleShown)
{
    CUdsFileDlg dlg(1, L"*.asc", L"", 0, L"", frame);
    ui::ScopedModalAnswer answer([&](wxDialog&) { return wxID_CANCEL; });
    dlg.m_nCar = 2;
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    // The vehicle is written back on Cancel too, so a caller must look at the result of DoModal.
    EXPECT_EQ(dlg.m_nCar, 2);

    // A preset naming no vehicle leaves the combo without a selection.
    dlg.m_nCar = -1;
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.m_nCar, -1);
}

} // namespace
