/*
 * Lets the user pick how exported video is compressed and turns the answer into a
 * VideoCompressorChoice. ChooseVideoCompressor reads the stored options into a preset, the
 * constructor fills the controls from it, and GetChoice lays the controls' values back over a copy
 * of that preset. Only an OK writes to g_VideoCompressOptions; a cancel leaves it as it was. A
 * zero key frame interval or data rate means that the setting is off.
 */
#include "program/windows/view3d/ui/VideoCompressorDlg.h"

#include "kzvlib/AviFile.h"
#include "platform/ui/Modal.h"
#include "program/core/AppHelpers.h"
#include "program/windows/view3d/VideoSettings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>

namespace GUI {

namespace {

constexpr uint32_t kStrCaption = 6280, kStrUncompressed = 6281, kStrMjpeg = 6282, kStrQuality = 6283,
                   kStrKeyFrames = 6284, kStrDataRate = 6285;

// Clamps while still unsigned, so a stored 4000000000 ends at high instead of turning negative in
// the cast. Neither bound may be negative.
int Clamped(uint32_t value, int low, int high)
{
    return int(std::clamp<uint32_t>(value, uint32_t(low), uint32_t(high)));
}

bool IsUncompressed(uint32_t handler)
{
    return handler == 0 || handler == KZVLib::CAviFile::MakeFourCC('D', 'I', 'B', ' ');
}

} // namespace

CVideoCompressorDlg::CVideoCompressorDlg(wxWindow* parent, const VideoCompressorChoice& preset)
    : wxDialog(parent, wxID_ANY, LoadAppString(kStrCaption)), m_preset(preset)
{
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    m_pCompressor = new wxChoice(this, IDC_COMPRESSOR);
    // The order of the two entries must match kUncompressed and kMjpeg, as selections are compared
    // with those indexes.
    m_pCompressor->Append(LoadAppString(kStrUncompressed));
    m_pCompressor->Append(LoadAppString(kStrMjpeg));
    // A stored handler the writer lacks is written as MJPEG, so it shows as such.
    m_pCompressor->SetSelection(IsUncompressed(preset.fccHandler) ? kUncompressed : kMjpeg);
    grid->AddSpacer(0);
    grid->Add(m_pCompressor, 1, wxEXPAND);

    grid->Add(new wxStaticText(this, wxID_ANY, LoadAppString(kStrQuality)), 0, wxALIGN_CENTER_VERTICAL);
    // The preset counts quality in hundredths of a percent, the control in whole percent: 7550
    // shows as 75.
    m_pQuality = new wxSpinCtrl(this, IDC_QUALITY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                100, Clamped(preset.quality / 100, 0, 100));
    grid->Add(m_pQuality, 1, wxEXPAND);

    m_pKeyFramesOn = new wxCheckBox(this, IDC_KEYFRAMES_ON, LoadAppString(kStrKeyFrames));
    m_pKeyFramesOn->SetValue(preset.keyFrameEvery != 0);
    // With key frames off the box still needs a number in its range, so it offers 7 until the user
    // ticks the check box.
    m_pKeyFrames = new wxSpinCtrl(this, IDC_KEYFRAMES, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                  1, 10000, Clamped(preset.keyFrameEvery ? preset.keyFrameEvery : 7, 1, 10000));
    grid->Add(m_pKeyFramesOn, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pKeyFrames, 1, wxEXPAND);

    m_pDataRateOn = new wxCheckBox(this, IDC_DATARATE_ON, LoadAppString(kStrDataRate));
    m_pDataRateOn->SetValue(preset.dataRate != 0);
    m_pDataRate = new wxSpinCtrl(this, IDC_DATARATE, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                 1, 1000000, Clamped(preset.dataRate ? preset.dataRate : 600, 1, 1000000));
    grid->Add(m_pDataRateOn, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pDataRate, 1, wxEXPAND);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 10);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);

    m_pCompressor->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateControls(); });
    m_pKeyFramesOn->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(); });
    m_pDataRateOn->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(); });
    // Setting values from code raises no events, so the first enabling has to be done by hand.
    UpdateControls();
}

void CVideoCompressorDlg::UpdateControls()
{
    m_pQuality->Enable(m_pCompressor->GetSelection() == kMjpeg);
    m_pKeyFrames->Enable(m_pKeyFramesOn->GetValue());
    m_pDataRate->Enable(m_pDataRateOn->GetValue());
}

VideoCompressorChoice CVideoCompressorDlg::GetChoice() const
{
    // Starting from the preset keeps whatever the controls do not cover.
    VideoCompressorChoice choice = m_preset;
    const bool mjpeg = m_pCompressor->GetSelection() == kMjpeg;
    // A stored handler that shows as MJPEG is kept as it is; it writes MJPEG.
    if (!mjpeg)
        choice.fccHandler = KZVLib::CAviFile::MakeFourCC('D', 'I', 'B', ' ');
    else if (IsUncompressed(choice.fccHandler))
        choice.fccHandler = KZVLib::CAviFile::MakeFourCC('M', 'J', 'P', 'G');
    // Back to hundredths, in whole percent steps: a stored 7550 returns as 7500 even if the user
    // touched nothing.
    choice.quality = uint32_t(m_pQuality->GetValue()) * 100;
    // The spin controls start at 1, so 0 can only come from an unticked box.
    choice.keyFrameEvery = m_pKeyFramesOn->GetValue() ? uint32_t(m_pKeyFrames->GetValue()) : 0;
    choice.dataRate = m_pDataRateOn->GetValue() ? uint32_t(m_pDataRate->GetValue()) : 0;
    return choice;
}

} // namespace GUI

int ChooseVideoCompressor(wxWindow* parent)
{
    const VideoCompressorChoice preset = CompressorChoiceFromOptions(g_VideoCompressOptions);
    GUI::CVideoCompressorDlg dialog(parent, preset);
    if (ui::RunModal(dialog) != wxID_OK) return 0;
    StoreCompressorChoice(dialog.GetChoice(), g_VideoCompressOptions);
    return 1;
}
