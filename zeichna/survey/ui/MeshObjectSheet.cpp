/*
 * Builds and runs the modal property sheets that edit a three- or four-sided mesh. A page copies
 * the mesh's values into its controls in PreTranslateData and writes them straight back to the
 * mesh in PostTranslateData, so there is no working copy. A plus button on an input page stores
 * the page, queues a new sub-mesh and closes the sheet through OK; the queued mesh joins the
 * drawing and its parent at the next store. The sheet tracks which pages changed and recomputes
 * and redraws the mesh after the last of them has applied.
 */
#include "zeichna/survey/ui/MeshObjectSheet.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/LayerComboBox.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace Zeichna {

namespace {

constexpr int kPlusBitmap = 1225;
// Command code a colour picker has to send for the options page to count it as a change.
constexpr int kColorChosen = 10028;
constexpr int kPictureSize = 150;

wxString LibString(uint32_t id)
{
    std::wstring text;
    g_LibSettings.LoadStringId(id, &text);
    return wxString(text);
}

// The mesh pictures, corners labelled as the edits name them.
wxBitmap DrawMeshPicture(int kind)
{
    wxBitmap bitmap(kPictureSize, kPictureSize);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 2));
    // The corners lie at 25 and 125 on both axes, with y growing downwards, so P1 is top left and
    // P2 bottom left. The 25-pixel margin holds the labels: L1, for example, starts at x = 5.
    const int lo = 25, hi = kPictureSize - 25;
    const wxPoint p1(lo, lo), p2(lo, hi), p3(hi, hi), p4(hi, lo);
    dc.SetTextForeground(*wxBLACK);
    if (kind == 3) {
        dc.DrawLine(p1, p2);
        dc.DrawLine(p2, p3);
        dc.DrawLine(p3, p1);
        dc.DrawText("P1", p1.x - 18, p1.y - 16);
        dc.DrawText("P2", p2.x - 18, p2.y);
        dc.DrawText("P3", p3.x + 2, p3.y);
        // Each side takes the number of the corner it starts from: L1 runs from P1 to P2, L2 from
        // P2 to P3, and L3 closes the triangle back to P1.
        dc.DrawText("L1", lo - 20, kPictureSize / 2 - 8);
        dc.DrawText("L2", kPictureSize / 2 - 8, hi + 2);
        dc.DrawText("L3", kPictureSize / 2 + 4, kPictureSize / 2 - 18);
    } else {
        dc.DrawLine(p1, p2);
        dc.DrawLine(p2, p3);
        dc.DrawLine(p3, p4);
        dc.DrawLine(p4, p1);
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
        // Kind 4 gets the diagonal P1-P3; another value, such as the 5 used by the page, gets
        // P2-P4. The dashes set the diagonal apart from the four solid sides.
        if (kind == 4)
            dc.DrawLine(p1, p3);
        else
            dc.DrawLine(p2, p4);
        dc.DrawText("P1", p1.x - 18, p1.y - 16);
        dc.DrawText("P2", p2.x - 18, p2.y);
        dc.DrawText("P3", p3.x + 2, p3.y);
        dc.DrawText("P4", p4.x + 2, p4.y - 16);
        dc.DrawText("L1", lo - 20, kPictureSize / 2 - 8);
        dc.DrawText("L2", kPictureSize / 2 - 8, hi + 2);
        dc.DrawText("L3", hi + 4, kPictureSize / 2 - 8);
        dc.DrawText("L4", kPictureSize / 2 - 8, lo - 18);
        // Both diagonals cross the centre at (75, 75), so the same place beside it, (79, 71),
        // labels L5 in either picture.
        dc.DrawText("L5", kPictureSize / 2 + 4, kPictureSize / 2 - 4);
    }
    // The bitmap must be released from the memory DC before it is handed out, since wxWidgets does
    // not allow a selected bitmap to be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A small plus: attach a new mesh here.
wxBitmap DrawPlus()
{
    wxBitmap bitmap(12, 12);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(0, 0, 128), 2));
    dc.DrawLine(6, 2, 6, 10);
    dc.DrawLine(2, 6, 10, 6);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The button starts with neither text nor picture; SetUpButtons gives it its bitmap when the
// dialog is initialised. The 22-pixel square leaves room around the 12-pixel plus.
wxButton* PlusButton(wxWindow* parent, int id)
{
    return new wxButton(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(22, 22), wxBU_EXACTFIT);
}

} // namespace

// These settings hold for all side lengths and, as a starting point, for the diagonal, whose
// maximum is replaced whenever it is read back. The scale of 100 turns spin positions into
// hundredths, so position 250 stands for 2.50.
DoubleSpinForLength::DoubleSpinForLength(int editId, int spinId) : DDXDoubleSpin(editId, spinId, Manual)
{
    SetRange(0.1, 10000.0);
    SetConvFactor(g_LibSettings.GetLengthFactor());
    SetFFormat(2, 15);
    SetScale(100.0);
}

// When values are read from the controls, the maximum is worked out afresh from the four side
// bindings, and then the base class reads and checks the diagonal against it. The sides must
// therefore have been transferred already. When values are written to the controls, the previous
// maximum stays in place.
void DoubleSpinForDiagonal::TransferData(ui::DataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) {
        const double sides[4] = {m_pSides[0].m_value, m_pSides[1].m_value, m_pSides[2].m_value, m_pSides[3].m_value};
        SetMaximum(MeshDiagonalLimit(sides));
    }
    DoubleSpinForLength::TransferData(pDX);
}

// --- Input pages ---

CMeshObjectPageInput::CMeshObjectPageInput(wxWindow* parent, CDxfDraw* draw, CMeshObject* mesh)
    : DDXDialogBase<ui::PropertyPage>(parent, LibString(48021)), m_pDraw(draw), m_pMesh(mesh)
{
    // The pictures sit on white.
    SetBackgroundColour(*wxWHITE);
}

CMeshObjectPageInput::~CMeshObjectPageInput() = default;

// Adds exactly five cells, matching the five columns of the callers' grid. A button id of 0 means
// no plus button, and a spacer fills the cell so that the next row still starts in the first
// column. The "m" is replaced by the user's unit in SetUnitLabels.
void CMeshObjectPageInput::AddLengthRow(wxWindow* box, wxFlexGridSizer* grid, const char* label, int edit, int spin,
                                        int unit, int button)
{
    grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(box, ui::ToWindowId(edit), wxString(), wxDefaultPosition, wxSize(80, -1)));
    grid->Add(new wxSpinButton(box, ui::ToWindowId(spin), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(box, ui::ToWindowId(unit), "m"), 0, wxALIGN_CENTER_VERTICAL);
    if (button)
        grid->Add(PlusButton(box, button), 0, wxALIGN_CENTER_VERTICAL);
    else
        grid->AddSpacer(1);
}

// Fills m_buttons in the order of the ids, so the position in the list decides the slot; the
// four-sided page relies on slot i belonging to side i. The array has seven slots, and a longer
// list would write past its end.
void CMeshObjectPageInput::SetUpButtons(std::initializer_list<int> ids)
{
    int i = 0;
    for (int id : ids) {
        KZVLib::CKZVBmpButton& b = m_buttons[i++];
        // The drawn plus stands in when the control was taken over but no bitmap came with it.
        if (b.SubclassDlgItem(id, this, kPlusBitmap, -1) && !b.HasBitmap()) b.GetButton()->SetBitmap(DrawPlus());
    }
}

// The range includes the last id. Ids that have no static text on this page are skipped.
void CMeshObjectPageInput::SetUnitLabels(int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (auto* label = ui::FindControlAs<wxStaticText>(this, id))
            label->SetLabel(wxString(g_LibSettings.GetLengthUnitName()));
}

// The lengths are stored in PostTranslateData; here the page just drops its modified mark.
bool CMeshObjectPageInput::OnApply()
{
    SetModified(false);
    return true;
}

bool CMeshObjectPageInput::OnCommand(int code, int id, wxWindow* control)
{
    SubMeshButton button;
    // SubMeshFor decides whether the id is one of the plus buttons. Other ids and other
    // notification codes go on to the base class.
    if (code == ui::BN_CLICKED && SubMeshFor(id, &button)) {
        AddSubMesh(id);
        return true;
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

// Turns one click into a stored page, a queued sub-mesh and a closed sheet. The order matters:
// MakeSubMesh takes the side length from the mesh, so the lengths just typed must be stored there
// first. If they are rejected, nothing is queued and the sheet stays open.
void CMeshObjectPageInput::AddSubMesh(int buttonId)
{
    SubMeshButton button;
    if (!SubMeshFor(buttonId, &button) || !UpdateData(true)) return;
    // The queue's reference keeps the new mesh alive until it is attached. As it is queued after
    // UpdateData, it waits for the next store.
    m_pending.PushBack(util::ref_ptr<CMeshObject>(MakeSubMesh(button)));
    // Without this mark, a click made before any length was edited would leave the page looking
    // unchanged when OK is handled.
    SetModified(true);
    // The page's direct parent is the sheet's book control, not the sheet itself, so the search
    // climbs until it meets a property sheet.
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
        if (auto* sheet = dynamic_cast<ui::PropertySheet*>(w)) {
            sheet->OnOK();
            break;
        }
}

// Runs at the end of each page's PostTranslateData, once the parent holds its new lengths. Each
// sub-mesh enters the drawing, if there is one, before it is linked to its parent. Clearing the
// queue keeps a later store from attaching the same meshes again.
void CMeshObjectPageInput::AttachPending()
{
    for (const util::ref_ptr<CMeshObject>& sub : m_pending) {
        if (m_pDraw) m_pDraw->AddEntityImpl(sub.get(), false);
        Attach(sub.get());
    }
    m_pending.Clear();
}

CMesh3ObjectPageInput::CMesh3ObjectPageInput(wxWindow* parent, CDxfDraw* draw, CMesh3Object* mesh)
    : CMeshObjectPageInput(parent, draw, mesh),
      m_data(mesh->GetData()), m_side{{1155, 1192}, {1156, 1193}, {1157, 1194}}
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, ui::ToWindowId(IDC_PICTURE_B), DrawMeshPicture(3)), 0, wxALL, 8);
    auto* grid = new wxFlexGridSizer(5, 4, 6);
    const char* labels[3] = {"L1", "L2", "L3"};
    // The control ids run in step with the side index: for i = 2, L3 gets edit 1157, spin 1194,
    // unit label 1144 and button 1173.
    for (int i = 0; i < 3; ++i) AddLengthRow(this, grid, labels[i], 1155 + i, 1192 + i, 1142 + i, 1171 + i);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 4);
    // The same sides again, the new mesh lying inside the triangle.
    auto* inside = new wxBoxSizer(wxHORIZONTAL);
    for (int id : {1811, 1812, 1813}) inside->Add(PlusButton(this, id), 0, wxRIGHT, 4);
    column->Add(inside, 0, wxALL, 4);
    row->Add(column, 0, wxALL, 4);
    SetSizer(row);
    KZVLib::SetupWindowTexts(this);
    row->SetSizeHints(this);
    for (DoubleSpinForLength& s : m_side) AddControl(&s);
}

int CMesh3ObjectPageInput::OnInitDialog()
{
    SetUnitLabels(1142, 1144);
    SetUpButtons({1171, 1172, 1173, 1811, 1812, 1813});
    // PreTranslateData fills the edits from m_data, so the copy made in the constructor is renewed
    // before the base class takes over.
    m_data = static_cast<CMesh3Object*>(m_pMesh)->GetData();
    return DDXDialogBase<ui::PropertyPage>::OnInitDialog();
}

// Notifications flagged as adjusting do not mark the page as modified.
void CMesh3ObjectPageInput::ControlNotify(Tavlin::ControlEvent&, bool adjusting)
{
    if (!adjusting) SetModified(true);
}

void CMesh3ObjectPageInput::PreTranslateData(ui::DataExchange*)
{
    for (int i = 0; i < 3; ++i) m_side[i].m_value = m_data.m_dSide[i];
}

void CMesh3ObjectPageInput::PostTranslateData(ui::DataExchange*)
{
    auto* mesh = static_cast<CMesh3Object*>(m_pMesh);
    for (int i = 0; i < 3; ++i) m_data.m_dSide[i] = m_side[i].m_value;
    // The page has no control for mirroring, and SetData writes the whole record. Taking the flag
    // from the mesh again keeps an outdated copy from overwriting it.
    m_data.m_bMirrored = mesh->GetData().m_bMirrored;
    mesh->SetData(m_data);
    AttachPending();
}

bool CMesh3ObjectPageInput::SubMeshFor(int buttonId, SubMeshButton* button) const
{
    return Mesh3SubMeshButton(buttonId, button);
}

// Returns a new object that the caller must take into a reference, as AddSubMesh does. The length
// comes from the mesh's stored data, not from the edit.
CMeshObject* CMesh3ObjectPageInput::MakeSubMesh(const SubMeshButton& button) const
{
    return new CMesh3Object(button.insertionPos, static_cast<CMesh3Object*>(m_pMesh)->GetData().m_dSide[button.side]);
}

// The downcast holds because the queue is filled solely from this page's own MakeSubMesh.
void CMesh3ObjectPageInput::Attach(CMeshObject* sub)
{
    static_cast<CMesh3Object*>(m_pMesh)->AddSubObject(static_cast<CMesh3Object*>(sub));
}

CMesh4ObjectPageInput::CMesh4ObjectPageInput(wxWindow* parent, CDxfDraw* draw, CMesh4Object* mesh)
    : CMeshObjectPageInput(parent, draw, mesh),
      m_data(mesh->GetData()), m_side{{1155, 1192}, {1156, 1193}, {1157, 1194}, {1158, 1195}},
      m_diagonal(1159, 1196, m_side), m_type(1153, 1154, Tavlin::DDXControl::Immediate)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* pictures = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts a group at the first button, and the second one joins it, so the two
    // exclude each other.
    pictures->Add(new wxRadioButton(this, ui::ToWindowId(1153), "P1-P3", wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
    pictures->Add(new wxRadioButton(this, ui::ToWindowId(1154), "P2-P4"));
    pictures->Add(new wxStaticBitmap(this, ui::ToWindowId(IDC_PICTURE_A), DrawMeshPicture(4)), 0, wxTOP, 8);
    pictures->Add(new wxStaticBitmap(this, ui::ToWindowId(IDC_PICTURE_B), DrawMeshPicture(5)), 0, wxTOP, 8);
    row->Add(pictures, 0, wxALL, 8);
    auto* grid = new wxFlexGridSizer(5, 4, 6);
    const char* labels[4] = {"L1", "L2", "L3", "L4"};
    for (int i = 0; i < 4; ++i) AddLengthRow(this, grid, labels[i], 1155 + i, 1192 + i, 1142 + i, 1171 + i);
    // The diagonal lies inside the mesh, so its row has no plus button.
    AddLengthRow(this, grid, "L5", 1159, 1196, 1146, 0);
    row->Add(grid, 0, wxALL, 8);
    SetSizer(row);
    KZVLib::SetupWindowTexts(this);
    row->SetSizeHints(this);
    // The sides are registered before the diagonal, because the diagonal's limit is computed from
    // the side values read in the same pass.
    for (DoubleSpinForLength& s : m_side) AddControl(&s);
    AddControl(&m_diagonal);
    AddControl(&m_type);
}

int CMesh4ObjectPageInput::OnInitDialog()
{
    SetUnitLabels(1142, 1146);
    SetUpButtons({1171, 1172, 1173, 1174});
    m_data = static_cast<CMesh4Object*>(m_pMesh)->GetData();
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    // The picture depends on m_type, so it is chosen after the base class has initialised the
    // dialog.
    ShowPicture();
    // A sub-mesh shares one side with its parent: neither edited nor extended here.
    const int shared = m_pMesh->GetParentMesh() ? MeshSharedSide(m_pMesh->GetInsertionPos()) : -1;
    // A mesh without a parent has shared = -1, which matches no index, so all four rows stay
    // enabled. With shared = 2, the L3 edit and its button 1173 are switched off.
    for (int i = 0; i < 4; ++i) {
        m_side[i].Enable(i != shared);
        if (wxButton* b = m_buttons[i].GetButton()) b->Enable(i != shared);
    }
    Layout();
    return result;
}

// Shows the picture that belongs to the selected diagonal. The hidden one takes no space in the
// sizer, so the layout has to be redone for the other to move into place.
void CMesh4ObjectPageInput::ShowPicture()
{
    if (wxWindow* a = ui::FindControl(this, IDC_PICTURE_A)) a->Show(m_type.m_value == 0);
    if (wxWindow* b = ui::FindControl(this, IDC_PICTURE_B)) b->Show(m_type.m_value == 1);
    Layout();
}

void CMesh4ObjectPageInput::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    // ShowPicture reads the binding, not the radio buttons, so m_type must already hold the new
    // choice here; it is bound as Immediate, unlike the length edits.
    if (event.GetId() == 1153 || event.GetId() == 1154) ShowPicture();
    if (!adjusting) SetModified(true);
}

void CMesh4ObjectPageInput::PreTranslateData(ui::DataExchange*)
{
    for (int i = 0; i < 4; ++i) m_side[i].m_value = m_data.m_dSide[i];
    m_diagonal.m_value = m_data.m_dDiagonal;
    // Any mesh type other than 0 selects the second button.
    m_type.m_value = m_data.m_nMeshType != 0 ? 1 : 0;
}

void CMesh4ObjectPageInput::PostTranslateData(ui::DataExchange*)
{
    for (int i = 0; i < 4; ++i) m_data.m_dSide[i] = m_side[i].m_value;
    m_data.m_dDiagonal = m_diagonal.m_value;
    // The enumerators count corners from 0 while the labels count from 1: the button "P2-P4" has
    // value 1 and stores DiagonalP1P3, and "P1-P3" stores DiagonalP0P2.
    m_data.m_nMeshType = m_type.m_value ? CMesh4Data::DiagonalP1P3 : CMesh4Data::DiagonalP0P2;
    // The parent gets its new data before the queued sub-meshes are attached to it.
    static_cast<CMesh4Object*>(m_pMesh)->SetData(m_data);
    AttachPending();
}

bool CMesh4ObjectPageInput::SubMeshFor(int buttonId, SubMeshButton* button) const
{
    return Mesh4SubMeshButton(buttonId, button);
}

// The new mesh takes the length of the chosen side and starts with the diagonal P1-P3, whichever
// diagonal its parent uses.
CMeshObject* CMesh4ObjectPageInput::MakeSubMesh(const SubMeshButton& button) const
{
    return new CMesh4Object(button.insertionPos, static_cast<CMesh4Object*>(m_pMesh)->GetData().m_dSide[button.side],
                            CMesh4Data::DiagonalP0P2);
}

void CMesh4ObjectPageInput::Attach(CMeshObject* sub)
{
    static_cast<CMesh4Object*>(m_pMesh)->AddSubObject(static_cast<CMesh4Object*>(sub));
}

// --- Options page ---

CMeshObjectPageOptions::CMeshObjectPageOptions(wxWindow* parent, CDxfDraw* draw, CMeshObject* mesh)
    : DDXDialogBase<ui::PropertyPage>(parent, LibString(kTitle)),
      m_textHeight(IDC_TEXT_HEIGHT, Tavlin::DDXControl::Manual),
      m_showDistances(IDC_SHOW_DISTANCES, Tavlin::DDXControl::Immediate),
      m_showMeshNumbers(IDC_SHOW_MESH_NUMBERS, Tavlin::DDXControl::Manual),
      m_showPointNames(IDC_SHOW_POINT_NAMES, Tavlin::DDXControl::Manual), m_pDraw(draw), m_pMesh(mesh)
{
    m_textHeight.SetRange(0.01f, 10.0f);
    m_textHeight.SetConvFactor(static_cast<float>(g_LibSettings.GetLengthFactor()));
    m_textHeight.SetFFormat(2, 15);

    auto* grid = new wxFlexGridSizer(3, 4, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_8041"), 0, wxALIGN_CENTER_VERTICAL);
    m_pLayers = new CLayerComboBox(this, ui::ToWindowId(IDC_LAYER), wxDefaultPosition, wxSize(160, -1));
    grid->Add(m_pLayers);
    grid->AddSpacer(1);
    grid->Add(new wxCheckBox(this, ui::ToWindowId(IDC_SHOW_DISTANCES), "ID_8042"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_TEXT_HEIGHT), wxString(), wxDefaultPosition, wxSize(80, -1)));
    grid->Add(new wxStaticText(this, ui::ToWindowId(IDC_TEXT_UNIT), "m"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxCheckBox(this, ui::ToWindowId(IDC_SHOW_MESH_NUMBERS), "ID_8043"));
    grid->AddSpacer(1);
    grid->AddSpacer(1);
    grid->Add(new wxCheckBox(this, ui::ToWindowId(IDC_SHOW_POINT_NAMES), "ID_8044"));
    grid->AddSpacer(1);
    grid->AddSpacer(1);
    const struct {
        int id;
        const char* label;
    } colors[] = {{IDC_LINE_COLOR, "ID_8045"},
                  {IDC_DISTANCE_COLOR, "ID_8046"},
                  {IDC_POINT_COLOR, "ID_8047"},
                  {IDC_NUMBER_COLOR, "ID_8048"}};
    for (const auto& c : colors) {
        grid->Add(new wxStaticText(this, wxID_ANY, c.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new CXTPDrawColorPicker(this, ui::ToWindowId(c.id)));
        grid->AddSpacer(1);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    SetSizer(column);
    KZVLib::SetupWindowTexts(this);
    column->SetSizeHints(this);
    // The layer box and the colour pickers are not among these bindings. They are loaded and
    // stored by hand in the two translate methods, and their changes arrive through OnCommand.
    for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{&m_textHeight, &m_showDistances,
                                                                            &m_showMeshNumbers, &m_showPointNames})
        AddControl(c);
}

// The search starts at this page because ids repeat across pages: 1174 is the line colour here and
// the plus button of the fourth side on the four-sided input page. The result may be null, and
// callers check for that.
CXTPDrawColorPicker* CMeshObjectPageOptions::Picker(int id) const
{
    return ui::FindControlAs<CXTPDrawColorPicker>(this, id);
}

int CMeshObjectPageOptions::OnInitDialog()
{
    // This loop and the range test in OnCommand need the four colour ids to stay consecutive, from
    // 1174 to 1177.
    for (int id = IDC_LINE_COLOR; id <= IDC_NUMBER_COLOR; ++id)
        if (CXTPDrawColorPicker* p = Picker(id)) p->ModifyCPStyle(0, 128);
    // The layer box gets its drawing before the base call, as PreTranslateData selects the mesh's
    // layer in it.
    m_pLayers->Reset(m_pDraw);
    if (auto* unit = ui::FindControlAs<wxStaticText>(this, IDC_TEXT_UNIT))
        unit->SetLabel(wxString(g_LibSettings.GetLengthUnitName()));
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    // Sets the initial state from the mesh; from then on ControlNotify keeps the height edit in
    // step with the check box.
    m_textHeight.Enable(m_pMesh->GetShowDistances() ? 1 : 0);
    Layout();
    return result;
}

bool CMeshObjectPageOptions::OnApply()
{
    SetModified(false);
    return true;
}

bool CMeshObjectPageOptions::OnCommand(int code, int id, wxWindow* control)
{
    // A new layer or colour merely marks the page here; the mesh receives it in PostTranslateData.
    if ((id == IDC_LAYER && code == ui::CBN_SELCHANGE) ||
        (code == kColorChosen && id >= IDC_LINE_COLOR && id <= IDC_NUMBER_COLOR)) {
        SetModified(true);
        return true;
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

void CMeshObjectPageOptions::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    // Point and mesh numbers keep the text height; only the distances need it shown.
    if (event.GetId() == IDC_SHOW_DISTANCES) m_textHeight.Enable(m_showDistances.m_value ? 1 : 0);
    if (!adjusting) SetModified(true);
}

void CMeshObjectPageOptions::PreTranslateData(ui::DataExchange*)
{
    m_textHeight.m_value = m_pMesh->GetTextSize();
    m_showDistances.m_value = m_pMesh->GetShowDistances() ? 1 : 0;
    m_showMeshNumbers.m_value = m_pMesh->GetShowMeshNumber() ? 1 : 0;
    m_showPointNames.m_value = m_pMesh->GetShowPointNames() ? 1 : 0;
    const struct {
        int id;
        uint32_t color;
    } colors[] = {{IDC_LINE_COLOR, m_pMesh->GetLineColor()},
                  {IDC_DISTANCE_COLOR, m_pMesh->GetDistanceColor()},
                  {IDC_NUMBER_COLOR, m_pMesh->GetMeshNumberColor()},
                  {IDC_POINT_COLOR, m_pMesh->GetPointNameColor()}};
    for (const auto& c : colors)
        if (CXTPDrawColorPicker* p = Picker(c.id)) p->SetColor(c.color);
    m_pLayers->SetCurLayer(m_pMesh->GetLayer());
}

void CMeshObjectPageOptions::PostTranslateData(ui::DataExchange*)
{
    m_pMesh->SetTextSize(m_textHeight.m_value);
    m_pMesh->SetShowDistances(m_showDistances.m_value);
    m_pMesh->SetShowMeshNumber(m_showMeshNumbers.m_value);
    m_pMesh->SetShowPointNames(m_showPointNames.m_value);
    // A picker that is not found leaves the mesh's colour as it was.
    if (CXTPDrawColorPicker* p = Picker(IDC_LINE_COLOR)) m_pMesh->SetLineColor(p->GetColor());
    if (CXTPDrawColorPicker* p = Picker(IDC_DISTANCE_COLOR)) m_pMesh->SetDistanceColor(p->GetColor());
    if (CXTPDrawColorPicker* p = Picker(IDC_NUMBER_COLOR)) m_pMesh->SetMeshNumberColor(p->GetColor());
    if (CXTPDrawColorPicker* p = Picker(IDC_POINT_COLOR)) m_pMesh->SetPointNameColor(p->GetColor());
    // With no layer selected, the mesh keeps the one it has.
    if (Layer* layer = m_pLayers->GetCurLayer()) m_pMesh->SetLayer(layer);
}

// --- Sheets ---

CMeshObjectSheet::CMeshObjectSheet(CMeshObject* mesh, const wxString& title, wxWindow* parent, int startPage)
    : ui::PropertySheet(title, parent, startPage), m_pMesh(mesh)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_CONTEXTHELP);
}

void CMeshObjectSheet::OnPageModified(int index, bool changed)
{
    // A change is just recorded and recomputes nothing.
    if (changed) {
        m_changes.PageChanged(index);
        return;
    }
    // The whole chain once, after every changed page has given its values.
    if (m_changes.PageApplied(index)) {
        // If both pages were changed, applying the first leaves one outstanding and nothing
        // happens here; applying the second brings the single update. The points are recomputed
        // before the redraw so that the new shape is drawn.
        m_pMesh->UpdateMeshPoints();
        m_pMesh->Redraw(true);
    }
}

CMesh3ObjectSheet::CMesh3ObjectSheet(CDxfDraw* draw, CMesh3Object* mesh, const wxString& title, wxWindow* parent,
                                     int startPage)
    : CMeshObjectSheet(mesh, title, parent, startPage), m_pInput(new CMesh3ObjectPageInput(GetBookCtrl(), draw, mesh)),
      m_pOptions(new CMeshObjectPageOptions(GetBookCtrl(), draw, mesh))
{
    // The order of the AddPage calls sets the indexes that startPage and OnPageModified use: 0 for
    // input, 1 for options.
    AddPage(m_pInput);
    AddPage(m_pOptions);
    Fit();
}

CMesh4ObjectSheet::CMesh4ObjectSheet(CDxfDraw* draw, CMesh4Object* mesh, const wxString& title, wxWindow* parent,
                                     int startPage)
    : CMeshObjectSheet(mesh, title, parent, startPage), m_pInput(new CMesh4ObjectPageInput(GetBookCtrl(), draw, mesh)),
      m_pOptions(new CMeshObjectPageOptions(GetBookCtrl(), draw, mesh))
{
    AddPage(m_pInput);
    AddPage(m_pOptions);
    // The sheet is sized after both pages are in, so that the larger one fits.
    Fit();
}

// The pages write to the mesh itself, so values stored while the sheet was open remain even when
// the result is false.
bool ChangeSelObjAttributes(CMesh3Object& mesh, CDxfDraw* draw, wxWindow* parent)
{
    CMesh3ObjectSheet sheet(draw, &mesh, LibString(48021), parent);
    return sheet.DoModal() == ui::IDOK;
}

bool ChangeSelObjAttributes(CMesh4Object& mesh, CDxfDraw* draw, wxWindow* parent)
{
    CMesh4ObjectSheet sheet(draw, &mesh, LibString(48021), parent);
    return sheet.DoModal() == ui::IDOK;
}

} // namespace Zeichna
