/*
 * Edits the settings for a video made from numbered camera frames and keeps them in the
 * application profile. The constructor loads the profile values into the public members and builds
 * the controls, DoDataExchange moves values between members and controls, and OnOK writes them
 * back to the profile. Loaded numbers are not checked in the constructor: OnInitDialog corrects
 * the text position, and the other limits are applied in DoDataExchange.
 */
#include "program/windows/view3d/ui/RoAnimDlg.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/Profile.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/NumberFields.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Shared by the constructor and OnOK; section and key names have to agree in both, or a stored
// value is not found again.
constexpr const wchar_t* kSection = L"RODLG";

// Parses the stored gamma without regard to the locale, so the text needs a decimal point: "2.2"
// gives 2.2, but "2,2" stops at the comma and gives 2. Empty text, a leading blank, a value out of
// float range, infinity and NaN all fall back to 1.8. The 0.1 to 100 limit is not applied here.
float ReadGamma(const std::wstring& stored)
{
    std::string s;
    // Characters outside ASCII become '?', which from_chars cannot read, so the number ends there.
    for (const wchar_t c : stored) s += c < 128 ? static_cast<char>(c) : '?';
    float value = 0;
    const auto [stop, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && std::isfinite(value) ? value : 1.8f;
}

} // namespace

CRoAnimDlg::CRoAnimDlg(wxWindow* parent) : ui::Dialog(parent, wxString::FromUTF8("RO Video erstellen"))
{
    const fw::Profile& profile = fw::AppProfile();
    m_strComment1 = profile.GetString(kSection, L"COMMENT1", L"Camera");
    m_strComment2 = profile.GetString(kSection, L"COMMENT2", L"Frames");
    m_nFps = profile.GetInt(kSection, L"FPS", 1000);
    m_nStartFrame = profile.GetInt(kSection, L"STARTFRAME", 0);
    m_nEndFrame = profile.GetInt(kSection, L"ENDFRAME", 511);
    m_nTextPos = profile.GetInt(kSection, L"TEXTPOS", 0);
    m_strBatchFile = profile.GetString(kSection, L"BATCHFILE", L"");
    m_fGamma = ReadGamma(profile.GetString(kSection, L"GAMMA", L"1.8"));

    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    // The edits are created empty; their contents come from the members through DoDataExchange.
    auto edit = [&](int id, int width) {
        return new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(width, -1));
    };
    row("Comment line 1", edit(IDC_COMMENT1, 240));
    row("Comment line 2", edit(IDC_COMMENT2, 240));
    auto* position = new wxChoice(this, ui::ToWindowId(IDC_TEXT_POSITION));
    // The order is the meaning of m_nTextPos, 0 to 3, because the exchange works with the list
    // index. A new entry belongs at the end, or stored positions change their sense.
    for (const char* item : {"links oben", "links unten", "rechts oben", "rechts unten"}) position->Append(item);
    row("Comment position", position);
    row("Camera frames per second", edit(IDC_FPS, 80));
    row("First frame", edit(IDC_FIRST_FRAME, 80));
    row("Last frame", edit(IDC_LAST_FRAME, 80));
    row("Gamma", edit(IDC_GAMMA, 80));
    row("List file", edit(IDC_LIST_FILE, 240));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
}

int CRoAnimDlg::OnInitDialog()
{
    // A stored position beyond the four shows the first.
    if (m_nTextPos < 0 || m_nTextPos > 3) m_nTextPos = 0;
    return ui::Dialog::OnInitDialog();
}

// Works in both directions, depending on pDX. The order of the frame fields matters: the first
// frame has to be in m_nStartFrame before the limit of the last one is computed. A first frame of
// 100 asks for at least 101; with 2048 the lower limit is 2049, above kMaxFrame, so no last frame
// fits.
void CRoAnimDlg::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_Text(pDX, IDC_COMMENT1, m_strComment1);
    ui::DDX_Text(pDX, IDC_COMMENT2, m_strComment2);
    DDX_IntRange(pDX, IDC_FPS, m_nFps, 1, 1000);
    DDX_IntRange(pDX, IDC_FIRST_FRAME, m_nStartFrame, 0, kMaxFrame);
    // Checked against the first frame just read: a video needs two frames.
    DDX_IntRange(pDX, IDC_LAST_FRAME, m_nEndFrame, std::min(m_nStartFrame + 1, kMaxFrame + 1), kMaxFrame);
    ui::DDX_CBIndex(pDX, IDC_TEXT_POSITION, m_nTextPos);
    ui::DDX_Text(pDX, IDC_LIST_FILE, m_strBatchFile);
    // The range exchange works on a double, so the float member takes a detour through this local.
    double gamma = m_fGamma;
    DDX_DoubleRange(pDX, IDC_GAMMA, gamma, 0.1, 100, 2);
    m_fGamma = static_cast<float>(gamma);
}

void CRoAnimDlg::OnOK()
{
    // If a field is rejected, nothing is stored and the dialog stays open.
    if (!UpdateData(true)) return;
    fw::Profile& profile = fw::AppProfile();
    profile.WriteString(kSection, L"COMMENT1", m_strComment1);
    profile.WriteString(kSection, L"COMMENT2", m_strComment2);
    profile.WriteInt(kSection, L"FPS", m_nFps);
    profile.WriteInt(kSection, L"STARTFRAME", m_nStartFrame);
    profile.WriteInt(kSection, L"ENDFRAME", m_nEndFrame);
    profile.WriteInt(kSection, L"TEXTPOS", m_nTextPos);
    profile.WriteString(kSection, L"BATCHFILE", m_strBatchFile);
    // Written with six decimals, so 1.8f is stored as "1.800000", a form ReadGamma can parse. The
    // text is plain ASCII, which makes the widening character by character valid.
    const std::string gamma = KZVLib::FormatC("%f", double(m_fGamma));
    profile.WriteString(kSection, L"GAMMA", std::wstring(gamma.begin(), gamma.end()));
    EndDialog(ui::IDOK);
}
