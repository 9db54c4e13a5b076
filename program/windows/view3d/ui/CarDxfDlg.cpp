/*
 * Edits the drawings, pictures and 3D models of the vehicles on working copies. OnInitDialog
 * copies each vehicle's set into m_records, the controls and menu commands work on the record of
 * m_nCar and the drawing m_nDxf, and OnOK assigns the copies back; the other ways of closing drop
 * them. While m_bEditing is set, the plan view holds a pointer to a working drawing, so it must
 * let go before that drawing can move or vanish. The vehicle list's callbacks keep the records,
 * the combo and m_nCar on the same numbering.
 */
#include "program/windows/view3d/ui/CarDxfDlg.h"

#include "kzvlib/KZVHelpers.h"
#include "kzvlib/WindowTexts.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/AppWindowStart.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/RasterImages.h"
#include "program/windows/frame/ui/ModelFileDlg.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/FileDialogRules.h"
#include "program/windows/planview/ui/BmpFileDlg.h"
#include "program/windows/planview/ui/DxfFileDlg.h"
#include "program/project/FileIO.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/DxfTimeData.h"
#include "program/model/vehicle/SideViewBmp.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/windows/view3d/DxfDeformation.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>

// Set by the constructor and cleared by the destructor, so ToggleCarDxfDlg can tell from it
// whether the dialog is open.
CCarDxfDlg* g_pCarDxfDlg = nullptr;

namespace {

constexpr int kZoomExtents = 6901;
constexpr int kDefaultTool = 12;
constexpr uint32_t kRasterImages = 0x20;
constexpr double kTimeLimit = 1000000.0; // [s]
constexpr int kSegments = 20;
constexpr uint32_t kStrNormals = 134, kStrColourImport = 137, kStrModelFilter = 1195;
constexpr uint32_t kStrPictureTitle = 5117, kStrPictureFilter = 5160;

// The menu's entries in their order; 0 separates.
constexpr int kMenu[] = {ID_CARDXF_LOAD_BMP,
                         ID_CARDXF_CLEAR_BMP,
                         0,
                         ID_CARDXF_LOAD_SIDEBMP,
                         ID_CARDXF_CLEAR_SIDEBMP,
                         0,
                         ID_CARDXF_LOAD_OUTLINE,
                         ID_CARDXF_CLEAR_OUTLINE,
                         ID_CARDXF_OUTLINE_OTHER,
                         0,
                         ID_CARDXF_LOAD_MODEL,
                         ID_CARDXF_CLEAR_MODEL,
                         ID_CARDXF_SAVE_MODEL,
                         ID_CARDXF_MODEL_SIZE,
                         0,
                         ID_CARDXF_IMPORT,
                         ID_CARDXF_EXPORT,
                         0,
                         ID_CARDXF_CONTACT,
                         ID_CARDXF_DEFORM};

// The menu entries' texts are the strings of their placeholders.
std::wstring MenuText(int id)
{
    return LoadAppString(uint32_t(40000 + id));
}

// The vehicle's rectangle of four polylines, each of 20 equal segments at height 0.
void DrawCarRectangle(Zeichna::CDxfDraw& drawing, const CCar& car)
{
    // The front edge lies the overhang ahead of the first wheel position. Wheel 1.2, overhang 0.8,
    // length 4.4 and width 1.8 give a front of 2.0, a rear of -2.4 and sides at 0.9 and -0.9.
    const double front = car.m_dWheelX[0] + car.m_dFrontOverhang;
    const double rear = front - car.m_dLength;
    const double w = car.m_dWidth / 2;
    const double sides[4][4] = {{front, w, rear, w}, {front, -w, rear, -w}, {front, w, front, -w}, {rear, w, rear, -w}};
    for (const auto& s : sides) {
        Tensa::Vector3f points[kSegments + 1];
        // 20 segments need 21 points, so k runs up to and including kSegments and f reaches both 0
        // and 1. Neighbouring sides thus meet at the corners.
        for (int k = 0; k <= kSegments; ++k) {
            const double f = double(k) / kSegments;
            points[k] = Tensa::Vector3f(float(s[0] + f * (s[2] - s[0])), float(s[1] + f * (s[3] - s[1])), 0.0f);
        }
        drawing.AddEntityImpl(new Zeichna::CDxfLine(points, kSegments + 1, false), false);
    }
}

bool ChooseFile(wxWindow* owner, FileDialogSetup setup, std::wstring& path)
{
    // An accepted dialog that yields no path counts as cancelled, so callers need not test for an
    // empty one.
    return ShowFileDialog(owner, setup, path) && !path.empty();
}

FileDialogSetup DrawingDialog(bool open, const std::wstring& fileName = L".dxf")
{
    FileDialogSetup setup;
    setup.open = open;
    setup.defaultExtension = L"dxf";
    setup.fileName = fileName;
    setup.dialogTemplate = CDxfFileDlg::IDD;
    if (!open) setup.flags |= 0x2; // prompt before overwriting
    return setup;
}

std::wstring FolderSetting(const wchar_t* key)
{
    return KZVFixPath(fw::AppProfile().GetString(L"DIRECTORIES", key, L""));
}

void RasterImagesOn()
{
    // Adds the bit and leaves the other refresh options as they are.
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | kRasterImages);
}

// The size the model shows at: the box the user gave, else the box's length
// with the model's own width and height scaled as its length is.
Tensa::Vector3f FittedModelSize(const C3DCarModel& model, const CCar& car)
{
    const float box[3] = {car.m_ModelBoxMax[0] - car.m_ModelBoxMin[0], car.m_ModelBoxMax[1] - car.m_ModelBoxMin[1],
                          car.m_ModelBoxMax[2] - car.m_ModelBoxMin[2]};
    if (car.m_bUserModelBox) return Tensa::Vector3f(box[0], box[1], box[2]);
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // The first vertex sets both bounds; starting from zero would stretch the box of a model that
    // does not contain the origin.
    bool first = true;
    for (const ModelVertex& v : model.m_BodyVertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = first ? p[k] : std::min(lo[k], p[k]);
            hi[k] = first ? p[k] : std::max(hi[k], p[k]);
        }
        first = false;
    }
    // A model 2 long, 1 wide and 0.7 high in a box 4 long gets the scale 2 and the size 4 x 2 x
    // 1.4. The floor of 0.001 prevents a division by zero for a model without vertices or without
    // length.
    const float scale = box[0] / std::max(hi[0] - lo[0], 0.001f);
    return Tensa::Vector3f(box[0], (hi[1] - lo[1]) * scale, (hi[2] - lo[2]) * scale);
}

class CarDxfToolWindow final : public WxToolWindow {
public:
    explicit CarDxfToolWindow(CCarDxfDlg& dlg) : WxToolWindow(ToolSlot::CarShapeDlg, dlg) {}
};

} // namespace

// Creates one empty record per vehicle and joins the vehicle list's listeners, so changes to the
// list arrive through the callbacks from here on. The records get their contents in OnInitDialog.
CCarDxfDlg::CCarDxfDlg(wxWindow* parent) : DDXDialogBase(IDD_CARDXF, parent)
{
    g_pCarDxfDlg = this;
    // A negative count would turn into a huge size_t, hence the lower limit.
    m_records.resize(size_t(std::max(ListedCarCount(), 0)));
    if (g_pCarList) g_pCarList->AddListener(this);
    // Without a vehicle list object the first listed vehicle is taken; -1 means none, and
    // CurrentRecord and Car then return null.
    m_nCar = g_pCarList ? g_pCarList->GetCurrentIndex() : (ListedCarCount() > 0 ? 0 : -1);
    SetTitle(L"ID_540");

    m_time.SetFormat(6, 3, 8);
    m_time.SetRange(-kTimeLimit, kTimeLimit);
    for (Tavlin::DDXControl* c :
         std::initializer_list<Tavlin::DDXControl*>{&m_name, &m_time, &m_edit, &m_switch, &m_rotate, &m_use3D})
        AddControl(c);

    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* carRow = new wxBoxSizer(wxHORIZONTAL);
    carRow->Add(new wxStaticText(this, wxID_ANY, L"ID_331"), 0, flags, 4);
    m_pCars = new CFzCombo(this, IDC_CARDXF_CARS);
    carRow->Add(m_pCars, 1, flags, 4);
    main->Add(carRow, 0, wxEXPAND);
    using Item = std::pair<int, const wchar_t*>;
    for (const auto& [id, text] :
         {Item{IDC_CARDXF_ROTATE, L"ID_548"}, Item{IDC_CARDXF_SWITCH, L"ID_542"}, Item{IDC_CARDXF_USE3D, L"ID_549"}})
        main->Add(new wxCheckBox(this, ui::ToWindowId(id), text), 0, wxALL, 4);
    auto* fields = new wxFlexGridSizer(3, 2, 2);
    fields->Add(new wxStaticText(this, wxID_ANY, L"ID_541"), 0, flags, 2);
    fields->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_CARDXF_NAME), wxString(), wxDefaultPosition, wxSize(160, -1)),
                0, flags, 2);
    fields->AddSpacer(1);
    fields->Add(new wxStaticText(this, wxID_ANY, L"ID_543"), 0, flags, 2);
    fields->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_CARDXF_TIME), wxString(), wxDefaultPosition, wxSize(80, -1)), 0,
                flags, 2);
    fields->Add(new wxStaticText(this, wxID_ANY, L"s"), 0, flags, 2);
    main->Add(fields, 0, wxALL, 2);
    m_pList = new wxListBox(this, ui::ToWindowId(IDC_CARDXF_LIST), wxDefaultPosition, wxSize(260, 120));
    main->Add(m_pList, 1, wxEXPAND | wxALL, 4);
    main->Add(new wxCheckBox(this, ui::ToWindowId(IDC_CARDXF_EDIT), L"ID_544"), 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, text] :
         {Item{IDC_CARDXF_FILE, L"ID_546"}, Item{IDC_CARDXF_NEW, L"ID_547"}, Item{IDC_CARDXF_COPY, L"ID_545"},
          Item{IDC_CARDXF_DELETE, L"ID_532"}, Item{ui::IDOK, L"ID_6"}})
        buttons->Add(new wxButton(this, ui::ToWindowId(id), text), 0, wxALL, 2);
    main->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 2);
    main->Add(new wxStaticText(this, ui::ToWindowId(IDC_CARDXF_PROGRESS), L"Progress:"), 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(main);
    Bind(wxEVT_CLOSE_WINDOW, &CCarDxfDlg::OnClose, this);
    Bind(wxEVT_MENU, &CCarDxfDlg::OnMenu, this);
    m_toolWindow = std::make_unique<CarDxfToolWindow>(*this);
    // Reports the drawings of the working copy, which may differ from the vehicle's own until OK.
    // The function goes through the global pointer and captures nothing, so it gives 0 when no
    // dialog exists.
    SetCarDrawingCountSource([](int vehicle) {
        const CDxfTime* copy = g_pCarDxfDlg ? g_pCarDxfDlg->WorkingCopy(vehicle) : nullptr;
        return copy ? copy->DrawingCount() : 0;
    });
}

// Undoes the constructor's registrations, so that neither the count source nor the vehicle list
// calls into a dialog that is gone.
CCarDxfDlg::~CCarDxfDlg()
{
    SetCarDrawingCountSource(nullptr);
    m_toolWindow.reset();
    if (g_pCarList) g_pCarList->RemoveListener(this);
    // The comparison keeps the pointer of another dialog intact if one has been created since.
    if (g_pCarDxfDlg == this) g_pCarDxfDlg = nullptr;
}

int CCarDxfDlg::OnInitDialog()
{
    SetDialogIcon(this);
    if (wxWindow* progress = GetDlgItem(IDC_CARDXF_PROGRESS)) progress->SetLabel(wxString());
    m_rotate.m_value = fw::AppProfile().GetInt(L"SIDEVIEW", L"ROTATEDXF", 0);
    // Destroy restores this state whether or not a drawing was ever edited, so it needs a valid
    // value from the start.
    m_saved = PlanViewState::Current();
    for (int i = 0; i < int(m_records.size()) && i < ListedCarCount(); ++i) {
        const CCar* car = ListedCar(i);
        // The copy can share its data with the vehicle; OwnDrawing separates them before a drawing
        // is changed.
        m_records[size_t(i)].dxf = car->m_DxfTime;
        m_records[size_t(i)].meshFrom3DModel = car->m_bMeshFrom3DModel;
    }
    // The lists read the records, so they are filled after the loop above.
    FillCarCombo();
    FillList();
    EnableControls();
    const int result = DDXDialogBase::OnInitDialog();
    ui::KeepPlacement(this, "CCarDxfDlg");
    return result;
}

const CDxfTime* CCarDxfDlg::WorkingCopy(int index) const
{
    return index >= 0 && index < int(m_records.size()) ? &m_records[size_t(index)].dxf : nullptr;
}

// The pointer holds until CarAdded or CarRemoved changes the vector; do not keep it across calls
// that can lead there.
CCarDxfDlg::Record* CCarDxfDlg::CurrentRecord()
{
    return m_nCar >= 0 && m_nCar < int(m_records.size()) ? &m_records[size_t(m_nCar)] : nullptr;
}

CCar* CCarDxfDlg::Car() const
{
    return m_nCar >= 0 && m_nCar < ListedCarCount() ? ListedCar(m_nCar) : nullptr;
}

// Gives a drawing that may be changed. If the record's data is still shared, the record gets its
// own first, because otherwise the change would reach the vehicle before OK. Drawing pointers
// taken earlier must be fetched again afterwards.
Zeichna::CDxfDraw* CCarDxfDlg::OwnDrawing(int i)
{
    Record* record = CurrentRecord();
    if (!record || i < 0) return nullptr;
    const CDxfTime::Data* data = record->dxf.GetData();
    if (data && data->GetRefCount() > 1) {
        // The edited drawing may change its address: the plan view lets go of it first.
        if (m_bEditing) {
            if (CColvexApp* app = AppIfAny()) app->SetEditDxf(nullptr, -1);
        }
        // The copy keeps the selection that the command works on.
        std::vector<size_t> selected;
        size_t k = 0;
        if (const Zeichna::CDxfDraw* shared = record->dxf.FindDrawing(i))
            for (const auto& e : shared->GetEntities()) {
                // Positions are noted and not pointers, since the copy has entities of its own.
                // They are collected in rising order, which binary_search needs: selecting the
                // second and fifth entity notes 1 and 4.
                if (e->IsSelected()) selected.push_back(k);
                ++k;
            }
        record->dxf.Detach(record->dxf);
        Zeichna::CDxfDraw* own = record->dxf.GetDrawing(i);
        k = 0;
        // The match by position rests on the copy keeping the entities in their order.
        for (const auto& e : own->GetEntities()) {
            if (std::binary_search(selected.begin(), selected.end(), k)) own->Select(e.get(), 0);
            ++k;
        }
        return own;
    }
    return record->dxf.GetDrawing(i);
}

void CCarDxfDlg::FillCarCombo()
{
    m_pCars->FillCarList(m_nCar);
    if (m_nCar >= 0 && m_nCar < int(m_pCars->GetCount())) m_pCars->SetSelection(m_nCar);
}

// Rebuilds the list from the working copy and also brings m_nDxf into range, so code that adds,
// removes or switches relies on it before using the selection.
void CCarDxfDlg::FillList()
{
    m_pList->Clear();
    const Record* record = CurrentRecord();
    const int count = record ? record->dxf.DrawingCount() : 0;
    for (int i = 0; i < count; ++i) {
        char line[64];
        const std::string name = fw::ToUtf8(record->dxf.GetDrawingName(i));
        std::snprintf(line, sizeof line, "%-20.20s \t %.3lf s", name.c_str(), record->dxf.GetDrawingTime(i));
        m_pList->Append(wxString::FromUTF8(line));
    }
    // A selection of -1 moves to the first drawing, which is why switching vehicles simply sets
    // -1. An index past the end becomes -1, as does one in an empty list.
    if (m_nDxf < 0 && count > 0) m_nDxf = 0;
    if (m_nDxf >= count) m_nDxf = -1;
    if (m_nDxf >= 0) m_pList->SetSelection(m_nDxf);
}

// Depends on m_nDxf being in range, so FillList has to run before it.
void CCarDxfDlg::EnableControls()
{
    const bool on = m_nDxf >= 0;
    for (int id : {IDC_CARDXF_NAME, IDC_CARDXF_TIME, IDC_CARDXF_LIST, IDC_CARDXF_DELETE, IDC_CARDXF_COPY})
        DDXControlList::EnableDlgItem(id, on);
    if (!on) {
        // ChangeValue sends no text event, so blanking the fields does not come back as an edit.
        for (int id : {IDC_CARDXF_NAME, IDC_CARDXF_TIME})
            if (auto* edit = ui::FindControlAs<wxTextCtrl>(this, id)) edit->ChangeValue(wxString());
        // Editing cannot go on without a drawing. The value and the box are cleared by hand first,
        // because ToggleEditing goes by m_edit.
        if (m_bEditEnabled && m_bEditing) {
            m_edit.m_value = 0;
            if (auto* check = ui::FindControlAs<wxCheckBox>(this, IDC_CARDXF_EDIT)) check->SetValue(false);
            ToggleEditing();
        }
    }
    DDXControlList::EnableDlgItem(IDC_CARDXF_EDIT, on);
    m_bEditEnabled = on;
    m_name.SetStyle(0);
    // Clamping is on while there is a drawing; without one the field stays blank.
    m_time.SetStyle(on ? uint32_t(Tavlin::DDXEdit::Clamp) : 0u);
}

// Loads the record into the control objects. It does not look at the direction of the exchange;
// PostTranslateData does, and writes back on saving alone.
void CCarDxfDlg::PreTranslateData(ui::DataExchange*)
{
    const Record* record = CurrentRecord();
    if (!record) return;
    m_use3D.m_value = record->meshFrom3DModel;
    m_switch.m_value = record->dxf.GetDrawMode();
    if (m_nDxf < 0 || m_nDxf >= record->dxf.DrawingCount()) return;
    m_name.m_value = record->dxf.GetDrawingName(m_nDxf);
    m_time.m_value = record->dxf.GetDrawingTime(m_nDxf);
    // A drawing may not be set earlier than the one before it: after one at 1.5 s the field
    // accepts 1.5 s and later. The first drawing has just the general limit.
    m_time.SetRange(m_nDxf > 0 ? record->dxf.GetDrawingTime(m_nDxf - 1) : -kTimeLimit, kTimeLimit);
}

void CCarDxfDlg::PostTranslateData(ui::DataExchange* pDX)
{
    Record* record = CurrentRecord();
    if (!pDX->m_bSaveAndValidate || !record) return;
    record->meshFrom3DModel = m_use3D.m_value;
    record->dxf.SetDrawMode(m_switch.m_value);
    // The name and time go to the drawing m_nDxf points at now, so a save has to happen before the
    // selection changes, or the old fields would land in another drawing.
    if (m_nDxf < 0 || m_nDxf >= record->dxf.DrawingCount()) return;
    record->dxf.SetDrawingName(m_nDxf, m_name.m_value);
    record->dxf.SetDrawingTime(m_nDxf, m_time.m_value);
}

void CCarDxfDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    const int id = event.GetId();
    if (id == IDC_CARDXF_EDIT) {
        // Reads this one box and not the whole dialog, so switching the editing on does not depend
        // on the other fields.
        m_edit.UpdateData(true);
        ToggleEditing();
        return;
    }
    // Single keystrokes are passed over, so a half-typed name or time is not stored.
    if (adjusting || event.GetType() == ui::EN_CHANGE || m_nCar < 0) return;
    if (id == IDC_CARDXF_NAME || id == IDC_CARDXF_TIME || id == IDC_CARDXF_SWITCH || id == IDC_CARDXF_USE3D) {
        if (!UpdateData(true)) return;
        // The list lines show name and time, so they are rebuilt after the save, and the fields
        // are then filled again with what was really stored.
        FillList();
        UpdateData(false);
    }
}

// Brings the plan view in line with m_nDxf and the edit box: it gets the chosen drawing, or none.
// Callers use it whenever the selection or the drawing's address may have changed.
void CCarDxfDlg::UpdateEditTarget()
{
    CColvexApp* app = AppIfAny();
    if (m_nDxf >= 0 && m_edit.m_value) {
        // The plan view changes the drawing in place, so it must get one that is not shared with
        // the vehicle.
        Zeichna::CDxfDraw* drawing = OwnDrawing(m_nDxf);
        ResetPickStates();
        if (app) app->SetEditDxf(drawing, m_nCar);
        m_bEditing = true;
        // Runs on each call, so choosing another drawing while editing also fits the view to it.
        ui::CommandRouter::Instance().Route(kZoomExtents);
        return;
    }
    if (app) app->SetEditDxf(nullptr, -1);
    g_DrawHandler.SetCurrDrawAction(kDefaultTool);
    m_bEditing = false;
}

void CCarDxfDlg::RestorePlanView()
{
    m_saved.Restore();
    if (CColvexView* view = ThePlanView()) view->Invalidate();
}

void CCarDxfDlg::ToggleEditing()
{
    const bool on = m_edit.m_value != 0;
    // Without this test a repeated call would save the zoomed view over the one to go back to.
    if (on == m_bEditing) return;
    if (on) {
        // Saved before UpdateEditTarget zooms. On the way back the order is reversed: the drawing
        // is released first, then the view is restored.
        m_saved = PlanViewState::Current();
        UpdateEditTarget();
        return;
    }
    UpdateEditTarget();
    RestorePlanView();
}

// The order matters: FillList corrects m_nDxf, EnableControls and UpdateData show it, and
// UpdateEditTarget hands the resulting drawing to the plan view.
void CCarDxfDlg::Refresh()
{
    FillList();
    EnableControls();
    UpdateData(false);
    UpdateEditTarget();
}

bool CCarDxfDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_CARDXF_CARS && code == ui::CBN_SELCHANGE) {
        // With no selection this is -1, which leaves no current record and so empties the list.
        m_nCar = m_pCars->GetSelection();
        m_nDxf = -1;
        Refresh();
        return true;
    }
    if (id == IDC_CARDXF_LIST && code == ui::LBN_SELCHANGE) {
        // The list's contents have not changed, so the fields and the plan view are enough and a
        // full Refresh is not needed.
        m_nDxf = m_pList->GetSelection();
        UpdateData(false);
        UpdateEditTarget();
        return true;
    }
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_CARDXF_FILE: ShowMenu(); return true;
        case IDC_CARDXF_NEW: OnNew(); return true;
        case IDC_CARDXF_COPY: OnCopy(); return true;
        case IDC_CARDXF_DELETE: OnDelete(); return true;
        case ui::IDOK: OnOK(); return true;
        default: break;
        }
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

void CCarDxfDlg::OnNew()
{
    CCar* car = Car();
    Record* record = CurrentRecord();
    if (!car || !record) return;
    Zeichna::CDxfDraw& drawing = *record->dxf.AddDrawing();
    // The new drawing is the last of the set.
    const int i = record->dxf.DrawingCount() - 1;
    drawing.m_nState = 2;
    const wxWindow* button = GetDlgItem(IDC_CARDXF_NEW);
    wchar_t name[300];
    // The name is the button's text with a number counted from 1, so the third drawing ends in #3.
    std::swprintf(name, 300, L"%ls #%d", button ? button->GetLabel().ToStdWstring().c_str() : L"", i + 1);
    record->dxf.SetDrawingName(i, name);
    DrawCarRectangle(drawing, *car);
    SetCarDrawingColors(drawing, car->m_Colors[0], 1);
    m_nDxf = i;
    Refresh();
}

void CCarDxfDlg::OnCopy()
{
    Record* record = CurrentRecord();
    if (!record || m_nDxf < 0 || m_nDxf >= record->dxf.DrawingCount()) return;
    Zeichna::CDxfDraw& copy = *record->dxf.AddDrawing();
    // Adding may have given the set data of its own: the source is taken afterwards.
    copy = *record->dxf.FindDrawing(m_nDxf);
    copy.m_nState = 2;
    const int i = record->dxf.DrawingCount() - 1;
    // The name is kept by the set under the drawing's index, so copying the drawing is followed by
    // copying the name.
    record->dxf.SetDrawingName(i, record->dxf.GetDrawingName(m_nDxf));
    m_nDxf = i;
    Refresh();
}

void CCarDxfDlg::OnDelete()
{
    Record* record = CurrentRecord();
    CCar* car = Car();
    if (!record || !car || m_nDxf < 0) return;
    if (m_bEditing) {
        // The plan view must not keep the drawing that goes.
        if (CColvexApp* app = AppIfAny()) app->SetEditDxf(nullptr, -1);
    }
    record->dxf.RemoveDrawing(m_nDxf);
    // The following drawing takes the freed index; after the last one the new last is chosen.
    // Deleting index 2 of 3 gives 1, and deleting a sole drawing gives -1.
    m_nDxf = std::min(m_nDxf, record->dxf.DrawingCount() - 1);
    Refresh();
    const C3DCarModel* model = record->dxf.Get3DModel();
    if (model && !model->GetFileName().empty()) record->dxf.Load3DModel(*car, model->GetFileName());
}

// Used twice: to grey the menu entries and, in OnMenuCommand, to refuse a command whose object
// does not exist. Without a current vehicle each entry is disabled.
bool CCarDxfDlg::IsMenuCommandEnabled(int id) const
{
    const CDxfTime* dxf = WorkingCopy(m_nCar);
    if (!dxf) return false;
    const C3DCarModel* model = dxf->Get3DModel();
    const Zeichna::CDxfDraw* outline = dxf->GetOutlineDrawing();
    const CSideViewBmp* side = dxf->GetSideViewBmp();
    const C2DCarBitmap* photo = dxf->GetCarBitmap();
    switch (id) {
    case ID_CARDXF_SAVE_MODEL:
    case ID_CARDXF_CLEAR_MODEL:
    case ID_CARDXF_MODEL_SIZE: return model && model->IsLoaded();
    case ID_CARDXF_DEFORM:
    // Tests the first drawing and not the selected one, since OnExport falls back to it.
    case ID_CARDXF_EXPORT: return dxf->HasDrawing(0);
    case ID_CARDXF_OUTLINE_OTHER:
    case ID_CARDXF_CLEAR_OUTLINE: return outline && outline->HasElements();
    case ID_CARDXF_CLEAR_SIDEBMP: return side && side->IsLoaded();
    case ID_CARDXF_CLEAR_BMP: return photo && photo->IsLoaded();
    default: return true;
    }
}

// Holds the menu's commands without the separators. A new menu entry has to be added here too, or
// OnMenuCommand drops it.
const std::vector<int>& CCarDxfDlg::HandledCommands()
{
    static const std::vector<int> ids = {ID_CARDXF_LOAD_BMP,      ID_CARDXF_CLEAR_BMP,    ID_CARDXF_LOAD_SIDEBMP,
                                         ID_CARDXF_CLEAR_SIDEBMP, ID_CARDXF_LOAD_OUTLINE, ID_CARDXF_CLEAR_OUTLINE,
                                         ID_CARDXF_OUTLINE_OTHER, ID_CARDXF_LOAD_MODEL,   ID_CARDXF_CLEAR_MODEL,
                                         ID_CARDXF_SAVE_MODEL,    ID_CARDXF_MODEL_SIZE,   ID_CARDXF_EXPORT,
                                         ID_CARDXF_IMPORT,        ID_CARDXF_CONTACT,      ID_CARDXF_DEFORM};
    return ids;
}

// Built anew for each opening, so the enabled states fit the current record.
std::unique_ptr<wxMenu> CCarDxfDlg::BuildMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    for (int id : kMenu) {
        if (id == 0) {
            menu->AppendSeparator();
            continue;
        }
        wxMenuItem* item = menu->Append(ui::ToWindowId(id), MenuText(id));
        item->Enable(IsMenuCommandEnabled(id));
    }
    return menu;
}

void CCarDxfDlg::ShowMenu()
{
    const std::unique_ptr<wxMenu> menu = BuildMenu();
    const wxWindow* button = GetDlgItem(IDC_CARDXF_FILE);
    // Opens at the button's upper right corner.
    const wxPoint at = button ? button->GetPosition() + wxPoint(button->GetSize().x, 0) : wxDefaultPosition;
    PopupMenu(menu.get(), at);
}

void CCarDxfDlg::OnMenu(wxCommandEvent& event)
{
    OnMenuCommand(ui::FromWindowId(event.GetId()));
}

// Asks for a picture file, starting in the folder stored under the given key. The raster images
// are switched on after a file was chosen, so cancelling leaves the display as it was.
bool CCarDxfDlg::LoadPicture(const wchar_t* folderKey, std::wstring& path)
{
    FileDialogSetup setup;
    setup.open = true;
    setup.defaultExtension = L"bmp";
    setup.filters = SplitFileFilter(LoadAppString(kStrPictureFilter));
    setup.title = LoadAppString(kStrPictureTitle);
    setup.initialFolder = FolderSetting(folderKey);
    setup.dialogTemplate = CBmpFileDlg::IDD;
    if (!ChooseFile(this, setup, path)) return false;
    RasterImagesOn();
    return true;
}

void CCarDxfDlg::OnMenuCommand(int id)
{
    // Menu events with other ids can arrive through the same handler and are ignored.
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return;
    Record* record = CurrentRecord();
    CCar* car = Car();
    // After the current vehicle went, nothing runs until another is chosen.
    if (!record || !car || !IsMenuCommandEnabled(id)) return;
    CDxfTime& dxf = record->dxf;
    std::wstring path;
    switch (id) {
    case ID_CARDXF_LOAD_BMP:
        if (LoadPicture(L"CARBMPPATH", path)) dxf.LoadCarBitmap(path);
        break;
    case ID_CARDXF_CLEAR_BMP: dxf.ClearCarBitmap(); break;
    case ID_CARDXF_LOAD_SIDEBMP:
        if (LoadPicture(L"SIDEVIEWBMP", path)) dxf.LoadSideViewBitmap(path);
        break;
    case ID_CARDXF_CLEAR_SIDEBMP: dxf.ClearSideViewBitmap(); break;
    case ID_CARDXF_LOAD_OUTLINE: {
        if (!ChooseFile(this, DrawingDialog(true), path)) break;
        // Brings in the state of the rotate box, which the fitting below needs.
        UpdateData(true);
        dxf.LoadOutlineDrawing(m_nCar, path);
        // Fitting and colouring act on the loaded outline, so both follow the load.
        dxf.FitSideViewDrawing(*car, m_rotate.m_value != 0);
        Zeichna::CDxfDraw& outline = dxf.EditOutlineDrawing();
        SetCarDrawingColors(outline, car->m_Colors[0], outline.IsDxfCar3D());
        break;
    }
    case ID_CARDXF_CLEAR_OUTLINE: dxf.ClearOutlineDrawing(); break;
    case ID_CARDXF_OUTLINE_OTHER: break; // left without an effect
    case ID_CARDXF_LOAD_MODEL: {
        // The folder is handed over as the start name's folder.
        std::wstring folder = FolderSetting(L"3DCARPATH");
        // Without the final separator the last folder would be read as a file name. An empty
        // setting stays empty, as a lone slash would mean the root.
        if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
        CW61FileDialog dialog(1, L"fce", folder, kFileDialogFlags, LoadAppString(kStrModelFilter), this);
        if (ui::RunModal(dialog) != wxID_OK) break;
        path = ui::ChosenPath(dialog);
        if (path.empty()) path = dialog.GetPathName();
        if (path.empty()) break;
        RasterImagesOn();
        dxf.Load3DModel(*car, path);
        break;
    }
    case ID_CARDXF_CLEAR_MODEL: dxf.Clear3DModel(); break;
    case ID_CARDXF_SAVE_MODEL: {
        FileDialogSetup setup;
        setup.open = false;
        setup.defaultExtension = L"wic";
        setup.filters = SplitFileFilter(L"Dxf Datei (*.dxf)|*.dxf|VRML 97 Datei (*.wrl)|*.wrl||");
        setup.title = L"3D Fahrzeug speichern";
        setup.initialFolder = FolderSetting(L"3DCARPATH");
        // Hide read-only, prompt before overwriting, the path must exist, resizable.
        setup.flags = 0x4 | 0x2 | 0x800 | 0x800000;
        // The menu check above has made sure that a model exists and is loaded.
        if (ChooseFile(this, setup, path)) dxf.Get3DModel()->Export(path);
        break;
    }
    case ID_CARDXF_MODEL_SIZE: {
        const C3DCarModel* model = dxf.Get3DModel();
        if (!model) break;
        // A size entered earlier in this dialog comes before the computed one, so opening the
        // command again shows the last entry.
        Tensa::Vector3f size = record->modelSize ? *record->modelSize : FittedModelSize(*model, *car);
        // The size is noted in the record; OnOK applies it to the vehicle.
        if (g_DrawHandler.MoveSel3DDlgDimWODxf(this, size)) record->modelSize = size;
        break;
    }
    case ID_CARDXF_EXPORT: OnExport(); break;
    case ID_CARDXF_IMPORT: OnImport(); break;
    case ID_CARDXF_CONTACT: OnContactOutline(); break;
    case ID_CARDXF_DEFORM: OnDeformByCollisions(); break;
    default: break;
    }
}

void CCarDxfDlg::OnExport()
{
    Record* record = CurrentRecord();
    // Without a selection the first drawing is exported.
    const int i = std::max(m_nDxf, 0);
    const Zeichna::CDxfDraw* drawing = record ? record->dxf.FindDrawing(i) : nullptr;
    std::wstring path;
    if (!drawing || !ChooseFile(this, DrawingDialog(false, record->dxf.GetDrawingName(i) + L".dxf"), path)) return;
    DxfFileIO(kDxfWrite, const_cast<Zeichna::CDxfDraw*>(drawing), path, kVehicleBodyDrawing, m_nCar, false);
}

// Replaces the selected drawing, or the first if none is selected, with one read from a file.
// Normals, colours and the contact outline follow as optional steps, and the last two depend on
// the answer to the colour question.
void CCarDxfDlg::OnImport()
{
    CCar* car = Car();
    Record* record = CurrentRecord();
    std::wstring path;
    if (!car || !record || !ChooseFile(this, DrawingDialog(true), path)) return;
    const int i = std::max(m_nDxf, 0);
    // Taken after the file was chosen, so cancelling does not separate the record's data from the
    // vehicle's.
    Zeichna::CDxfDraw* drawing = OwnDrawing(i);
    const bool fit = fw::AppProfile().GetInt(L"PARAMETERS", L"DXFADAPT", 1) != 0;
    DxfFileIO(kDxfReadReplace, drawing, path, kVehicleBodyDrawing, m_nCar, fit);
    const std::filesystem::path file(fw::ToUtf8(path));
    // The drawing takes the file's name without folder and extension: body.dxf becomes body.
    record->dxf.SetDrawingName(i, fw::FromUtf8(file.stem().string()));

    // Asked after reading, since the file's contents decide it.
    const bool solid = drawing->IsDxfCar3D() != 0;
    if (solid) {
        fw::Profile& profile = fw::AppProfile();
        const int adjust = profile.GetInt(L"DXFIMPORT", L"ADJUSTNVECTORS", 1);
        // Writing the value back puts the default into the profile when the entry was absent.
        profile.WriteInt(L"DXFIMPORT", L"ADJUSTNVECTORS", adjust);
        if (adjust == 1) drawing->AdjustNVectOrient();
        std::string ext = file.extension().string();
        // Makes .idf and .IDF equal; the unsigned char parameter keeps std::toupper within its
        // defined range for bytes above 127.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (ext != ".IDF" && QuestionBox(kStrNormals) == fw::IDYES) {
            KZVLib::WxTextWindow progress(GetDlgItem(IDC_CARDXF_PROGRESS));
            drawing->SetupNVectors(&progress);
        }
    }
    if (QuestionBox(kStrColourImport) == fw::IDYES) {
        SetCarDrawingColors(*drawing, car->m_Colors[0], solid ? 1 : 0);
        // Applies to solid drawings alone, and just after a yes to the colours.
        if (solid && fw::AppProfile().GetInt(L"PARAMETERS", L"AUTGENVEHOUTLINE", 0)) {
            // The hull is computed from the selected entities, so all are selected for it and
            // released afterwards. A vehicle 1.8 wide passes -0.9 and 0.9 as limits.
            drawing->SelectAll(0, 0);
            drawing->CalcConvHullSelected(float(-car->m_dWidth / 2), float(car->m_dWidth / 2), car->m_Colors[0]);
            drawing->SelectNone();
            car->UpdateCarContactShape(drawing);
        }
    }
    m_nDxf = i;
    Refresh();
}

void CCarDxfDlg::OnContactOutline()
{
    CCar* car = Car();
    if (!car || m_nDxf < 0) return;
    // OwnDrawing carries the selection over to the copy, which the hull below is made from.
    Zeichna::CDxfDraw* drawing = OwnDrawing(m_nDxf);
    drawing->CalcConvHullSelected(float(-car->m_dWidth / 2), float(car->m_dWidth / 2), car->m_Colors[0]);
    // Goes to the vehicle at once, not to the record. When the dialog closes, Destroy sets the
    // shape again from the vehicle's own first drawing.
    car->UpdateCarContactShape(drawing);
    // OwnDrawing may have taken the drawing away from the plan view, so it is handed over again.
    if (m_bEditing) UpdateEditTarget();
}

void CCarDxfDlg::OnDeformByCollisions()
{
    Record* record = CurrentRecord();
    if (!record || m_nCar < 0) return;
    // The plan view lets go while the drawings are deformed; Refresh hands the current one back.
    if (m_bEditing) {
        if (CColvexApp* app = AppIfAny()) app->SetEditDxf(nullptr, -1);
    }
    DeformByCollisions(record->dxf, m_nCar);
    Refresh();
}

void CCarDxfDlg::OnOK()
{
    // A field that fails its check keeps the dialog open and leaves the vehicles unchanged.
    if (!UpdateData(true)) return;
    for (int i = 0; i < int(m_records.size()) && i < ListedCarCount(); ++i) {
        CCar* car = ListedCar(i);
        // A copy that got data of its own knows its model's file but has not
        // loaded it: the model the vehicle shows stays shown.
        const C3DCarModel* shown = car->m_DxfTime.Get3DModel();
        // An own string and not a reference, as the vehicle's set is replaced below. It stays
        // empty when the vehicle shows no loaded model, and nothing is then reloaded.
        const std::wstring file = shown && shown->IsLoaded() ? shown->GetFileName() : std::wstring();
        CDxfTime& copy = m_records[size_t(i)].dxf;
        const C3DCarModel* model = copy.Get3DModel();
        // The same file name is required, so a model that was changed or cleared in the dialog is
        // left alone.
        if (!file.empty() && model && !model->IsLoaded() && model->GetFileName() == file) copy.Load3DModel(*car, file);
        car->m_DxfTime = copy;
        car->m_bMeshFrom3DModel = m_records[size_t(i)].meshFrom3DModel;
        // Applied after the assignment, because it sets the box in the vehicle's new data. Without
        // an entered size the box stays as it came.
        if (const std::optional<Tensa::Vector3f>& size = m_records[size_t(i)].modelSize)
            if (CDxfTime::Data* data = car->m_DxfTime.GetData())
                data->m_3DModel.SetBoxFromSize(*car, size->x, size->y, size->z);
    }
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
    fw::AppProfile().WriteInt(L"SIDEVIEW", L"ROTATEDXF", m_rotate.m_value);
    // Comes last: Destroy derives the contact shapes from the drawings just assigned.
    Destroy();
}

void CCarDxfDlg::OnCancel()
{
    Destroy();
}

void CCarDxfDlg::OnClose(wxCloseEvent&)
{
    Destroy();
}

// The common end of OK, Cancel, the close box and ToggleCarDxfDlg. It releases the plan view,
// restores its state and sets the contact shapes again before the window goes.
bool CCarDxfDlg::Destroy()
{
    // A wx top-level window may be deleted some time after Destroy, so a second call can still
    // arrive and must not repeat the work.
    if (m_bClosing) return true;
    m_bClosing = true;
    m_nDxf = -1;
    m_edit.m_value = 0;
    // The working drawing dies with the records, so the plan view has to give it up now.
    if (CColvexApp* app = AppIfAny()) app->SetEditDxf(nullptr, -1);
    m_bEditing = false;
    RestorePlanView();
    // Uses the vehicles' own drawings: after OK these are the edited ones, after Cancel the former
    // ones, which undoes a shape set by OnContactOutline.
    for (int i = 0; i < ListedCarCount(); ++i) {
        CCar* car = ListedCar(i);
        car->UpdateCarContactShape(car->m_DxfTime.FindDrawing(0));
    }
    return DDXDialogBase::Destroy();
}

void CCarDxfDlg::CarAdded(int index)
{
    // An index equal to the size is valid and appends.
    if (index < 0 || index > int(m_records.size())) return;
    Record record;
    if (const CCar* car = ListedCar(index)) {
        record.dxf = car->m_DxfTime;
        record.meshFrom3DModel = car->m_bMeshFrom3DModel;
        if (index <= int(m_pCars->GetCount())) m_pCars->Insert(car->m_strFileName, unsigned(index));
    }
    // Inserted even if the vehicle could not be found, so that the records keep the list's
    // numbering.
    m_records.insert(m_records.begin() + index, std::move(record));
    // The current vehicle moves up when the new one comes at or before it: with 2 current, an
    // insertion at 1 makes it 3. Without a current vehicle -1 stays.
    if (m_nCar >= index) ++m_nCar;
}

void CCarDxfDlg::CarRemoved(int index)
{
    if (index == m_nCar) {
        // No other vehicle is chosen in place of the removed one; commands do nothing until the
        // user picks one.
        m_pCars->SetSelection(wxNOT_FOUND);
        m_nCar = -1;
        m_nDxf = -1;
        if (m_bEditing) {
            // Has to happen before the record, and the drawing in it, is erased below.
            if (CColvexApp* app = AppIfAny()) app->SetEditDxf(nullptr, -1);
            m_bEditing = false;
        }
        m_pList->Clear();
    } else if (index < m_nCar) {
        --m_nCar;
    }
    if (index >= 0 && index < int(m_records.size())) m_records.erase(m_records.begin() + index);
    if (index >= 0 && index < int(m_pCars->GetCount())) m_pCars->Delete(unsigned(index));
    // Posted, so that the dialog does not close while the vehicle list is still notifying it.
    if (m_pCars->GetCount() == 0) CallAfter([this] { Close(); });
}

void CCarDxfDlg::CarsSwapped(int a, int b)
{
    const int n = int(m_records.size());
    if (a >= 0 && b >= 0 && a < n && b < n) std::swap(m_records[size_t(a)], m_records[size_t(b)]);
    // Follows the vehicle and not the position: with 0 current, swapping 0 and 2 makes 2 current.
    m_nCar = m_nCar == a ? b : m_nCar == b ? a : m_nCar;
    FillCarCombo();
}

void CCarDxfDlg::CurrentCarChanged(int index)
{
    // The same index is ignored, which keeps the selected drawing; one without a record is
    // refused.
    if (index == m_nCar || index < 0 || index >= int(m_records.size())) return;
    m_nCar = index;
    m_pCars->SetSelection(index);
    m_nDxf = -1;
    Refresh();
}

void ToggleCarDxfDlg(wxWindow* parent)
{
    if (g_pCarDxfDlg) {
        g_pCarDxfDlg->Destroy();
        return;
    }
    // Not freed here, because wx deletes the window after its Destroy.
    auto* dlg = new CCarDxfDlg(parent);
    // Initialised before it is shown, so the records and lists are filled when it appears.
    dlg->InitDialog();
    dlg->Show();
}
