/*
 * Lets the user edit a road's basic measures and side slopes, and moves road definitions and
 * terrain polygons to and from files. The constructor sets the number ranges and builds the
 * controls; after that, values travel from the road to the page's members in PreTranslateData and
 * back in PostTranslateData. Many fields also write to the road as soon as they lose focus,
 * through ControlNotify. A slope is stored in the road as an angle alone, so its percent, height
 * and width live just in the page and are recalculated whenever the angle is changed here. The
 * page does its road work only while m_pRoad is set.
 */
#include "program/windows/terrain/RoadPageGeneral.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/ContextHelp.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/project/FileIO.h"
#include "program/model/terrain/RoadDefinitionImport.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/windows/terrain/RoadPageSupport.h"
#include "program/windows/terrain/RoadSheet.h"
#include "tavlin/Event.h"
#include "tavlin/Throwable.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <tuple>

namespace {

using Tensa::kDegToRad;
// Text ids of the axis modes run on from here, so mode 2 has text 162. A new mode needs the next
// id and a higher kAxisModeCount.
constexpr uint32_t kFirstAxisModeText = 160;
constexpr int kAxisModeCount = 3;
constexpr const wchar_t* kDirectories = L"DIRECTORIES";
constexpr const wchar_t* kRoadFolderKey = L"3DROADOBJPATH";
constexpr uint32_t kFileFlags = KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_ENABLESIZING;
constexpr uint32_t kClamp = Tavlin::DDXEdit::Clamp;

// Lets a unique_ptr own a C file, so the file is closed on every way out of the scope. The pointer
// never calls this for null, so a failed fopen needs no extra care.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

wxTextCtrl* NumberEdit(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1));
}

// Plain captions keep wxID_ANY and must not go through ToWindowId. Just the unit labels get an id
// of their own, because their text is replaced later.
wxStaticText* Label(wxWindow* parent, const wxString& text, int id = wxID_ANY)
{
    return new wxStaticText(parent, id == wxID_ANY ? wxID_ANY : ui::ToWindowId(id), text);
}

// For values that are lengths: unlike PlainField it also sets the factor g_m2Ft. The cast is
// needed because the fields are partly float and partly double. Use PlainField for degrees,
// percent and bare ratios, which must not be converted.
template <class T>
void LengthField(Tavlin::DDXReal<T>& field, T minimum, T maximum, int decimals, uint32_t style = 0)
{
    field.SetRange(minimum, maximum);
    field.SetConvFactor(static_cast<T>(g_m2Ft));
    field.SetFFormat(decimals, 15);
    field.SetStyle(style);
}

template <class T>
void PlainField(Tavlin::DDXReal<T>& field, T minimum, T maximum, int decimals, uint32_t style = 0)
{
    field.SetRange(minimum, maximum);
    field.SetFFormat(decimals, 15);
    field.SetStyle(style);
}

} // namespace

CRoadPageGeneral::CRoadPageGeneral(wxWindow* parent)
    : DDXDialogBase<ui::PropertyPage>(parent, wxString(LoadAppString(kTitle))), m_strTitle(LoadAppString(kTitle))
{
    LengthField(m_totalLength, 1.0f, 1000.0f, 1);
    LengthField(m_width, 0.1f, 100.0f, 1);
    LengthField(m_resolution, 0.1f, 10.0f, 1, kClamp);
    LengthField(m_heightTolerance, 0.001, 0.1, 3, kClamp);
    PlainField(m_dsLeft, -89.0f, 89.0f, 2, kClamp);
    PlainField(m_dsRight, -89.0f, 89.0f, 2, kClamp);
    // These limits match the angle's: tan(89°) is about 57.29, or 5728.99 percent, so 5728.9 lies
    // just inside ±89 degrees. Change both ranges together.
    PlainField(m_percentLeft, -5728.9, 5728.9, 2, kClamp);
    PlainField(m_percentRight, -5728.9, 5728.9, 2, kClamp);
    PlainField(m_heightLeft, 0.0, 1000.0, 2);
    // The width starts at 0.01 and not at 0, since height divided by width has no value at zero
    // width.
    PlainField(m_ratioWidthLeft, 0.01, 1000.0, 2);
    PlainField(m_heightRight, 0.0, 1000.0, 2);
    PlainField(m_ratioWidthRight, 0.01, 1000.0, 2);
    LengthField(m_sWidthLeft, 0.01f, 100.0f, 2);
    LengthField(m_sResolutionLeft, 0.1f, 100.0f, 2);
    LengthField(m_sWidthRight, 0.01f, 100.0f, 2);
    LengthField(m_sResolutionRight, 0.1f, 100.0f, 2);
    BuildLayout();
    // The labels in the user's language before the page's size is taken.
    KZVLib::SetupWindowTexts(this);
    GetSizer()->SetSizeHints(this);
    // The controls' windows exist by now, as BuildLayout has run. A new field must be entered in
    // this list as well, or the base class never learns of it.
    for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{
             &m_totalLength,  &m_width,      &m_resolution,      &m_heightTolerance, &m_axisMode,
             &m_bsLeft,       &m_bsRight,    &m_dsLeft,          &m_dsRight,         &m_percentLeft,
             &m_percentRight, &m_heightLeft, &m_ratioWidthLeft,  &m_heightRight,     &m_ratioWidthRight,
             &m_useSProfile,  &m_sWidthLeft, &m_sResolutionLeft, &m_sWidthRight,     &m_sResolutionRight})
        AddControl(c);
    KZVLib::BindContextHelp(this);
}

CRoadPageGeneral::~CRoadPageGeneral() = default;

// Creates the child windows in nested sizers. Captions such as ID_751 are keys that the
// constructor has replaced right afterwards, and the unit labels start as "m" until OnInitDialog
// exchanges them.
void CRoadPageGeneral::BuildLayout()
{
    auto* road = new wxFlexGridSizer(3, 4, 6);
    const struct {
        const char* label;
        int edit, unit;
    } rows[] = {{"ID_751", IDC_TOTAL_LENGTH, 101},
                {"ID_752", IDC_WIDTH, 102},
                {"ID_753", IDC_RESOLUTION, 103},
                {"ID_763", IDC_HEIGHT_TOLERANCE, 104}};
    for (const auto& r : rows) {
        road->Add(Label(this, r.label), 0, wxALIGN_CENTER_VERTICAL);
        road->Add(NumberEdit(this, r.edit), 0, wxEXPAND);
        road->Add(Label(this, "m", r.unit), 0, wxALIGN_CENTER_VERTICAL);
    }
    road->Add(Label(this, "ID_755"), 0, wxALIGN_CENTER_VERTICAL);
    road->Add(new wxChoice(this, ui::ToWindowId(IDC_AXIS_MODE)), 0, wxEXPAND);
    // The axis mode has no unit, so an empty cell completes the row of three.
    road->AddSpacer(0);

    auto* slopes = new wxStaticBoxSizer(wxVERTICAL, this, "ID_756");
    // Everything within the slopes group is created as a child of the box, not of the page, as
    // wxWidgets expects for a static box sizer.
    wxWindow* box = slopes->GetStaticBox();
    auto* grid = new wxFlexGridSizer(7, 4, 6);
    const struct {
        const char* side;
        int check, angle, percent, height, width;
    } sides[] = {{"ID_112", IDC_BS_LEFT, IDC_DS_LEFT, IDC_PERCENT_LEFT, IDC_HEIGHT_LEFT, IDC_RATIO_WIDTH_LEFT},
                 {"ID_113", IDC_BS_RIGHT, IDC_DS_RIGHT, IDC_PERCENT_RIGHT, IDC_HEIGHT_RIGHT, IDC_RATIO_WIDTH_RIGHT}};
    // Heading row of the seven columns: check, angle, degree sign, percent, percent sign, height,
    // width. The spacers put the three captions over columns 2, 6 and 7, so a changed column count
    // means changing them too.
    grid->AddSpacer(0);
    grid->Add(Label(box, "ID_757"), 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(Label(box, "ID_10194"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(Label(box, "ID_10193"), 0, wxALIGN_CENTER_VERTICAL);
    for (const auto& s : sides) {
        grid->Add(new wxCheckBox(box, ui::ToWindowId(s.check), s.side), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(NumberEdit(box, s.angle), 0, wxEXPAND);
        grid->Add(Label(box, wxString::FromUTF8("\u00B0")), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(NumberEdit(box, s.percent), 0, wxEXPAND);
        grid->Add(Label(box, "%"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(NumberEdit(box, s.height), 0, wxEXPAND);
        grid->Add(NumberEdit(box, s.width), 0, wxEXPAND);
    }
    slopes->Add(grid, 0, wxALL, 4);
    slopes->Add(new wxCheckBox(box, ui::ToWindowId(IDC_USE_SPROFILE), "ID_758"), 0, wxALL, 4);
    auto* profile = new wxFlexGridSizer(6, 4, 6);
    const struct {
        const char* label;
        int edit, unit;
    } profileRows[] = {{"ID_764", IDC_SWIDTH_LEFT, 105},
                       {"ID_766", IDC_SRES_LEFT, 106},
                       {"ID_765", IDC_SWIDTH_RIGHT, 107},
                       {"ID_767", IDC_SRES_RIGHT, 108}};
    for (const auto& r : profileRows) {
        profile->Add(Label(box, r.label), 0, wxALIGN_CENTER_VERTICAL);
        profile->Add(NumberEdit(box, r.edit), 0, wxEXPAND);
        profile->Add(Label(box, "m", r.unit), 0, wxALIGN_CENTER_VERTICAL);
    }
    slopes->Add(profile, 0, wxALL, 4);

    auto* files = new wxBoxSizer(wxHORIZONTAL);
    files->Add(new wxButton(this, ui::ToWindowId(IDC_IMPORT), "ID_759"), 0, wxALL, 4);
    files->Add(new wxButton(this, ui::ToWindowId(IDC_EXPORT), "ID_760"), 0, wxALL, 4);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(road, 0, wxALL, 8);
    column->Add(slopes, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(files, 0, wxALL, 4);
    SetSizerAndFit(column);
}

// Prepares the texts, the mode list and the derived slope values first, and then lets the base
// class initialise the dialog. PreTranslateData doesn't supply percent, height and width, so they
// have to be in the members before that call.
int CRoadPageGeneral::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    for (int id = IDC_FIRST_UNIT; id <= IDC_LAST_UNIT; ++id) ReplaceWayUnitDlgItem(texts, id);
    if (auto* modes = ui::FindControlAs<wxChoice>(this, IDC_AXIS_MODE)) {
        modes->Clear();
        // The position in the list is the mode itself: PostTranslateData takes index 0, 1 or 2
        // straight as the axis mode.
        for (int i = 0; i < kAxisModeCount; ++i) modes->Append(LoadAppString(kFirstAxisModeText + i));
    }
    if (m_pRoad) {
        const struct {
            float angle;
            Tavlin::DDXDouble *percent, *height, *width;
        } sides[] = {{m_pRoad->m_fDSLeft, &m_percentLeft, &m_heightLeft, &m_ratioWidthLeft},
                     {m_pRoad->m_fDSRight, &m_percentRight, &m_heightRight, &m_ratioWidthRight}};
        for (const auto& s : sides) {
            // The width begins at 100, which makes the height the same number as the percent. For
            // 30 degrees, tan is 0.577, so the fields get 57.7 percent, width 100 and height 57.7.
            s.percent->m_value = std::tan(s.angle * kDegToRad) * 100.0;
            s.width->m_value = 100.0;
            s.height->m_value = s.percent->m_value * s.width->m_value / 100.0;
        }
    }
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    // Unit texts and list entries may have changed the space their controls need, so the sizers
    // run once more.
    Layout();
    return result;
}

void CRoadPageGeneral::OnSetActive()
{
    // Another page may have changed the road since the page was last shown.
    if (IsInitialized()) UpdateData(false);
}

// Only clears the changed mark. The road gets its values from ControlNotify and PostTranslateData,
// not from here.
bool CRoadPageGeneral::OnApply()
{
    SetModified(false);
    return true;
}

// Copies the road into the members. EnableFields comes last because it reads the check values
// loaded just before. Percent, height and width are left as they are, since the road holds no such
// values.
void CRoadPageGeneral::PreTranslateData(ui::DataExchange*)
{
    if (!m_pRoad) return;
    const CRoadParams& r = *m_pRoad;
    m_totalLength.m_value = r.m_fTotalLength;
    m_width.m_value = r.m_fWidth;
    m_resolution.m_value = r.m_fResolution;
    m_heightTolerance.m_value = r.GetHeightTolerance();
    m_axisMode.m_value = r.m_nAxisMode;
    m_bsLeft.m_value = r.m_bBSLeft;
    m_bsRight.m_value = r.m_bBSRight;
    m_dsLeft.m_value = r.m_fDSLeft;
    m_dsRight.m_value = r.m_fDSRight;
    m_useSProfile.m_value = r.m_bUseSProfile;
    m_sWidthLeft.m_value = r.m_fSWidthLeft;
    m_sWidthRight.m_value = r.m_fSWidthRight;
    m_sResolutionLeft.m_value = r.m_fDiaResolutionSLeft;
    m_sResolutionRight.m_value = r.m_fDiaResolutionSRight;
    EnableFields();
}

void CRoadPageGeneral::PostTranslateData(ui::DataExchange*)
{
    if (!m_pRoad) return;
    CRoadParams& r = *m_pRoad;
    r.SetTotalLength(m_totalLength.m_value);
    r.SetResolution(m_resolution.m_value);
    r.SetHeightTolerance(m_heightTolerance.m_value);
    r.SetWidth(m_width.m_value);
    r.m_bUseSProfile = m_useSProfile.m_value;
    // Anything but 0 or 1 becomes 2, so a value outside the list, such as -1 for no selection,
    // still gives the road a valid mode.
    r.SetAxisMode(m_axisMode.m_value == 0 ? 0 : m_axisMode.m_value == 1 ? 1 : 2);
    r.m_bBSLeft = m_bsLeft.m_value;
    r.m_bBSRight = m_bsRight.m_value;
    r.SetDSLeft(m_dsLeft.m_value);
    r.SetDSRight(m_dsRight.m_value);
    r.SetSWidthLeft(m_sWidthLeft.m_value);
    r.SetSWidthRight(m_sWidthRight.m_value);
    r.SetDiaResolutionSLeft(m_sResolutionLeft.m_value);
    r.SetDiaResolutionSRight(m_sResolutionRight.m_value);
}

// Works from the members and not from the road, so a click shows its effect before the road takes
// it. A side's slope fields and its profile fields are never enabled together: with the left side
// and the profile both checked, just the left profile fields are open, and with the left side
// unchecked neither group is.
void CRoadPageGeneral::EnableFields()
{
    const bool profile = m_useSProfile.m_value != 0;
    const bool left = m_bsLeft.m_value != 0;
    const bool right = m_bsRight.m_value != 0;
    for (int id : {IDC_DS_LEFT, IDC_PERCENT_LEFT, IDC_HEIGHT_LEFT, IDC_RATIO_WIDTH_LEFT})
        EnableDlgItem(id, left && !profile);
    for (int id : {IDC_DS_RIGHT, IDC_PERCENT_RIGHT, IDC_HEIGHT_RIGHT, IDC_RATIO_WIDTH_RIGHT})
        EnableDlgItem(id, right && !profile);
    for (int id : {IDC_SWIDTH_LEFT, IDC_SRES_LEFT}) EnableDlgItem(id, left && profile);
    for (int id : {IDC_SWIDTH_RIGHT, IDC_SRES_RIGHT}) EnableDlgItem(id, right && profile);
}

// Recalculates one side after one of its four fields was edited, with that field as the leading
// value. Needs a road: ControlNotify has checked this. An id that is neither the angle's nor the
// percent's counts as an edit of height or width, which act together as a ratio.
void CRoadPageGeneral::UpdateSlope(bool left, int changedId)
{
    Tavlin::DDXFloat& angle = left ? m_dsLeft : m_dsRight;
    Tavlin::DDXDouble& percent = left ? m_percentLeft : m_percentRight;
    Tavlin::DDXDouble& height = left ? m_heightLeft : m_heightRight;
    Tavlin::DDXDouble& width = left ? m_ratioWidthLeft : m_ratioWidthRight;
    SlopeTriple slope{angle.m_value, percent.m_value, height.m_value, width.m_value};
    if (changedId == angle.GetCtrlId())
        SlopeFromAngle(slope);
    else if (changedId == percent.GetCtrlId())
        SlopeFromPercent(slope);
    else
        SlopeFromRatio(slope);
    // All four values are taken back, since the edit of one can move the others. The angle is
    // narrowed to float, the type the road's setter is given.
    angle.m_value = static_cast<float>(slope.angle);
    percent.m_value = slope.percent;
    height.m_value = slope.height;
    width.m_value = slope.width;
    if (left)
        m_pRoad->SetDSLeft(angle.m_value);
    else
        m_pRoad->SetDSRight(angle.m_value);
    // Only this side's fields: the others may hold choices the road takes later.
    for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{&angle, &percent, &height, &width})
        c->UpdateData(false);
}

// Takes finished edits over into the road; notifications during adjusting are ignored. Resolution,
// height tolerance, axis mode and the profile check are not written here but wait for
// PostTranslateData. Each notification that passes the first test marks the page as changed, even
// when no case handles it.
void CRoadPageGeneral::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    if (adjusting || !m_pRoad) return;
    CRoadParams& r = *m_pRoad;
    const int id = event.GetId();
    if (event.GetType() == ui::EN_KILLFOCUS) {
        switch (id) {
        case IDC_TOTAL_LENGTH: r.SetTotalLength(m_totalLength.m_value); break;
        case IDC_WIDTH: r.SetWidth(m_width.m_value); break;
        case IDC_SWIDTH_LEFT: r.SetSWidthLeft(m_sWidthLeft.m_value); break;
        case IDC_SWIDTH_RIGHT: r.SetSWidthRight(m_sWidthRight.m_value); break;
        case IDC_SRES_LEFT: r.SetDiaResolutionSLeft(m_sResolutionLeft.m_value); break;
        case IDC_SRES_RIGHT: r.SetDiaResolutionSRight(m_sResolutionRight.m_value); break;
        case IDC_DS_LEFT:
        case IDC_PERCENT_LEFT:
        case IDC_HEIGHT_LEFT:
        case IDC_RATIO_WIDTH_LEFT: UpdateSlope(true, id); break;
        case IDC_DS_RIGHT:
        case IDC_PERCENT_RIGHT:
        case IDC_HEIGHT_RIGHT:
        case IDC_RATIO_WIDTH_RIGHT: UpdateSlope(false, id); break;
        default: break;
        }
    } else if (event.GetType() == ui::BN_CLICKED) {
        switch (id) {
        case IDC_BS_LEFT:
            r.m_bBSLeft = m_bsLeft.m_value;
            EnableFields();
            break;
        case IDC_BS_RIGHT:
            r.m_bBSRight = m_bsRight.m_value;
            EnableFields();
            break;
        // The road keeps its old setting for now. A full UpdateData(false) at this point would
        // reload that setting and undo the click.
        case IDC_USE_SPROFILE: EnableFields(); break;
        default: break;
        }
    }
    SetModified(true);
}

bool CRoadPageGeneral::OnCommand(int code, int id, wxWindow* control)
{
    // The base class goes first, and its true means the command is done. Import and export run on
    // a plain button click while the page isn't locked.
    if (DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control)) return true;
    if (code != ui::BN_CLICKED || IsLocked()) return false;
    if (id == IDC_IMPORT) {
        OnImport();
        return true;
    }
    if (id == IDC_EXPORT) {
        OnExport();
        return true;
    }
    return false;
}

void CRoadPageGeneral::OnImport()
{
    const std::wstring folder = fw::AppProfile().GetString(kDirectories, kRoadFolderKey, L"");
    KZVLib::CKZVFileDialog dialog(1, L"txt", folder, kFileFlags, kFilter, this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = ui::ChosenPath(dialog);
    if (!path.empty()) ImportFile(path);
}

// The extension decides what is read, in upper case so that .txt and .TXT are alike. A text file
// changes this road and leaves the sheet open, while DXF and IDF add polygons to the terrain and
// end the sheet. Any other extension just marks the page as changed.
void CRoadPageGeneral::ImportFile(const std::wstring& path)
{
    if (!m_pRoad) return;
    const std::wstring ext = UpperExtension(path);
    if (ext == L".TXT") {
        fw::AppProfile().WriteString(kDirectories, kRoadFolderKey, DxfGetDrivePath(path));
        if (ImportDefinitionPath(*m_pRoad, path)) {
            // The ratios follow the angles the file gave.
            for (auto [angle, percent, height, width] :
                 {std::tuple{m_pRoad->m_fDSLeft, &m_percentLeft, &m_heightLeft, &m_ratioWidthLeft},
                  std::tuple{m_pRoad->m_fDSRight, &m_percentRight, &m_heightRight, &m_ratioWidthRight}}) {
                // Only the width now in the field is kept; percent and height start at 0 and are
                // worked out from the imported angle. This must precede UpdateData below, which
                // fetches the other values from the road but not these.
                SlopeTriple slope{angle, 0.0, 0.0, width->m_value};
                SlopeFromAngle(slope);
                percent->m_value = slope.percent;
                height->m_value = slope.height;
            }
            UpdateData(false);
        }
    } else if (ext == L".DXF" || ext == L".IDF") {
        SlopePolygonList& terrain = g_SlopePolygons;
        // Taken before reading, the count is the index of the first new entity: with 12 present,
        // the import starts at 12. The conversion after the read gets this index and so can tell
        // new entities from old ones.
        const size_t first = static_cast<size_t>(terrain.GetNumEntities());
        try {
            if (ext == L".DXF")
                ReadDXF(path, &terrain, 0);
            else
                ReadIDF(path, &terrain, true);
        } catch (const Tavlin::Exception& e) {
            // The reader added nothing; the sheet stays open.
            fw::ShowMessage(path + L"\n" + e.GetFullMessage(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
            SetModified(true);
            return;
        } catch (const std::exception& e) {
            fw::ShowMessage(path + L"\n" + fw::FromUtf8(e.what()), fw::MB_OK | fw::MB_ICONEXCLAMATION);
            SetModified(true);
            return;
        }
        terrain.ImportSolidsAndClosedLines(first);
        EndSheet();
        // Returns here to skip the changed mark below, as the sheet is already ending.
        return;
    }
    SetModified(true);
}

void CRoadPageGeneral::OnExport()
{
    // Brings typed values into the road before anything is written, including those that otherwise
    // wait, such as the resolution. If the transfer fails, no file dialog appears.
    if (!UpdateData(true)) return;
    const std::wstring folder = fw::AppProfile().GetString(kDirectories, kRoadFolderKey, L"");
    KZVLib::CKZVFileDialog dialog(0, L".txt", folder, kFileFlags, kFilter, this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = ui::ChosenPath(dialog);
    if (!path.empty()) ExportFile(path);
}

// The folder is remembered before the extension is looked at. A text file receives this road's
// definition and the sheet stays open; DXF and IDF receive the terrain's polygons instead and end
// the sheet. Other extensions write nothing.
void CRoadPageGeneral::ExportFile(const std::wstring& path)
{
    if (!m_pRoad) return;
    fw::AppProfile().WriteString(kDirectories, kRoadFolderKey, DxfGetDrivePath(path));
    const std::wstring ext = UpperExtension(path);
    if (ext == L".TXT") {
        std::unique_ptr<FILE, FileCloser> file(std::fopen(fw::ToUtf8(path).c_str(), "w"));
        if (file) m_pRoad->WriteDefinitionFile(file.get());
    } else if (ext == L".DXF") {
        WriteDXFNew(path, &g_SlopePolygons, 0);
        EndSheet();
    } else if (ext == L".IDF") {
        if (g_pMainFrame) WriteIDF(path, &g_SlopePolygons);
        EndSheet();
    }
}

// Ends the sheet with the cancel result, so its caller doesn't see an OK. Does nothing for a page
// without a sheet.
void CRoadPageGeneral::EndSheet()
{
    if (m_pSheet) m_pSheet->EndDialog(ui::IDCANCEL);
}
