/*
 * Drives the device settings dialog through its own controls, with a fixed enumeration in place of
 * real adapters. Each choice feeds the lists below it, from adapter through back buffer format,
 * depth format and multisample type to quality, and updates the dialog's working copy. A modal
 * answer is installed before the dialog runs; its handler initialises the dialog, settles events,
 * picks entries, clicks a button and returns the dialog's code. The last test goes through the
 * link, which saves and applies the choice.
 */
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "program/windows/view3d/ui/D3DSettingsDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>

#include <string>
#include <vector>

namespace {

// Two adapters: the first offers X8R8G8B8 with D16 and D24X8 (4 samples not
// with D16) and R5G6B5 with D16 alone; the second offers nothing.
class FakeEnumeration : public D3DEnumeration {
public:
    FakeEnumeration()
    {
        Adapter first{L"First adapter", {}};
        // Each pair is a multisample type and its number of quality levels, so {2, 3} offers
        // qualities 0, 1 and 2.
        first.backBuffers.push_back({22, {80, 77}, {{0, 1}, {2, 3}, {4, 1}}});
        first.backBuffers.push_back({23, {80}, {{0, 1}}});
        m_adapters = {first, Adapter{L"Second adapter", {}}};
    }
    const std::vector<Adapter>& Adapters() const override { return m_adapters; }
    size_t DeviceAdapter() const override { return 0; }
    // The refusal hangs on the depth format, so a change from D16 to D24X8 must rebuild the
    // multisample list.
    bool CanMultiSample(size_t, uint32_t type, uint32_t depth) const override { return !(type == 4 && depth == 80); }

private:
    std::vector<Adapter> m_adapters;
};

// Handlers may queue further events, so the queue is worked through ten times before a test looks
// at the lists.
void Settle()
{
    for (int i = 0; i < 10; ++i) wxTheApp->ProcessPendingEvents();
}

wxChoice* Combo(wxDialog& d, int id)
{
    return ui::FindControlAs<wxChoice>(&d, id);
}

std::vector<std::string> Items(wxDialog& d, int id)
{
    std::vector<std::string> items;
    wxChoice* c = Combo(d, id);
    for (unsigned i = 0; c && i < c->GetCount(); ++i) items.push_back(c->GetString(i).utf8_string());
    return items;
}

std::string Chosen(wxDialog& d, int id)
{
    // Without a selection GetSelection is negative, so it is checked before the cast to unsigned.
    wxChoice* c = Combo(d, id);
    return c && c->GetSelection() >= 0 ? c->GetString(static_cast<unsigned>(c->GetSelection())).utf8_string() : "";
}

using Dlg = D3DSettingsDlg;

TEST(DeviceSettingsDialog, TheCascadePreselectsTheStoredValuesOrTheFirstOffered)
{
    FakeEnumeration enumeration;
    D3DSettings stored;
    stored.m_BackBufferFormat = 22;
    stored.m_DepthStencilFormat = 75; // not offered
    stored.m_MultiSampleType = 2;
    stored.m_nMultiSampleQuality = 1;
    Dlg dialog(stored, enumeration);
    EXPECT_EQ(Dlg::Current(), &dialog);
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        d.InitDialog();
        Settle();
        EXPECT_EQ(Items(d, Dlg::IDC_ADAPTER), (std::vector<std::string>{"First adapter", "Second adapter"}));
        EXPECT_EQ(Chosen(d, Dlg::IDC_BACKBUFFER_FORMAT), "X8R8G8B8");
        EXPECT_EQ(Items(d, Dlg::IDC_DEPTHSTENCIL_FORMAT), (std::vector<std::string>{"D16", "D24X8"}));
        EXPECT_EQ(Chosen(d, Dlg::IDC_DEPTHSTENCIL_FORMAT), "D16");
        // The preselection also goes into the working copy: 75 has become 80 before any entry is
        // picked.
        EXPECT_EQ(dialog.Settings().m_DepthStencilFormat, 80);
        // Four samples cannot go with D16.
        EXPECT_EQ(Items(d, Dlg::IDC_MULTISAMPLE_TYPE), (std::vector<std::string>{"NONE", "2_SAMPLES"}));
        // Type 2 is still offered and has three levels, so the stored quality 1 survives as well.
        EXPECT_EQ(Chosen(d, Dlg::IDC_MULTISAMPLE_TYPE), "2_SAMPLES");
        EXPECT_EQ(Items(d, Dlg::IDC_MULTISAMPLE_QUALITY), (std::vector<std::string>{"0", "1", "2"}));
        EXPECT_EQ(Chosen(d, Dlg::IDC_MULTISAMPLE_QUALITY), "1");

        // D24X8 allows four samples; a type with one level offers quality 0 alone.
        ui::drive::Select(Combo(d, Dlg::IDC_DEPTHSTENCIL_FORMAT), 1);
        Settle();
        EXPECT_EQ(Items(d, Dlg::IDC_MULTISAMPLE_TYPE), (std::vector<std::string>{"NONE", "2_SAMPLES", "4_SAMPLES"}));
        // Index 2 is 4_SAMPLES, whose single level forces the quality from 1 down to 0.
        ui::drive::Select(Combo(d, Dlg::IDC_MULTISAMPLE_TYPE), 2);
        Settle();
        EXPECT_EQ(Items(d, Dlg::IDC_MULTISAMPLE_QUALITY), (std::vector<std::string>{"0"}));
        EXPECT_EQ(dialog.Settings().m_MultiSampleType, 4);
        EXPECT_EQ(dialog.Settings().m_nMultiSampleQuality, 0);
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
        return d.GetReturnCode();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    // The checks sit in the handler, so the count proves that they ran at all.
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(dialog.Settings().m_DepthStencilFormat, 77);
    EXPECT_EQ(dialog.Settings().m_nAdapter, 0);
}

TEST(DeviceSettingsDialog, AnAdapterWithoutFormatsEmptiesTheListsAndCancelReturnsTwo)
{
    FakeEnumeration enumeration;
    D3DSettings stored;
    stored.m_BackBufferFormat = 23;
    stored.m_DepthStencilFormat = 80;
    {
        // The block ends the dialog's life, so that Current can be seen to fall back to null.
        Dlg dialog(stored, enumeration);
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.InitDialog();
            Settle();
            EXPECT_EQ(Chosen(d, Dlg::IDC_BACKBUFFER_FORMAT), "R5G6B5");
            ui::drive::Select(Combo(d, Dlg::IDC_ADAPTER), 1);
            Settle();
            EXPECT_TRUE(Items(d, Dlg::IDC_BACKBUFFER_FORMAT).empty());
            for (const int id : {Dlg::IDC_BACKBUFFER_FORMAT, Dlg::IDC_DEPTHSTENCIL_FORMAT, Dlg::IDC_MULTISAMPLE_TYPE,
                                 Dlg::IDC_MULTISAMPLE_QUALITY}) {
                EXPECT_TRUE(Items(d, id).empty()) << id;
                EXPECT_FALSE(Combo(d, id)->IsEnabled()) << id;
            }
            // The working copy keeps what the empty lists cannot replace.
            EXPECT_EQ(dialog.Settings().m_BackBufferFormat, 23);
            EXPECT_EQ(dialog.Settings().m_DepthStencilFormat, 80);
            ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
            return d.GetReturnCode();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
    }
    EXPECT_EQ(Dlg::Current(), nullptr);
}

TEST(DeviceSettingsDialog, OkSavesAndAppliesTheChoiceCancelLeavesTheOwnersSettings)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    FakeEnumeration enumeration;
    D3DSettings owned;
    owned.m_BackBufferFormat = 22;
    int applied = 0;
    D3DSettingsDialogLink link(owned, enumeration, [&] { ++applied; });
    // Cancel comes first because the settings and the profile carry over: after OK they would
    // already hold 2 and could hide a Cancel that wrote.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.InitDialog();
            Settle();
            ui::drive::Select(Combo(d, Dlg::IDC_MULTISAMPLE_TYPE), 1);
            Settle();
            ui::drive::Click(ui::FindControl(&d, ok ? ui::IDOK : ui::IDCANCEL));
            return d.GetReturnCode();
        });
        EXPECT_EQ(link.Run(nullptr), ok);
        EXPECT_EQ(owned.m_MultiSampleType, ok ? 2 : 0);
        EXPECT_EQ(applied, ok ? 1 : 0);
        // -1 is the fallback for a missing key, so it shows that Cancel did not write the type.
        EXPECT_EQ(profile.GetInt(L"DIRECTX9", L"MULTISAMPLETYPE", -1), ok ? 2 : -1);
    }
    // The profile is a local object, so the application must let go of it before it dies.
    fw::SetAppProfile(nullptr);
}

} // namespace
