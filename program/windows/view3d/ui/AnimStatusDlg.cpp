/*
 * Collects the frame size, rate, time range and slow motion for a video, then runs the export
 * inside a button handler while the dialog stays open as its progress display. DoDataExchange
 * brings the fields into members, StoreFrameSettings copies size and rate to the globals and the
 * profile, and WriteVideo gets those globals together with the dialog as its progress receiver.
 * g_bVideoAbort is the shared stop flag: OnCancel sets it and both start handlers clear it.
 * OnSequenceVideo follows the same path but feeds WriteVideo from a FrameSequence, once or for
 * each usable entry of a list file.
 */
#include "program/windows/view3d/ui/AnimStatusDlg.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/BitmapInfo.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectSupport.h"
#include "program/windows/view3d/FrameListFile.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/3DWindowExport.h"
#include "program/windows/view3d/ui/CamRelDlg.h"
#include "program/windows/view3d/ui/RoAnimDlg.h"
#include "program/windows/view3d/ui/VideoCompressorDlg.h"
#include "program/windows/app/NumberFields.h"
#include "zeichna/document/FileHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace GUI {

namespace {

constexpr int kIdRecordButton = 1049; // disabled during the export where a dialog has it

// The slow-motion ratios offered, n:1.
constexpr int32_t kRatios[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30, 40, 50, 100, 200, 500, 1000};

// Camera frames in a raw format are of this size; other pictures take the dialog's.
constexpr int32_t kRawFrameWidth = 512, kRawFrameHeight = 384;

// The extension counts in either case and anywhere in the pattern, so a frame number after it does
// not hide it.
bool IsRawFramePattern(const std::wstring& pattern)
{
    std::wstring upper = pattern;
    // std::toupper is defined just for unsigned char values and EOF, so characters from 128 up
    // pass unchanged.
    for (wchar_t& c : upper) c = c < 128 ? static_cast<wchar_t>(std::toupper(c)) : c;
    return upper.find(L".BAY") != std::wstring::npos;
}

// A packed 24-bit picture as the toolkit's image; invalid for other depths
// or a block that does not hold what its header says.
wxImage PreviewImage(HDIB dib)
{
    // The lock lasts to the end of the function, because header and bits both point into the
    // block.
    fw::GlobalLockScope lock(dib);
    const size_t size = dib ? fw::GlobalSize(dib) : 0;
    // The size is checked before the first header field is read.
    if (!lock.get() || size < sizeof(BITMAPINFOHEADER)) return wxImage();
    const auto* header = static_cast<const BITMAPINFOHEADER*>(lock.get());
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biBitCount != 24 || header->biWidth <= 0 ||
        header->biHeight == 0 || header->biCompression != 0)
        return wxImage();
    const int width = header->biWidth;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    const size_t offset = header->biSize + size_t(GetColorsInPalette(header)) * sizeof(RGBQUAD);
    // The first test keeps the unsigned difference size - offset from wrapping round in the
    // second.
    if (offset > size || stride * size_t(height) > size - offset) return wxImage();
    const uint8_t* bits = lock.bytes() + offset;
    // The image starts uninitialised, which is fine because the loops below write each pixel.
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        // Rows run bottom-up unless the height is negative.
        const uint8_t* row = bits + stride * size_t(header->biHeight < 0 ? y : height - 1 - y);
        for (int x = 0; x < width; ++x, out += 3) {
            // The bitmap stores blue, green, red; wxImage wants red, green, blue.
            out[0] = row[3 * x + 2];
            out[1] = row[3 * x + 1];
            out[2] = row[3 * x];
        }
    }
    return image;
}

} // namespace

// Size, rate and status text come from the globals here, while the time range and the ratio list
// wait for OnInitDialog. A caller can therefore change the size and m_nSlowMotion between
// construction and DoModal.
CAnimStatusDlg::CAnimStatusDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetTitle("ID_370 Recording the animation");
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };
    auto edit = [&](int id) {
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1)));
    };
    label("Start [s]");
    grid->Add(new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_TSTART), wxString(), wxDefaultPosition, wxSize(80, -1)));
    label("End [s]");
    grid->Add(new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_TEND), wxString(), wxDefaultPosition, wxSize(80, -1)));
    label("Width");
    edit(IDC_WIDTH);
    label("Height");
    edit(IDC_HEIGHT);
    label("Frames per second");
    edit(IDC_FPS);
    label("Slow motion");
    grid->Add(new wxChoice(this, ui::ToWindowId(IDC_SLOWMOTION)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* start = new wxButton(this, ui::ToWindowId(IDC_START), "Start");
    start->SetDefault();
    buttons->Add(start, 0, wxALL, 4);
    buttons->Add(new wxButton(this, ui::ToWindowId(ui::IDCANCEL), "Cancel"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_COMPRESSION), "Compression..."), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_CAMERA), "Camera..."), 0, wxALL, 4);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 6);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_PREVIEW), "Preview"), 0, wxLEFT | wxRIGHT, 6);
    // A fixed width without automatic resizing keeps the layout still while the export changes the
    // text.
    column->Add(new wxStaticText(this, ui::ToWindowId(IDC_STATUS), wxString(), wxDefaultPosition, wxSize(320, -1),
                                 wxST_NO_AUTORESIZE),
                0, wxEXPAND | wxALL, 6);
    column->Add(new wxGauge(this, ui::ToWindowId(IDC_PROGRESS), 100), 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(new wxPanel(this, ui::ToWindowId(IDC_PREVIEW_AREA), wxDefaultPosition, wxSize(320, 200)), 1,
                wxEXPAND | wxALL, 6);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 2);
    SetSizerAndFit(column);

    // The toolkit gives no window menu of our own: the frame-sequence video
    // opens from the dialog's context menu.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        wxMenu menu;
        menu.Append(ui::ToWindowId(ID_SEQUENCE_VIDEO), "RO Video erzeugen");
        const int chosen = GetPopupMenuSelectionFromUser(menu);
        if (chosen != wxID_NONE) OnSysCommand(ui::FromWindowId(chosen));
    });
    m_nWidth = g_AnimWidth;
    m_nHeight = g_AnimHeight;
    m_nFps = g_AnimFps;
    m_strStatus = g_VideoFileName;
}

int CAnimStatusDlg::DoModal()
{
    return ui::FromWindowId(ui::RunModal(*this));
}

wxChoice* CAnimStatusDlg::SlowMotionCombo() const
{
    return dynamic_cast<wxChoice*>(GetDlgItem(IDC_SLOWMOTION));
}

// Prepares the time range, the compressor defaults and the ratio list, and shows them with
// UpdateData at the end, so anything set later would not reach the controls.
int CAnimStatusDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    GetResultTimeRange(m_tStart, m_tEnd);
    VideoCompressOptions& options = g_VideoCompressOptions;
    // Bit 8 marks the options as filled in. The defaults set it themselves, so a later dialog
    // keeps the user's choice as long as the bit stays.
    if (!(options.dwFlags & 8)) {
        options = VideoCompressOptions();
        options.fccType = 0x73646976; // "vids"
        options.fccHandler = 0x4356534D;
        options.dwQuality = 10000;
        options.dwKeyFrameEvery = 7;
        options.dwBytesPerSecond = 614400;
        options.dwFlags = 8;
    }
    if (wxChoice* combo = SlowMotionCombo()) {
        combo->Clear();
        // The ratio itself is stored as the client data, since positions and ratios part after
        // 10:1: position 10 holds 15. No memory stands behind the pointer, so there is nothing to
        // free.
        for (const int32_t ratio : kRatios)
            combo->Append(wxString::Format("%d:1", ratio), reinterpret_cast<void*>(static_cast<intptr_t>(ratio)));
        // A preset that is not offered, such as 12, leaves 1:1 selected.
        combo->SetSelection(0);
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(combo->GetClientData(i)) == m_nSlowMotion) combo->SetSelection(int(i));
    }
    UpdateData(false);
    return 1;
}

void CAnimStatusDlg::DoDataExchange(ui::DataExchange* pDX)
{
    DDX_DoubleRange(pDX, IDC_TSTART, m_tStart, -1000, 1000, 3);
    // The start is the lower limit of the end, so it has to be exchanged first: with a start of
    // 2.5 the end may lie from 2.5 to 1000.
    DDX_DoubleRange(pDX, IDC_TEND, m_tEnd, m_tStart, 1000, 3);
    DDX_IntRange(pDX, IDC_WIDTH, m_nWidth, 100, 5000);
    DDX_IntRange(pDX, IDC_HEIGHT, m_nHeight, 100, 5000);
    DDX_IntRange(pDX, IDC_FPS, m_nFps, 1, 1000);
    ui::DDX_Check(pDX, IDC_PREVIEW, m_bPreview);
    // The ratio is read on saving alone; OnInitDialog makes the selection. With nothing selected
    // the old ratio stays.
    if (wxChoice* combo = SlowMotionCombo(); combo && pDX->m_bSaveAndValidate && combo->GetSelection() >= 0)
        m_nSlowMotion = int32_t(reinterpret_cast<intptr_t>(combo->GetClientData(unsigned(combo->GetSelection()))));
    if (auto* status = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_STATUS))) {
        if (pDX->m_bSaveAndValidate)
            m_strStatus = status->GetLabel().ToStdWstring();
        else
            status->SetLabel(m_strStatus);
    }
}

bool CAnimStatusDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code != ui::BN_CLICKED) return CKZVDialog::OnCommand(code, id, control);
    switch (id) {
    case IDC_COMPRESSION: OnCompression(); return true;
    case IDC_START: OnStart(); return true;
    case IDC_CAMERA: OnCamera(); return true;
    default: return CKZVDialog::OnCommand(code, id, control);
    }
}

bool CAnimStatusDlg::OnSysCommand(int id)
{
    if (id != ID_SEQUENCE_VIDEO) return false;
    OnSequenceVideo();
    return true;
}

void CAnimStatusDlg::OnCancel()
{
    // PostCancel leads here after a finished export too, so the flag is left set each time and the
    // start handlers must clear it. The flag also ends the list loop in OnSequenceVideo.
    g_bVideoAbort = 1;
    CKZVDialog::OnCancel();
}

void CAnimStatusDlg::OnCompression()
{
    ChooseVideoCompressor(this);
}

void CAnimStatusDlg::OnCamera()
{
    CCamRelDlg dialog(this);
    ui::RunModal(dialog);
}

// Expects members already checked by UpdateData(true). The globals are also what the next dialog's
// constructor starts from, and the profile entries are written from them.
void CAnimStatusDlg::StoreFrameSettings()
{
    g_AnimFps = m_nFps;
    g_AnimWidth = m_nWidth;
    g_AnimHeight = m_nHeight;
    fw::Profile& profile = fw::AppProfile();
    profile.WriteInt(L"3DANIMAT", L"CXANIM", g_AnimWidth);
    profile.WriteInt(L"3DANIMAT", L"CYANIM", g_AnimHeight);
    profile.WriteInt(L"3DANIMAT", L"FPSANIM", g_AnimFps);
}

void CAnimStatusDlg::DisableControls()
{
    // Cancel is left enabled, as it is the way to stop the export. Nothing in this class enables
    // the others again.
    for (const int id : {int(IDC_START), kIdRecordButton, int(IDC_COMPRESSION), int(IDC_CAMERA)})
        if (wxWindow* control = GetDlgItem(id)) control->Enable(false);
}

void CAnimStatusDlg::PostCancel()
{
    // CallAfter queues the call for the event loop, because Close can be called from within the
    // running export, whose handler is then still on the stack.
    CallAfter([this] { OnCancel(); });
}

void CAnimStatusDlg::SetStatusText(const std::wstring& text)
{
    if (auto* status = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_STATUS))) status->SetLabel(text);
}

void CAnimStatusDlg::SetProgress(int percent)
{
    // The gauge was built with a range of 100, and a value outside it is not valid for wxGauge.
    if (auto* bar = dynamic_cast<wxGauge*>(GetDlgItem(IDC_PROGRESS))) bar->SetValue(std::clamp(percent, 0, 100));
}

bool CAnimStatusDlg::IsPreviewOn()
{
    // Read from the control and not from m_bPreview, so ticking the box during the export takes
    // effect at the next question.
    auto* check = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PREVIEW));
    return check && check->GetValue();
}

// Does nothing when the area is hidden or the picture is not one PreviewImage can convert; the
// export does not learn of it.
void CAnimStatusDlg::ShowPreview(HDIB frame)
{
    wxWindow* area = GetDlgItem(IDC_PREVIEW_AREA);
    if (!area || !area->IsShownOnScreen()) return;
    const wxImage image = PreviewImage(frame);
    const wxSize client = area->GetClientSize();
    // The area less one pixel on each side.
    const int w = client.x - 2, h = client.y - 2;
    if (!image.IsOk() || w <= 0 || h <= 0) return;
    // The smaller ratio wins, so the whole picture fits, and small pictures are enlarged. A 640 x
    // 400 picture in a 322 x 302 area has 320 x 300 to fill: the scale is 0.5, the result 320 x
    // 200, drawn at 1, 51.
    const double scale = std::min(double(w) / image.GetWidth(), double(h) / image.GetHeight());
    const int sw = std::max(1, int(image.GetWidth() * scale)), sh = std::max(1, int(image.GetHeight() * scale));
    // Painted directly and kept nowhere, so a repaint of the area loses the picture until the next
    // frame.
    wxClientDC dc(area);
    dc.DrawBitmap(wxBitmap(image.Scale(sw, sh)), 1 + (w - sw) / 2, 1 + (h - sh) / 2);
}

void CAnimStatusDlg::OnStart()
{
    // The export renders the 3D window's scene.
    if (!g_p3DWindow) return;
    // An earlier export has left the flag set when its dialog closed.
    g_bVideoAbort = 0;
    // A field out of range leaves the dialog open with nothing stored and the buttons still
    // enabled.
    if (!UpdateData(true)) return;
    StoreFrameSettings();
    // Uses the size that StoreFrameSettings has just put into the globals, so it has to follow
    // that call.
    FitWVTToRect(g_FilmRect, g_AnimWidth, g_AnimHeight, g_FilmWVT);
    DisableControls();
    wxChoice* combo = SlowMotionCombo();
    // WriteVideo gets the ratio less one: 4:1 passes 3, while 1:1 or no selection passes 0.
    const int n = combo && combo->GetSelection() >= 0
                      ? int(reinterpret_cast<intptr_t>(combo->GetClientData(unsigned(combo->GetSelection())))) - 1
                      : 0;
    C3DWindowExportScene scene(*g_p3DWindow);
    WriteVideo(scene, this, g_VideoFileName, g_AnimFps, g_AnimWidth, g_AnimHeight, m_tStart, m_tEnd, n, nullptr, true);
}

// Makes videos from numbered pictures, with the texts, frame range and gamma taken from a second
// dialog. An existing batch file supplies a series of them; with no batch file, or one that does
// not exist, the dialog's own settings make a single video.
void CAnimStatusDlg::OnSequenceVideo()
{
    if (!g_p3DWindow) return;
    CRoAnimDlg settings(this);
    g_bVideoAbort = 0;
    if (!UpdateData(true)) return;
    StoreFrameSettings();
    // Cancelling here ends the command, but the frame size and rate have already been stored.
    if (ui::FromWindowId(ui::RunModal(settings)) != ui::IDOK) return;

    FrameSequence sequence;
    sequence.m_strComment1 = settings.m_strComment1;
    sequence.m_strComment2 = settings.m_strComment2;
    sequence.m_nFirstFrame = settings.m_nStartFrame;
    sequence.m_nLastFrame = settings.m_nEndFrame;
    sequence.m_nCommentPos = settings.m_nTextPos;
    sequence.m_nFrameRate = settings.m_nFps;
    sequence.m_fGamma = settings.m_fGamma;
    sequence.m_dValue = 0;
    // The folder starts from the video's own path; list entries replace it with theirs.
    sequence.m_strFolder = DxfGetDrivePath(g_VideoFileName);
    // The stored pattern is checked before it names a file, and written back.
    fw::Profile& profile = fw::AppProfile();
    sequence.m_strPattern = CheckedFramePattern(profile.GetString(L"ROANIM", L"FILEFORMAT", kDefaultFramePattern));
    profile.WriteString(L"ROANIM", L"FILEFORMAT", sequence.m_strPattern);
    DisableControls();
    // Cleared once more, since the settings dialog has run its own event loop in between.
    g_bVideoAbort = 0;
    C3DWindowExportScene scene(*g_p3DWindow);

    const std::filesystem::path list = fw::ToLocalPath(settings.m_strBatchFile);
    std::error_code error;
    if (!settings.m_strBatchFile.empty() && std::filesystem::exists(list, error)) {
        // A list that cannot be opened has no entries.
        const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(list.c_str(), "rb"), std::fclose);
        FrameListEntry entry;
        // Cancel ends the whole list, not only the video being made.
        while (file && !g_bVideoAbort && ReadFrameListEntry(file.get(), entry)) {
            // An entry replaces the folder, file, comments, frame range, pattern and number. The
            // comment position, frame rate and gamma chosen in the dialog hold for the whole list.
            sequence.m_strFolder = entry.folder;
            g_VideoFileName = entry.videoFile;
            sequence.m_strComment1 = entry.comment1;
            sequence.m_strComment2 = entry.comment2;
            sequence.m_nFirstFrame = entry.firstFrame;
            sequence.m_nLastFrame = entry.lastFrame;
            sequence.m_strPattern = entry.pattern;
            sequence.m_dValue = entry.number;
            // A pattern that cannot name frames safely is skipped like an empty one.
            if (entry.pattern.empty() || !IsFramePatternValid(entry.pattern)) continue;
            const bool raw = IsRawFramePattern(entry.pattern);
            // The three zeros stand where OnStart passes start, end and slow motion; the frame
            // range is in the sequence.
            WriteVideo(scene, this, g_VideoFileName, g_AnimFps, raw ? kRawFrameWidth : g_AnimWidth,
                       raw ? kRawFrameHeight : g_AnimHeight, 0, 0, 0, &sequence, false);
        }
    } else {
        WriteVideo(scene, this, g_VideoFileName, g_AnimFps, kRawFrameWidth, kRawFrameHeight, 0, 0, 0, &sequence, true);
    }
    // Posted once, after the whole list, so the dialog stays up between the videos.
    PostCancel();
}

} // namespace GUI
