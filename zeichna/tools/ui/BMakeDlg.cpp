/*
 * Builds the block-make dialog in code and moves its values to and from the state that
 * RememberedBlockMake returns, which lives on between two openings of the dialog. The constructor
 * resets that state or keeps it, PreTranslateData copies it to the fields, and PostTranslateData
 * copies the fields back. While the dialog is open, its marker is the handler's current action,
 * and typing a coordinate moves it at once. Pick first stores the fields, then puts a pick tool in
 * the marker's place and gives it a link through which it can end the dialog.
 */
#include "zeichna/tools/ui/BMakeDlg.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/UiApp.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Zeichna {

namespace {

wxSizer* EditRow(wxWindow* parent, const char* label, int id)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(90, -1)), 1, wxEXPAND);
    return row;
}

} // namespace

CBMakeDlg::CBMakeDlg(DrawHandler* handler, int mode, wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplate, parent), m_pHandler(handler), m_showPos(handler)
{
    SetTitle("ID_5216");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, wxID_ANY, "ID_5217"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    nameRow->Add(new wxComboBox(this, IdName, wxString(), wxDefaultPosition, wxSize(180, -1)), 1, wxEXPAND);
    column->Add(nameRow, 0, wxEXPAND | wxALL, 6);

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    auto* base = new wxStaticBoxSizer(wxVERTICAL, this, "ID_5218");
    base->Add(new wxButton(this, IdPickPoint, "ID_5219"), 0, wxBOTTOM, 4);
    base->Add(EditRow(this, "&X", IdBaseX), 0, wxEXPAND);
    base->Add(EditRow(this, "&Y", IdBaseY), 0, wxEXPAND);
    base->Add(EditRow(this, "&Z", IdBaseZ), 0, wxEXPAND);
    groups->Add(base, 1, wxEXPAND | wxRIGHT, 4);
    auto* objects = new wxStaticBoxSizer(wxVERTICAL, this, "ID_5225");
    objects->Add(new wxButton(this, IdPickObjects, "ID_5220"), 0, wxBOTTOM, 4);
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(new wxStaticText(this, wxID_ANY, "ID_5222"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    countRow->Add(new wxTextCtrl(this, IdCount, "12345", wxDefaultPosition, wxDefaultSize, wxTE_READONLY), 1);
    objects->Add(countRow, 0, wxEXPAND | wxBOTTOM, 4);
    // wxRB_GROUP opens a group that the next two buttons join, so one of the three treatments is
    // chosen at a time.
    objects->Add(new wxRadioButton(this, IdKeep, "ID_5221", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0);
    objects->Add(new wxRadioButton(this, IdConvert, "ID_5223"), 0);
    objects->Add(new wxRadioButton(this, IdDelete, "ID_5224"), 0);
    groups->Add(objects, 1, wxEXPAND);
    column->Add(groups, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);

    // The combo's edit carries the name; an emptied name is refused.
    m_name.SetStyle(Tavlin::DDXEdit::ComboEdit | Tavlin::DDXEdit::Required);
    // The three coordinates are lengths, so they share the length factor of the library settings.
    const double length = g_LibSettings.GetLengthFactor();
    for (auto& f : m_base) {
        f.SetRange(-1e6, 1e6);
        f.SetConvFactor(length);
    }
    m_count.SetStyle(Tavlin::DDXEdit::ReadOnly);
    AddControl(&m_name);
    for (auto& f : m_base) AddControl(&f);
    AddControl(&m_count);
    AddControl(&m_treatment);

    // Mode 0 resets the name and the base point but leaves the treatment as it was last time.
    // Another mode touches none of them, so what was entered before a pick comes back through
    // PreTranslateData.
    BlockMakeState& state = RememberedBlockMake();
    CDxfDraw* draw = handler ? handler->GetDxfPointer() : nullptr;
    if (mode == 0) {
        // The first selected entity in the drawing's order.
        const Entity* first = nullptr;
        if (draw)
            for (const auto& e : draw->GetEntities())
                if (e->IsSelected()) {
                    first = e.get();
                    break;
                }
        // Without a drawing or a selected entity the base point falls back to the origin.
        state.basePoint = first ? first->GetBasePoint() : Tensa::Vector3d(0, 0, 0);
        state.name.clear();
    }
    // Counted anew in either mode, because the selection may have changed while a pick tool ran.
    m_count.m_value = draw ? draw->GetNumSelectedObjects() : 0;

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Pick(IdPickObjects); }, IdPickObjects);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Pick(IdPickPoint); }, IdPickPoint);
}

// The marker is a member of this dialog, so the handler must drop its pointer to it before the
// member is destroyed. The comparison keeps the call from removing another action that has
// replaced the marker.
CBMakeDlg::~CBMakeDlg()
{
    // A pick tool that was started stays after the dialog.
    if (m_pHandler && m_pHandler->GetAction() == &m_showPos) m_pHandler->SetAction(nullptr, 0);
}

int CBMakeDlg::OnInitDialog()
{
    KZVLib::SetupWindowTexts(this);
    if (auto* list = dynamic_cast<wxComboBox*>(GetDlgItem(IdName))) {
        list->Clear();
        // The loop starts at 1, so block 0 is not offered; a table that holds block 0 alone gives
        // an empty list.
        if (CDxfDraw* draw = m_pHandler ? m_pHandler->GetDxfPointer() : nullptr)
            for (size_t i = 1; i < draw->GetNumBlocks(); ++i) list->Append(draw->GetBlock(i)->GetName());
        list->SetSelection(wxNOT_FOUND);
        list->Bind(wxEVT_COMBOBOX, [this, list](wxCommandEvent& e) {
            e.Skip();
            // An existing block is picked to be defined anew.
            if (list->GetSelection() != wxNOT_FOUND)
                m_name.m_value = list->GetString(list->GetSelection()).ToStdWstring();
        });
    }
    if (m_pHandler) {
        m_pHandler->SetAction(&m_showPos, -1);
        m_showPos.Show();
    }
    return DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
}

void CBMakeDlg::PreTranslateData(ui::DataExchange*)
{
    const BlockMakeState& state = RememberedBlockMake();
    m_name.m_value = state.name;
    m_treatment.m_value = state.treatment;
    m_base[0].m_value = state.basePoint.x;
    m_base[1].m_value = state.basePoint.y;
    m_base[2].m_value = state.basePoint.z;
}

void CBMakeDlg::PostTranslateData(ui::DataExchange*)
{
    BlockMakeState& state = RememberedBlockMake();
    state.name = m_name.m_value;
    state.treatment = m_treatment.m_value;
    state.basePoint = Tensa::Vector3d(m_base[0].m_value, m_base[1].m_value, m_base[2].m_value);
}

// Handles changes in the three coordinate edits alone. Their ids must stay consecutive and in the
// order X, Y, Z, as the id gives the index: 1613 − 1612 = 1 is the Y field.
void CBMakeDlg::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    const int id = event.GetId();
    if (event.GetType() != ui::EN_CHANGE || id < IdBaseX || id > IdBaseZ) return;
    // The marker follows the typing, before the edit is left.
    Tavlin::DDXDouble& field = m_base[id - IdBaseX];
    auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id));
    if (!edit) return;
    std::wstring text = edit->GetValue().ToStdWstring();
    // Half-typed text can make Parse throw. The field then gets its old value back, and neither
    // the marker nor the remembered point changes.
    const double old = field.m_value;
    try {
        field.Parse(text);
    } catch (...) {
        field.m_value = old;
        return;
    }
    // The remembered point changes between Hide and Show, so that the marker is taken away at the
    // old place and drawn at the new one. Only the coordinate being typed is written; the other
    // two keep their remembered values.
    m_showPos.Hide();
    Tensa::Vector3d& base = RememberedBlockMake().basePoint;
    (id == IdBaseX ? base.x : id == IdBaseY ? base.y : base.z) = field.m_value;
    m_showPos.Show();
}

// The two callbacks differ in lifetime: endDialog captures the dialog and may be called only while
// it exists, whereas postToParent captures nothing of it and still works after it has closed.
BlockMakeDialogLink CBMakeDlg::MakeLink()
{
    BlockMakeDialogLink link;
    link.endDialog = [this](int code) { EndDialog(code); };
    // The parent outlives the dialog; the command runs after the current handler.
    link.postToParent = [](int command) { ui::Post([command] { ui::CommandRouter::Instance().Route(command); }); };
    return link;
}

void CBMakeDlg::Pick(int which)
{
    // UpdateData(true) has to come before the tool starts, since the fields reach the remembered
    // state through it and the next dialog is filled from there. If it fails, no tool starts and
    // the dialog stays as it is.
    if (!m_pHandler || !UpdateData(true)) return;
    DrawAction* tool = nullptr;
    if (which == IdPickObjects)
        tool = new PickObjectsAction(m_pHandler, MakeLink());
    else
        tool = new PickBasePointAction(m_pHandler, MakeLink());
    // This replaces the marker as the handler's action, which is why the destructor then finds
    // another action and leaves it alone.
    m_pHandler->SetAction(tool, kPickCommand);
}

} // namespace Zeichna
