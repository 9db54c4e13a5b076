/*
 * Edits the display settings of a 3D window in a modal dialog built around a property grid.
 * RunOGLOptions copies the window's values, lets most grid items write straight into that copy and
 * hands it back only after OK. Values that need converting or checking, such as the fog distance
 * and the status colours, go through members of the dialog: OnInitDialog loads them before
 * FillGrid binds items to them, and OnOK converts them back. Some actions bypass the copy: a new
 * picture format sets the animation frame size at once, and the Direct-X and camera buttons run
 * their linked helpers immediately.
 */
#include "program/windows/frame/ui/OGLOptionsDlg.h"

#include "kzvlib/KZVWinApp.h"
#include "kzvlib/WindowTexts.h"
#include "platform//fw/MessageService.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ui/OptionGrid.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/scene/Material.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

constexpr uint32_t kEllipsoidBit = 0x20000;
constexpr uint32_t kStrNotANumber = 65067;
const wchar_t kTextureFilter[] = L"Texture file (*.dds,*.png,*.jpg,*.tga,*.bmp)|*.dds;*.png;*.jpg;*.tga;*.bmp||";

std::wstring Str(uint32_t n)
{
    return LoadAppString(n);
}

// The grid's colour items edit one 32-bit value, so the four float channels are packed for them
// here and taken apart again by Unpack in OnOK.
uint32_t Pack(const StatusColour& c)
{
    return dx::ColorToABGR(D3DCOLORVALUE{c.r, c.g, c.b, c.a});
}

StatusColour Unpack(uint32_t abgr)
{
    const D3DCOLORVALUE v = dx::ABGRToColor(abgr);
    // The packed value carries only the four channels; the two remaining fields are set to 0 and
    // 15 each time.
    return StatusColour{v.r, v.g, v.b, v.a, 0, 15};
}

} // namespace

COGLOptionsDlg::COGLOptionsDlg(wxWindow* parent, View3DWindowValues& window, OGLDialogValues& values,
                               OGLDialogLinks links)
    : KZVLib::CKZVDialog(IDD, parent), m_window(window), m_values(values), m_links(links)
{
    SetTitle("ID_510 Anzeige Optionen");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_512 Bildformat:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    auto* format = new wxChoice(this, ui::ToWindowId(IDC_FORMAT));
    // The order matters: the index of the selected entry is what ApplyAnimFrameSize and
    // HalfHeightFromFilmEntry receive.
    for (uint32_t n : {6236u, 6237u, 6238u}) format->Append(Str(n));
    row->Add(format, 0, wxALL, 3);
    row->Add(new wxButton(this, ui::ToWindowId(IDC_DIRECTX), "Direct-X"), 0, wxALL, 3);
    column->Add(row);
    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_517 Textur Himmel:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    row->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_SKY), wxString(), wxDefaultPosition, wxSize(240, -1)), 1, wxALL,
             3);
    row->Add(new wxButton(this, ui::ToWindowId(IDC_SKYBUTTON), "ID_418 ändern"), 0, wxALL, 3);
    column->Add(row, 0, wxEXPAND);
    column->Add(new wxStaticText(this, wxID_ANY, "ID_511 Darstellung:"), 0, wxALL, 3);
    m_pGrid = std::make_unique<OptionGrid>(this, wxSize(420, 360));
    column->Add(m_pGrid->Grid(), 1, wxEXPAND | wxALL, 3);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    // The texts are set before the sizer is fitted, so the layout measures the final labels.
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
    ui::KeepPlacement(this, "COGLOptionsDlg");
    m_pGrid->Grid()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The button event does not say which item it belongs to, so the selected item's id
        // decides; only the camera item carries kCameraItem.
        if (KZVLib::GetItemID(m_pGrid->Grid()->GetSelection()) == kCameraItem) OnCameraButton();
    });
}

// Defined here because the header only forward-declares OptionGrid, and unique_ptr needs the
// complete type to delete it.
COGLOptionsDlg::~COGLOptionsDlg() = default;

int COGLOptionsDlg::OnInitDialog()
{
    // Multiplied by g_m2Ft for display and divided by it in OnOK. With a factor of 2, a stored 50
    // is shown as 100 and goes back as 50.
    m_dFogDist = m_values.options.m_fFogDist * g_m2Ft;
    m_nTextPos = m_values.status.m_nTextPos;
    m_TextColor = Pack(m_values.status.m_TextColor);
    // The top byte is cleared here, and the colour item leaves it alone, so Unpack later receives
    // it as zero.
    m_BackColor = Pack(m_values.status.m_BackColor) & 0xFFFFFF;
    // This switch lives in the global refresh mode, not in the window's values; without refresh
    // parameters it shows as off.
    m_bEllipsoids = g_pRefreshParams && (g_pRefreshParams->m_RefreshMode & kEllipsoidBit) ? 1 : 0;
    m_nCamera = m_window.cameraVehicle;
    // The members above must be loaded first, because the items take their starting values from
    // them.
    FillGrid();
    if (auto* format = ui::FindControlAs<wxChoice>(this, IDC_FORMAT)) {
        // Without a film link the entry is -1, which leaves the choice without a selection.
        const int entry = m_links.film ? OGLOptions::FilmEntryFromHalfHeight(m_links.film->HalfHeight()) : -1;
        format->SetSelection(entry);
    }
    return KZVLib::CKZVDialog::OnInitDialog();
}

// Builds the whole grid from the current values, and is run again after the camera button. Items
// hold pointers into m_values and into this dialog, so both must outlive the grid's bindings.
// Edits already stored through those pointers survive a rebuild; property pointers from an earlier
// run do not.
void COGLOptionsDlg::FillGrid()
{
    OptionGrid& g = *m_pGrid;
    g.Clear();
    COpenGLOptions& o = m_values.options;
    C3DStatusTextOptions& s = m_values.status;
    wxPGProperty* general = g.Category(nullptr, GridLabel(40586));
    g.Check(general, GridLabel(6234), &o.m_bSky);
    g.Check(general, GridLabel(6235), &o.m_bGround);
    g.Colour(general, GridLabel(6245), &o.m_GroundColor);
    g.Colour(general, GridLabel(354), &o.m_FogColor);
    g.Colour(general, GridLabel(355), &o.m_BackgroundColor);
    g.Check(general, GridLabel(6241), &o.m_bBitmaps);
    g.Check(general, GridLabel(6246), &o.m_bBitmapsOnSlopes);
    wxPGProperty* group = g.Category(general, GridLabel(388));
    g.Check(group, GridLabel(386), &o.m_bGroup388B);
    g.Check(group, GridLabel(387), &o.m_bGroup388A);
    std::vector<std::wstring> steps;
    std::vector<int> percents;
    // Gives 21 steps from 0 % to 100 %. A stored percentage between two steps, such as 33, shows
    // no entry and is kept until the user picks one.
    for (int p = 0; p <= 100; p += 5) {
        steps.push_back(std::to_wstring(p) + L" %");
        percents.push_back(p);
    }
    g.Choice(group, GridLabel(324), steps, percents, &o.m_nTransparency);
    g.Check(general, GridLabel(6243), &o.m_bGouraud);
    g.Check(general, GridLabel(6255), &o.m_bTexts);
    g.Check(general, GridLabel(6256), &o.m_bWireFrame);
    g.Check(general, GridLabel(6276), &o.m_bFurtherSwitch);
    g.Check(general, GridLabel(6266), &o.m_bLightSources);
    g.Check(general, GridLabel(364), &o.m_bUse3DWndDimensions);

    wxPGProperty* vehicles = g.Category(nullptr, GridLabel(40500));
    g.Check(vehicles, GridLabel(40500), &o.m_bDrawCars);
    g.Check(vehicles, GridLabel(6257), &o.m_bVehicleNumbers);
    g.Check(vehicles, GridLabel(331), &o.m_bDrawVelVector);
    g.Check(vehicles, GridLabel(6254), &o.m_bSkidMarks);
    g.Check(vehicles, GridLabel(6253), &o.m_bDetailedWheels);
    g.Check(vehicles, GridLabel(6242), &o.m_bShadows);
    g.Check(vehicles, GridLabel(330), &o.m_bUseEnvMap);
    g.Check(vehicles, GridLabel(6265), &m_bEllipsoids);

    wxPGProperty* fog = g.Category(nullptr, GridLabel(40513));
    g.Check(fog, GridLabel(40513), &o.m_bFog);
    // The unit becomes part of the printf format: with "m" the format is "%.1lf m", and 80 appears
    // as "80.0 m".
    const std::wstring unit = AppObject() ? AppObject()->GetDistUnitText() : std::wstring(L"m");
    g.Number(fog, GridLabel(40514), &m_dFogDist, "%.1lf " + wxString(unit));

    wxPGProperty* anim = g.Category(nullptr, GridLabel(343));
    std::vector<std::wstring> ratios;
    std::vector<int> ratioValues;
    for (int n : OGLOptions::kRatios) {
        ratios.push_back(std::to_wstring(n) + L":1");
        ratioValues.push_back(n);
    }
    g.Choice(anim, GridLabel(40436), ratios, ratioValues, &m_values.ratio);
    std::vector<std::wstring> cameras{Str(6106)};
    // Value 0 stands for the first entry, i + 1 for vehicle i, and g_nCars + 1 for "Multibody".
    // With two vehicles the values are 0, 1, 2 and 3, so the last one shifts with the number of
    // vehicles.
    std::vector<int> cameraValues{0};
    for (int i = 0; i < g_nCars; ++i) {
        cameras.push_back(Str(6105) + g_Cars[i].GetBoxName());
        cameraValues.push_back(i + 1);
    }
    cameras.push_back(L"Multibody");
    cameraValues.push_back(g_nCars + 1);
    wxPGProperty* camera = g.Choice(anim, GridLabel(40887), cameras, cameraValues, &m_nCamera);
    // A rebuild creates a new property, so the id and the editor with the button have to be set on
    // it each time.
    KZVLib::SetItemID(camera, kCameraItem);
    g.Grid()->SetPropertyEditor(camera, wxPGEditor_ChoiceAndButton);
    g.Number(anim, "tmin:", &o.m_dAnimTMin, "%.3lf s");
    g.Number(anim, "tmax:", &o.m_dAnimTMax, "%.3lf s");

    wxPGProperty* status = g.Category(nullptr, GridLabel(40830));
    g.Choice(status, GridLabel(45003), {Str(25818), Str(25819), Str(25820), Str(25821), Str(656)}, {0, 1, 2, 3, 4},
             &m_nTextPos);
    g.Text(status, GridLabel(40254), &s.m_strText);
    g.Colour(status, GridLabel(40485), &m_TextColor);
    g.Integer(status, GridLabel(40831), &s.m_nTextSize);
    g.Integer(status, GridLabel(40566), &s.m_nTextBorder);
    g.Colour(status, GridLabel(355), &m_BackColor);
    wxPGProperty* shown = g.Category(status, GridLabel(40510));
    g.Check(shown, GridLabel(6309), &s.m_bDispVel);
    g.Check(shown, GridLabel(6308), &s.m_bDispDist);
    g.Check(shown, GridLabel(6310), &s.m_bDispAcc);
}

void COGLOptionsDlg::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_Text(pDX, IDC_SKY, m_values.skyPath);
}

bool COGLOptionsDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_FORMAT && code == ui::CBN_SELCHANGE) {
        // The export frame size acts at once, also when the dialog is cancelled.
        if (auto* format = ui::FindControlAs<wxChoice>(this, IDC_FORMAT))
            OGLOptions::ApplyAnimFrameSize(format->GetSelection());
        return true;
    }
    if (id == IDC_SKYBUTTON && code == ui::BN_CLICKED) {
        // Fetches a path typed into the edit field first; otherwise the UpdateData(false) below
        // would overwrite it with the older one when the file dialog is cancelled.
        UpdateData(true);
        KZVLib::CKZVFileDialog dialog(1, std::wstring(), L".", 0, kTextureFilter, this);
        if (ui::RunModal(dialog) == wxID_OK) {
            const std::wstring path = ui::ChosenPath(dialog);
            if (!path.empty()) m_values.skyPath = path;
        }
        UpdateData(false);
        return true;
    }
    if (id == IDC_DIRECTX && code == ui::BN_CLICKED) {
        // The flag records that the device dialog reported a change; it stays set even if this
        // dialog is then cancelled.
        if (m_links.device && m_links.device->Run(this)) m_bDeviceChanged = true;
        return true;
    }
    return KZVLib::CKZVDialog::OnCommand(code, id, control);
}

void COGLOptionsDlg::OnCameraButton()
{
    if (!m_links.cameraRelative || !m_links.cameraRelative->Run(this)) return;
    // The helper works on the window itself, so its camera is read back and the grid rebuilt to
    // show it. OnOK then finds both equal and does not set cameraChanged, unless the user picks
    // another camera afterwards.
    m_nCamera = m_window.cameraVehicle;
    FillGrid();
}

void COGLOptionsDlg::OnOK()
{
    if (!UpdateData(true)) return;
    // A fog distance that is no number keeps the one stored.
    const double fog = m_dFogDist / g_m2Ft;
    // Checked before the refresh mode, the window or the saved options are touched, so a refusal
    // leaves them as they were and the dialog open. The limit of 1e30 also keeps the cast to float
    // below within range.
    if (!std::isfinite(fog) || std::fabs(fog) > 1e30) {
        fw::ShowMessage(LoadAppString(kStrNotANumber), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    if (g_pRefreshParams) {
        const uint32_t mode = g_pRefreshParams->m_RefreshMode;
        // Only the one bit is changed; the other bits of the refresh mode pass through as they
        // are.
        g_pRefreshParams->SetRefreshMode(m_bEllipsoids ? mode | kEllipsoidBit : mode & ~kEllipsoidBit);
    }
    m_values.options.m_fFogDist = static_cast<float>(fog);
    m_values.status.m_nTextPos = m_nTextPos;
    m_values.status.m_TextColor = Unpack(m_TextColor);
    m_values.status.m_BackColor = Unpack(m_BackColor);
    // The window is marked only when the camera really differs, so an OK without a new choice sets
    // no flag.
    if (m_nCamera != m_window.cameraVehicle) {
        m_window.cameraVehicle = m_nCamera;
        m_window.cameraChanged = true;
    }
    // Saved once the converted members are back in the options, so the new fog distance is
    // included.
    m_values.options.Save();
    if (m_links.film) {
        auto* format = ui::FindControlAs<wxChoice>(this, IDC_FORMAT);
        // A missing control or an empty selection is passed on as -1.
        m_links.film->SetHalfHeight(OGLOptions::HalfHeightFromFilmEntry(format ? format->GetSelection() : -1));
    }
    // UpdateData has already run at the top, so the dialog is ended directly.
    EndDialog(ui::IDOK);
}

int RunOGLOptions(wxWindow* parent, View3DWindowValues& window, OGLDialogLinks links, bool* skyChanged)
{
    // Declared before the dialog, which keeps a reference to it. On any result but OK the copy is
    // dropped and skyChanged is left untouched.
    OGLDialogValues values = ValuesForOGLDialog(window);
    COGLOptionsDlg dialog(parent, window, values, links);
    const int result = ui::FromWindowId(ui::RunModal(dialog));
    if (result != ui::IDOK) return result;
    const bool changed = TakeOGLDialogValues(window, values);
    if (skyChanged) *skyChanged = changed;
    return result;
}
