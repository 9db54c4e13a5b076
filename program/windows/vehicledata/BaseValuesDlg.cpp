/*
 * Shows and edits the start position, velocity and angles of the selected vehicle or of the
 * multibody system in a modeless window. The combo box lists the vehicles in list order, followed
 * by one multibody entry while bodies exist; m_pCar points to the chosen vehicle and is null
 * otherwise. Loading goes through PreTranslateData, a single edit is committed by group in
 * ControlNotify, and Apply stores everything through PostTranslateData. The car list's
 * notifications keep the combo box and m_pCar in step, while idle calls to UpdateState show, hide
 * and enable the controls.
 */
#include "program/windows/vehicledata/BaseValuesDlg.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/core/AppHelpers.h"
#include "program/core/AutomationLinks.h"
#include "program/core/UnitTexts.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/VehicleDrag.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

// Set by the constructor and cleared when the window is closed or destroyed; the link and the
// toggle use it to tell whether the window is open.
CBaseValuesDlg* g_pBaseValuesDlg = nullptr;

namespace {

constexpr int kStrMultibody = 550;
constexpr int kUnitAngVel = 1001, kUnitVel = 632, kUnitVelZ = 633, kUnitLength = 631;
// The order is shared by the control ids, the table of ranges and the field arrays in ReadBindings
// and WriteBindings. A change here has to be made in all of them.
enum Field { X, Y, Z, V, Nu, Vz, Roll, Pitch, Yaw, Wx, Wy, Wz, FieldCount };

MultibodyDragLink& Multibody()
{
    return PlanViewLinkSlot<MultibodyDragLink>::Get();
}

double AngVelFactor()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    return app ? app->GetRadps2Gradps() : 1.0;
}

// The slot's window: idle processing brings the state up to date, a
// display-time change shows the values again.
class BaseValuesToolWindow final : public WxToolWindow {
public:
    explicit BaseValuesToolWindow(CBaseValuesDlg& dlg) : WxToolWindow(ToolSlot::BaseValuesDlg, dlg), m_dlg(dlg) {}
    void OnIdle() override { m_dlg.UpdateState(); }
    void Update() override { m_dlg.UpdateBaseValuesDlg(false); }

private:
    CBaseValuesDlg& m_dlg;
};

class BaseValuesLink final : public BaseValuesDlgLink {
public:
    // The link stays installed while the window is closed; calls then do nothing.
    void UpdateBaseValuesDlg(bool multibody) override
    {
        if (g_pBaseValuesDlg) g_pBaseValuesDlg->UpdateBaseValuesDlg(multibody);
    }
};

BaseValuesLink s_link;

// Each field owns two consecutive ids, the edit and its spin button: IDC_BASE_X + 6 and + 7 both
// give 3, which is V. FieldCount means that the id belongs to no field.
Field FieldOf(int id)
{
    return id >= IDC_BASE_X && id <= IDC_BASE_WZ + 1 ? Field((id - IDC_BASE_X) / 2) : FieldCount;
}

BaseValuesGroup GroupOf(int id)
{
    // Tested first because the copy box is no field and would otherwise end in the default group,
    // Angles. Unknown ids end there too, so the caller has to sort them out beforehand.
    if (id == IDC_BASE_COPY) return BaseValuesGroup::Copy;
    switch (FieldOf(id)) {
    case X:
    case Y: return BaseValuesGroup::PlanePosition;
    case Z: return BaseValuesGroup::Height;
    case V:
    case Nu:
    case Vz: return BaseValuesGroup::Velocity;
    default: return BaseValuesGroup::Angles;
    }
}

} // namespace

CBaseValuesDlg::CBaseValuesDlg(wxWindow* parent) : DDXDialogBase(IDD_BASEVALUES, parent)
{
    g_pBaseValuesDlg = this;
    if (g_pCarList) g_pCarList->AddListener(this);
    // The user can't resize the window; its width is set by UpdateState, which cuts off or
    // restores the 3D group.
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxRESIZE_BORDER);
    SetTitle(L"ID_160");

    struct Row {
        double min, max, factor, scale;
        int decimals;
        uint32_t style;
    };
    using E = Tavlin::DDXEdit;
    const double vel = g_Mps2Vel, ang = AngVelFactor();
    // One row per Field, in that order. Positions are limited in metres, while the two
    // display-unit flags make the limits of v and vz count in the unit shown: 500 is 500 km/h or
    // 500 of whatever unit is chosen. The angles are periodic from -180 to 180.
    const Row rows[FieldCount] = {
        {-10000, 10000, g_m2Ft, 1000, 3, 0}, {-10000, 10000, g_m2Ft, 1000, 3, 0},
        {-10000, 10000, g_m2Ft, 1000, 3, 0}, {0, 500, vel, 1, 2, E::MinInDisplayUnits | E::MaxInDisplayUnits},
        {-180, 180, 1, 100, 2, E::Periodic}, {-500, 500, vel, 100, 2, E::MinInDisplayUnits | E::MaxInDisplayUnits},
        {-180, 180, 1, 100, 2, E::Periodic}, {-180, 180, 1, 100, 2, E::Periodic},
        {-180, 180, 1, 100, 2, E::Periodic}, {-100, 100, ang, 100, 2, 0},
        {-100, 100, ang, 100, 2, 0},         {-100, 100, ang, 100, 2, 0},
    };
    for (int f = 0; f < FieldCount; ++f) {
        Tavlin::DDXDoubleSpin& e = m_edits[f];
        e.SetRange(rows[f].min, rows[f].max);
        e.SetConvFactor(rows[f].factor);
        e.SetFormat(6, rows[f].decimals, 8);
        e.SetScale(rows[f].scale);
        e.SetStyle(rows[f].style);
        AddControl(&e);
    }
    AddControl(&m_copy);

    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* left = new wxBoxSizer(wxVERTICAL);
    m_pCombo = new wxComboBox(this, ui::ToWindowId(IDC_BASE_COMBO), wxString(), wxDefaultPosition, wxSize(200, -1), 0,
                              nullptr, wxCB_READONLY);
    left->Add(m_pCombo, 0, wxEXPAND | wxALL, 4);
    // Adds the three cells of one row: label, edit and spin button. The ids follow from the
    // field's number, which is what FieldOf relies on.
    const auto addRow = [&](wxWindow* owner, wxSizer* grid, Field f, const wxString& label) {
        grid->Add(new wxStaticText(owner, wxID_ANY, label), 0, flags, 2);
        const int edit = IDC_BASE_X + 2 * f;
        grid->Add(new wxTextCtrl(owner, ui::ToWindowId(edit), wxString(), wxDefaultPosition, wxSize(80, -1)), 0, flags,
                  1);
        grid->Add(new wxSpinButton(owner, ui::ToWindowId(edit + 1), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0,
                  flags, 1);
    };
    auto* plane = new wxFlexGridSizer(3, 2, 2);
    plane->Add(new wxStaticText(this, ui::ToWindowId(kUnitLength), L"ID_161"), 0, flags, 2);
    plane->AddSpacer(1);
    plane->AddSpacer(1);
    addRow(this, plane, X, L"x");
    addRow(this, plane, Y, L"y");
    plane->Add(new wxStaticText(this, ui::ToWindowId(kUnitVel), L"v [km/h]"), 0, flags, 2);
    plane->AddSpacer(1);
    plane->AddSpacer(1);
    addRow(this, plane, V, L"v");
    addRow(this, plane, Nu, L"ID_163");
    addRow(this, plane, Yaw, L"ID_165");
    addRow(this, plane, Wz, L"ID_173");
    left->Add(plane, 0, wxALL, 4);
    left->Add(new wxCheckBox(this, ui::ToWindowId(IDC_BASE_COPY), L"ID_167"), 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_BASE_APPLY), L"ID_2302"), 0, wxALL, 2);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_BASE_INIT), L"ID_166"), 0, wxALL, 2);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, 2);
    left->Add(buttons, 0, wxALL, 2);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, L"ID_174");
    // Kept so that UpdateState can hide the whole group in the sizer.
    m_pGroup3D = box;
    box->GetStaticBox()->SetId(ui::ToWindowId(IDC_BASE_GROUP3D));
    auto* space = new wxFlexGridSizer(3, 2, 2);
    addRow(this, space, Z, L"z");
    space->Add(new wxStaticText(this, ui::ToWindowId(kUnitVelZ), L"vz [km/h]"), 0, flags, 2);
    space->AddSpacer(1);
    space->AddSpacer(1);
    addRow(this, space, Vz, L"vz");
    addRow(this, space, Roll, L"ID_169");
    addRow(this, space, Pitch, L"ID_170");
    space->Add(new wxStaticText(this, ui::ToWindowId(kUnitAngVel), L"[rad/s]"), 0, flags, 2);
    space->AddSpacer(1);
    space->AddSpacer(1);
    addRow(this, space, Wx, L"ID_171");
    addRow(this, space, Wy, L"ID_172");
    box->Add(space, 0, wxALL, 2);

    auto* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(left, 0, wxALL, 2);
    main->Add(box, 0, wxALL, 4);
    SetSizerAndFit(main);
    // Narrowing cuts the 3D group off; it must not lay the controls out anew.
    SetAutoLayout(false);
    Bind(wxEVT_CLOSE_WINDOW, &CBaseValuesDlg::OnClose, this);
    // Created last, since its idle and update calls reach into the controls built above.
    m_toolWindow = std::make_unique<BaseValuesToolWindow>(*this);
}

CBaseValuesDlg::~CBaseValuesDlg()
{
    // Goes first, because its calls lead back into this dialog.
    m_toolWindow.reset();
    if (g_pCarList) g_pCarList->RemoveListener(this);
    // The test matters because ToggleBaseValuesDlg clears the pointer before the deferred
    // deletion; by now it may belong to a newer window.
    if (g_pBaseValuesDlg == this) g_pBaseValuesDlg = nullptr;
}

int CBaseValuesDlg::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    texts.SetItemText(kUnitAngVel, L"[rad/s]");
    ReplaceVelUnitDlgItemBr(texts, kUnitVel);
    ReplaceVelUnitDlgItemBr(texts, kUnitVelZ);
    ReplaceWayUnitDlgItemBr(texts, kUnitLength);
    m_pCar = nullptr;
    // The vehicle is chosen before the base initialises the dialog: with m_pCar null,
    // PreTranslateData would show the multibody's values.
    RebuildCombo();
    SyncCombo(false);
    const int result = DDXDialogBase::OnInitDialog();
    // Laid out for the texts now set up: the 3D group's place is taken from
    // this layout when the window narrows.
    Fit();
    // Begins with all state bits set, which matches a new window with everything shown and
    // enabled. UpdateState then only touches what has to be hidden or disabled.
    m_nState = 15;
    UpdateState();
    return result;
}

// The multibody entry sits one behind the last vehicle: with three vehicles it is index 3, and the
// combo box must hold four entries.
bool CBaseValuesDlg::MultibodySelected() const
{
    const int count = ListedCarCount();
    return m_pCombo->GetSelection() == count && static_cast<int>(m_pCombo->GetCount()) == count + 1;
}

void CBaseValuesDlg::TakeSelection()
{
    const int sel = m_pCombo->GetSelection();
    // The multibody entry and an empty selection both give a null pointer.
    m_pCar = sel >= 0 && sel < ListedCarCount() ? ListedCar(sel) : nullptr;
}

void CBaseValuesDlg::RebuildCombo()
{
    // Also drops the multibody entry and the selection, so SyncCombo has to follow.
    m_pCombo->Clear();
    for (int i = 0; i < ListedCarCount(); ++i) {
        wchar_t entry[300];
        std::swprintf(entry, 300, L"%-2d %ls", i + 1, ListedCar(i)->GetBoxName().c_str());
        m_pCombo->Append(entry);
    }
}

// Adds or removes the multibody entry as bodies exist or not, then sets the selection. If the
// multibody is asked for but has no bodies, the list's current vehicle is selected instead.
void CBaseValuesDlg::SyncCombo(bool selectMultibody)
{
    const int count = ListedCarCount();
    const auto select = [this](int i) {
        if (m_pCombo->GetSelection() != i) m_pCombo->SetSelection(i);
    };
    if (Multibody().BodyCount() > 0) {
        if (static_cast<int>(m_pCombo->GetCount()) != count + 1) m_pCombo->Append(LoadAppString(kStrMultibody));
        if (selectMultibody) {
            m_pCar = nullptr;
            select(count);
            return;
        }
    } else if (static_cast<int>(m_pCombo->GetCount()) > count) {
        m_pCombo->Delete(m_pCombo->GetCount() - 1);
    }
    const int current = g_pCarList ? g_pCarList->GetCurrentIndex() : (count > 0 ? 0 : -1);
    // A current index outside the list clears the selection, and TakeSelection then sets m_pCar to
    // null.
    select(current >= 0 && current < count ? current : wxNOT_FOUND);
    TakeSelection();
}

void CBaseValuesDlg::UpdateBaseValuesDlg(bool selectMultibody)
{
    SyncCombo(selectMultibody);
    UpdateData(false);
}

BaseValues CBaseValuesDlg::ReadBindings() const
{
    BaseValues b;
    // Must follow the order of Field, as must the array in WriteBindings.
    double* fields[FieldCount] = {&b.x, &b.y, &b.z, &b.v, &b.nu, &b.vz, &b.roll, &b.pitch, &b.yaw, &b.wx, &b.wy, &b.wz};
    for (int f = 0; f < FieldCount; ++f) *fields[f] = m_edits[f].m_value;
    b.copy = m_copy.m_value;
    return b;
}

void CBaseValuesDlg::WriteBindings(const BaseValues& b)
{
    const double fields[FieldCount] = {b.x, b.y, b.z, b.v, b.nu, b.vz, b.roll, b.pitch, b.yaw, b.wx, b.wy, b.wz};
    for (int f = 0; f < FieldCount; ++f) m_edits[f].m_value = fields[f];
    m_copy.m_value = b.copy;
}

void CBaseValuesDlg::PreTranslateData(ui::DataExchange* pDX)
{
    // When saving, the fields hold the user's input, which loading would overwrite.
    if (pDX->m_bSaveAndValidate) return;
    if (m_pCar) {
        WriteBindings(ShowBaseValues(*m_pCar));
    } else {
        // Reached for the multibody entry and also when nothing is selected.
        MultibodyDragLink& mbs = Multibody();
        WriteBindings(
            ShowBaseValues(MultibodyStart{mbs.GetRefPosition(false), mbs.GetRefVelocity(-1), mbs.GetRefPhi(false)}));
    }
}

// Stores all the groups at once, whereas ControlNotify commits only the group that was edited.
// With neither a vehicle nor the multibody selected, nothing is stored.
void CBaseValuesDlg::StoreAll(const BaseValues& values)
{
    if (m_pCar) {
        StoreBasePosition(*m_pCar, values);
        StoreBaseVelocity(*m_pCar, values);
        StoreBaseAngles(*m_pCar, values);
        // m_pCar is only set for vehicle entries, so the combo index is the vehicle's list index
        // here.
        UpdateCoupledTrain(m_pCombo->GetSelection());
        m_pCar->SetNewStart();
    } else if (MultibodySelected()) {
        MultibodyDragLink& mbs = Multibody();
        mbs.SetInitPosition(Tensa::Vector3d(values.x, values.y, values.z), false);
        mbs.SetInitVelocity(BaseVelocityVector(values), -1);
        // Only yaw is taken from the dialog; the other two angles keep their reference values.
        // Degrees become radians, so 90 is stored as about 1.5708.
        Tensa::Vector3d phi = mbs.GetRefPhi(false);
        phi.z = values.yaw * (3.14159265358979323846 / 180.0);
        mbs.SetInitOrientation(phi, false, true);
    }
}

void CBaseValuesDlg::PostTranslateData(ui::DataExchange* pDX)
{
    // Loading must not store anything, so only the saving direction goes on to StoreAll.
    if (pDX->m_bSaveAndValidate) StoreAll(ReadBindings());
}

void CBaseValuesDlg::Committed()
{
    Dde().InvalidateMainFrame();
    if (ToolWindow* view3d = ToolWindows().Get(ToolSlot::View3DWnd)) view3d->Update();
}

void CBaseValuesDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    // Text still being typed is not a commit.
    if (adjusting || event.GetType() == ui::EN_CHANGE) return;
    const int id = event.GetId();
    // Other ids have to leave here, since GroupOf would count them as angles.
    if (FieldOf(id) == FieldCount && id != IDC_BASE_COPY) return;
    BaseValues values = ReadBindings();
    const BaseValuesGroup group = GroupOf(id);
    if (m_pCar) {
        // Receives the state last set by UpdateState, the one the controls currently reflect.
        CommitBaseValue(*m_pCar, m_pCombo->GetSelection(), group, values, m_nState);
    } else if (MultibodySelected()) {
        // The result says which of position, velocity and orientation the edited group affects;
        // the rest of the multibody's start is left alone.
        const MultibodyCommit c = CommitMultibodyValue(group, values, m_nState);
        MultibodyDragLink& mbs = Multibody();
        if (c.position) mbs.SetInitPosition(Tensa::Vector3d(values.x, values.y, values.z), false);
        if (c.velocity) mbs.SetInitVelocity(BaseVelocityVector(values), -1);
        if (c.orientation) {
            Tensa::Vector3d phi = mbs.GetRefPhi(false);
            phi.z = values.yaw * (3.14159265358979323846 / 180.0);
            mbs.SetInitOrientation(phi, false, true);
        }
    }
    // Shows the values as they now stand in the model, unless a refresh is already running.
    if (!m_bRefreshing) UpdateData(false);
    Committed();
}

bool CBaseValuesDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_BASE_COMBO && code == ui::CBN_SELCHANGE) {
        const int sel = m_pCombo->GetSelection();
        if (sel >= 0 && sel < ListedCarCount()) {
            // Makes the chosen vehicle current in the list as well. Should that come back as
            // CurrentCarChanged, it returns at once because the combo box already has this index;
            // m_pCar is therefore set here.
            if (g_pCarList && g_pCarList->GetCurrentIndex() != sel) g_pCarList->SetCurrentCar(sel);
            m_pCar = ListedCar(sel);
        } else {
            m_pCar = nullptr;
        }
        UpdateData(false);
        return true;
    }
    if (id == IDC_BASE_APPLY && code == ui::BN_CLICKED) {
        // A successful transfer stores the values through PostTranslateData; after a failed one
        // the views aren't redrawn.
        if (UpdateData(true)) Committed();
        return true;
    }
    if (id == IDC_BASE_INIT && code == ui::BN_CLICKED) {
        if (m_pCar) {
            m_pCar->InitRandbedigung();
            UpdateData(false);
        }
        return true;
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

int CBaseValuesDlg::ComputeState() const
{
    if (m_pCar) return VehicleBaseState(*m_pCar);
    MultibodyDragLink& mbs = Multibody();
    return MultibodyBaseState(mbs.Time(), mbs.IsActive());
}

void CBaseValuesDlg::UpdateState()
{
    // Runs on idle, so it compares first and returns when nothing changed. From 15 to 13, for
    // example, the difference is 2, and only controls that depend on that bit are touched.
    const int mask = ComputeState();
    const int changed = mask ^ m_nState;
    if (!changed) return;
    const auto show = [this](int id, bool on) {
        DDXControlList::ShowDlgItem(id, on);
        ++m_nStateWrites;
    };
    const auto enable = [this](int id, bool on) {
        DDXControlList::EnableDlgItem(id, on);
        ++m_nStateWrites;
    };
    if (changed & kBaseHas3D) {
        const bool on = mask & kBaseHas3D;
        for (int id : {IDC_BASE_Z, IDC_BASE_VZ, IDC_BASE_ROLL, IDC_BASE_PITCH, IDC_BASE_WX, IDC_BASE_WY}) show(id, on);
        wxWindow* group = GetDlgItem(IDC_BASE_GROUP3D);
        // The box as laid out while the window is wide; cut off it has no size of its own.
        if (group && m_boxRect.IsEmpty()) m_boxRect = group->GetRect();
        if (group) {
            const wxRect box = m_boxRect;
            // The client width ends 8 pixels behind the box, or 4 pixels past its left edge when
            // it is cut off. A box at x = 260 that is 200 wide gives 468 or 264.
            const int right = on ? box.GetRight() + 1 + 8 : box.GetLeft() + 4;
            // Cut off, the group is hidden: the toolkit lays the window out on
            // every size and would squeeze it to nothing.
            if (wxSizer* sizer = GetSizer(); sizer && m_pGroup3D) sizer->Show(m_pGroup3D, on, true);
            // The layout's minimum would keep the box in view.
            SetMinClientSize(wxSize(right, GetClientSize().GetHeight()));
            SetClientSize(right, GetClientSize().GetHeight());
        }
    }
    if (changed & kBaseAtStart) {
        const bool on = mask & kBaseAtStart;
        for (int id : {IDC_BASE_X, IDC_BASE_Y, IDC_BASE_Z, IDC_BASE_V, IDC_BASE_NU, IDC_BASE_YAW}) enable(id, on);
    }
    // These fields need both conditions, so a change of either bit has to set them again.
    if (changed & (kBaseAtStart | kBaseVehicle)) {
        const bool on = (mask & kBaseAtStart) && (mask & kBaseVehicle);
        for (int id :
             {IDC_BASE_VZ, IDC_BASE_COPY, IDC_BASE_ROLL, IDC_BASE_PITCH, IDC_BASE_WX, IDC_BASE_WY, IDC_BASE_WZ})
            enable(id, on);
    }
    if (changed & kBaseNotTowed) show(IDC_BASE_COPY, mask & kBaseNotTowed);
    m_nState = mask;
}

void CBaseValuesDlg::CarAdded(int index)
{
    // An index equal to the count is allowed and appends. A multibody entry at the end moves back
    // by one.
    if (index < 0 || index > static_cast<int>(m_pCombo->GetCount())) return;
    m_pCombo->Insert(ListedCar(index)->GetBoxName(), index);
    TakeSelection();
}

void CBaseValuesDlg::CarRemoved(int index)
{
    // The selection is cleared before its entry is deleted, so that m_pCar doesn't keep pointing
    // to the removed vehicle.
    if (index == m_pCombo->GetSelection()) {
        m_pCombo->SetSelection(wxNOT_FOUND);
        m_pCar = nullptr;
    }
    if (index >= 0 && index < static_cast<int>(m_pCombo->GetCount())) m_pCombo->Delete(index);
    // The records behind the removed one have moved down: the pointer is taken anew.
    if (!MultibodySelected()) TakeSelection();
    // Closing waits until the list's notification has returned, because destroying the dialog
    // removes it from the listeners. A remaining multibody entry keeps the window open.
    if (m_pCombo->GetCount() == 0) CallAfter([this] { Close(); });
}

void CBaseValuesDlg::CarsSwapped(int a, int b)
{
    // Asked before RebuildCombo, which loses the selection.
    const bool multibody = MultibodySelected();
    // The selected vehicle now lies in the other record.
    int sel = m_pCombo->GetSelection();
    // After swapping 0 and 2, a selection of 0 becomes 2, 2 becomes 0, and 1 stays. It is applied
    // after SyncCombo, which would otherwise leave the list's current vehicle selected.
    sel = sel == a ? b : sel == b ? a : sel;
    RebuildCombo();
    SyncCombo(multibody);
    if (!multibody && sel >= 0 && sel < ListedCarCount()) {
        m_pCombo->SetSelection(sel);
        TakeSelection();
    }
}

void CBaseValuesDlg::CurrentCarChanged(int index)
{
    if (index == m_pCombo->GetSelection()) return;
    // An index of -1 clears the selection; m_pCar then becomes null.
    m_pCombo->SetSelection(index);
    m_pCar = index >= 0 && index < ListedCarCount() ? ListedCar(index) : nullptr;
    UpdateData(false);
}

void CBaseValuesDlg::OnCancel()
{
    // The window is modeless and created with new, so cancelling destroys it instead of ending a
    // modal loop.
    Destroy();
}

void CBaseValuesDlg::OnClose(wxCloseEvent&)
{
    Destroy();
}

void ToggleBaseValuesDlg(wxWindow* parent)
{
    if (g_pBaseValuesDlg) {
        g_pBaseValuesDlg->Destroy();
        // Destroy only queues the deletion of a top-level window. Clearing the pointer at once
        // keeps later updates away from it and lets the next toggle open a new one.
        g_pBaseValuesDlg = nullptr;
        return;
    }
    auto* dlg = new CBaseValuesDlg(parent);
    dlg->InitDialog();
    dlg->Show();
}

void InstallBaseValuesDlg()
{
    PlanViewLinkSlot<BaseValuesDlgLink>::Set(&s_link);
}

void RemoveBaseValuesDlg()
{
    // Takes out only its own link, in case another one has been installed since.
    if (PlanViewLinkSlot<BaseValuesDlgLink>::Installed() == &s_link) PlanViewLinkSlot<BaseValuesDlgLink>::Set(nullptr);
}
