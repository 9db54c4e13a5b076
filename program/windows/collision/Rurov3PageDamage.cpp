/*
 * Edits a car's damage profile, a row of points with a depth and a position each, as numbers or by
 * dragging points in a drawing. Both ways work on m_Profile: LoadFromCar fills it, StoreToCar puts
 * it back, and UpdateData carries it to and from the edits. A change of car must store before it
 * loads. View maps between drawing and profile, alike for painting, picking and dragging. A drag
 * runs from OnLButtonDown through OnMouseMove to OnLButtonUp, with m_nDragState at 0 when idle, 1
 * once a point is held and 2 after a move.
 */
#include "program/windows/collision/Rurov3PageDamage.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/ContextHelp.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/model/collision/Rurov3DamageDrawing.h"
#include "program/windows/collision/Rurov3PageSupport.h"
#include "program/windows/collision/Rurov3Sheet.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/planview/CursorClip.h"
#include "program/model/vehicle/Car.h"

#include <wx/choice.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

constexpr unsigned kStrDamagePage = 41013;
constexpr int kPictureId = 1553;
const wxSize kDrawingSize(230, 260);

RECT ClientRect(const wxWindow* w)
{
    const wxSize size = w->GetClientSize();
    return {0, 0, size.GetWidth(), size.GetHeight()};
}

// The picture as the device draws it; null when it cannot be had.
std::unique_ptr<gdi::Bitmap> LoadPicture()
{
    const wxImage image = KZVLib::LoadLibraryImage(kPictureId);
    if (!image.IsOk() || image.GetWidth() < 1 || image.GetHeight() < 1) return nullptr;
    auto bitmap = std::make_unique<gdi::Bitmap>(image.GetWidth(), image.GetHeight(), 32);
    bitmap->Flush();
    for (int y = 0; y < image.GetHeight(); ++y) {
        uint32_t* row = bitmap->Row(y);
        for (int x = 0; x < image.GetWidth(); ++x) {
            const uint32_t a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            // Premultiplied, as the device keeps its pixels.
            const auto channel = [a](unsigned char c) { return uint32_t(c) * a / 255; };
            // One 32-bit value holds alpha in the top byte, then red, green and blue. At alpha 128
            // a red of 200 becomes 200 * 128 / 255 = 100.
            row[x] = a << 24 | channel(image.GetRed(x, y)) << 16 | channel(image.GetGreen(x, y)) << 8 |
                     channel(image.GetBlue(x, y));
        }
    }
    bitmap->MarkDirty();
    return bitmap;
}

} // namespace

CRurov3PageDamage::CRurov3PageDamage(wxWindow* parent) : ui::PropertyPage(parent, LoadAppString(kStrDamagePage))
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pCombo = new CFzCombo(this, ui::ToWindowId(IDC_R3_CAR));
    column->Add(m_pCombo, 0, wxALL, 2);
    auto* count = new wxBoxSizer(wxHORIZONTAL);
    AddRurov3Label(this, count, L"ID_1004");
    auto* choice = new wxChoice(this, ui::ToWindowId(IDC_R3_COUNT));
    for (int n = 2; n <= CRurov3Data::kMaxPoints; ++n) choice->Append(wxString::Format("%d", n));
    count->Add(choice, 0, wxALL, 2);
    column->Add(count);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, L"ID_1003");
    auto* grid = new wxFlexGridSizer(8, 2, 2);
    // Four rows: C1..C6, L1..L6, C7..C12, L7..L12, each with its unit label.
    for (int half = 0; half < 2; ++half) {
        for (int kind = 0; kind < 2; ++kind) {
            const int* ids = kind == 0 ? kRurov3CrushEdits : kRurov3PositionEdits;
            for (int k = 0; k < 6; ++k) {
                const int point = half * 6 + k;
                AddRurov3Label(this, grid, wxString::Format("%c%d", kind == 0 ? 'C' : 'L', point + 1));
            }
            // Two empty labels bring the six headings to the grid's eight columns; below, the unit
            // label and one empty label do the same for the six edits.
            AddRurov3Label(this, grid, L"");
            AddRurov3Label(this, grid, L"");
            for (int k = 0; k < 6; ++k) {
                const int point = half * 6 + k;
                // L1 is shown but cannot be typed into. EnableEdits starts at the third point and
                // so does not switch it on again.
                wxWindow* edit = AddRurov3Edit(this, grid, ids[point], point == 0 && kind == 1);
                if (point == 0 && kind == 1) edit->Disable();
            }
            // The ids run from 2101 to 2104 in row order, for example 2101 + 1 * 2 + 0 = 2103 for
            // C7 to C12; OnInitDialog replaces the units by these ids.
            AddRurov3Label(this, grid, L"m", 2101 + half * 2 + kind);
            AddRurov3Label(this, grid, L"");
        }
    }
    group->Add(grid);
    column->Add(group, 0, wxALL, 2);
    row->Add(column);

    m_pDrawing = new ui::DrawingSurface(this, ui::ToWindowId(IDC_R3_DRAWING), kDrawingSize);
    m_pDrawing->SetMinSize(kDrawingSize);
    m_pDrawing->SetRedraw([this](CDC& dc, const RECT&) {
        DrawRurov3Damage(*dc.GetSafeHdc(), View(), m_Profile, AppUnitWay() == 1, m_pPicture.get());
    });
    m_pDrawing->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { OnLButtonDown(POINT{e.GetX(), e.GetY()}); });
    m_pDrawing->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { OnMouseMove(POINT{e.GetX(), e.GetY()}); });
    m_pDrawing->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { OnLButtonUp(); });
    m_pDrawing->SetCaptureLost([this] {
        // Once the capture is lost the button's release may not arrive here, and later mouse moves
        // would go on dragging the point.
        m_nDragState = 0;
        m_nDragPoint = -1;
    });
    row->Add(m_pDrawing, 0, wxALL, 4);
    KZVLib::SetupWindowTexts(this);
    KZVLib::BindContextHelp(this);
    SetSizerAndFit(row);
}

CRurov3PageDamage::~CRurov3PageDamage()
{
    // A drag gives the surface to the cursor clip, which must not keep it once the page is gone.
    if (m_pDrawing) ForgetCursorClip(m_pDrawing->Surface());
}

Rurov3DamageView CRurov3PageDamage::View() const
{
    // Built anew for each use, as the drawing's size, the car's width and the picture can change.
    // Without a picture a height of 206 stands in for its own.
    return Rurov3DamageView(ClientRect(m_pDrawing), m_dWidth, m_pPicture ? m_pPicture->Height() : 206);
}

int CRurov3PageDamage::OnInitDialog()
{
    m_pCombo->FillCarList(m_nCar);
    WxDialogItemTexts texts(this);
    for (int id = 2101; id <= 2104; ++id) ReplaceWayUnitDlgItemIn(texts, id);
    LoadFromCar(m_nCar);
    UpdateData(false);
    m_pPicture = LoadPicture();
    EnableEdits();
    return 1;
}

void CRurov3PageDamage::DoDataExchange(ui::DataExchange* pDX)
{
    int count = m_Profile.count - 2;
    ui::DDX_CBIndex(pDX, IDC_R3_COUNT, count);
    // The first entry stands for two points, so a count of 6 is entry 4. An index of -1 would give
    // 1, which the clamp raises to 2.
    if (pDX->m_bSaveAndValidate) m_Profile.count = std::clamp(count + 2, 2, CRurov3Data::kMaxPoints);
    for (int k = 0; k < CRurov3Data::kMaxPoints; ++k) {
        DDX_Rurov3(pDX, kRurov3CrushEdits[k], Rurov3Quantity::Profile, m_Profile.C[k]);
        DDX_Rurov3(pDX, kRurov3PositionEdits[k], Rurov3Quantity::Profile, m_Profile.L[k]);
    }
}

void CRurov3PageDamage::LoadFromCar(int car)
{
    if (!IsCarIndex(car)) return;
    m_Profile = LoadRurov3Profile(g_Cars[car].m_Rurov3);
    m_dWidth = g_Cars[car].m_dWidth;
}

void CRurov3PageDamage::StoreToCar(int car) const
{
    if (!IsCarIndex(car)) return;
    StoreRurov3Profile(m_Profile, g_Cars[car].m_Rurov3);
}

void CRurov3PageDamage::EnableEdits()
{
    for (int k = 2; k < CRurov3Data::kMaxPoints; ++k) {
        // With a count of 4, k = 2 and 3 are on and the rest off. The first two points are in use
        // at any count.
        const bool on = m_Profile.count > k;
        for (int id : {kRurov3CrushEdits[k], kRurov3PositionEdits[k]})
            if (wxWindow* edit = ui::FindControl(this, id)) edit->Enable(on);
    }
}

void CRurov3PageDamage::Repaint()
{
    if (m_pDrawing) m_pDrawing->Surface().Invalidate();
}

void CRurov3PageDamage::OnCountChanged()
{
    UpdateData(true);
    SpreadRurov3Positions(m_Profile);
    StoreToCar(m_nCar);
    UpdateData(false);
    EnableEdits();
    Repaint();
}

void CRurov3PageDamage::OnSetActive()
{
    UpdateData(true);
    // Stored under the page's own car before the sheet's current car replaces m_nCar; the other
    // way round one car's profile would land in another's record.
    StoreToCar(m_nCar);
    if (CRurov3Sheet* sheet = Rurov3SheetOf(this)) m_nCar = sheet->m_nCurrentCar;
    m_pCombo->SelectCar(m_nCar);
    LoadFromCar(m_nCar);
    UpdateData(false);
    EnableEdits();
    Repaint();
}

bool CRurov3PageDamage::OnKillActive()
{
    if (!UpdateData(true)) return false;
    if (CRurov3Sheet* sheet = Rurov3SheetOf(this)) sheet->m_nCurrentCar = m_nCar;
    StoreToCar(m_nCar);
    return true;
}

bool CRurov3PageDamage::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_R3_CAR && code == ui::CBN_SELCHANGE) {
        const int old = m_nCar;
        UpdateData(true);
        StoreToCar(old);
        m_nCar = m_pCombo->GetSelCar();
        LoadFromCar(m_nCar);
        // OnCountChanged begins by reading the controls, so the new car's profile must be in them
        // by then, or the old car's numbers would be read back over it.
        UpdateData(false);
        EnableEdits();
        OnCountChanged();
        return true;
    }
    if (id == IDC_R3_COUNT && code == ui::CBN_SELCHANGE) {
        OnCountChanged();
        return true;
    }
    const bool profileEdit =
        std::find(std::begin(kRurov3CrushEdits), std::end(kRurov3CrushEdits), id) != std::end(kRurov3CrushEdits) ||
        std::find(std::begin(kRurov3PositionEdits), std::end(kRurov3PositionEdits), id) !=
            std::end(kRurov3PositionEdits);
    if (profileEdit && code == ui::EN_KILLFOCUS) {
        // After a good read the numbers are shown again from m_Profile; a text that cannot be read
        // stays for the user to correct. The car's record is not written here but later, for
        // example when the page is left.
        if (UpdateData(true)) UpdateData(false);
        Repaint();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

void CRurov3PageDamage::OnLButtonDown(POINT at)
{
    const Rurov3DamageView view = View();
    if (at.x < view.area.left || at.x >= view.area.right || at.y < view.area.top || at.y >= view.area.bottom) return;
    const int point = PickRurov3Point(view, m_Profile, at);
    if (point < 0) return;
    m_nDragPoint = point;
    m_nDragState = 1;
    ClipCursorToWindow(m_pDrawing->Surface());
}

void CRurov3PageDamage::OnMouseMove(POINT at)
{
    if (m_nDragState == 0 || m_nDragPoint < 0) return;
    const Rurov3DamageView view = View();
    // The pointer is held inside the drawing; so is the position it gives.
    at.x = std::clamp<int32_t>(at.x, view.area.left, std::max(view.area.left, view.area.right - 1));
    // The inner max keeps the upper bound from falling below the lower one when the area is empty,
    // which std::clamp does not allow. An area from 0 to 260 gives 0 to 259.
    at.y = std::clamp<int32_t>(at.y, view.area.top, std::max(view.area.top, view.area.bottom - 1));
    double x = 0, y = 0;
    view.ToWorld(at, x, y);
    Rurov3Profile moved = m_Profile;
    DragRurov3Point(moved, m_nDragPoint, x, y, view.w, view.b);
    if (CDC* dc = m_pDrawing->Surface().AcquireDC()) {
        // State 2 means an earlier move has drawn its feedback, which is drawn once more at the
        // old place before the new one follows. m_Profile must therefore keep the old point until
        // after this.
        if (m_nDragState == 2) DrawRurov3DragFeedback(*dc->GetSafeHdc(), view, m_Profile, m_nDragPoint);
        DrawRurov3DragFeedback(*dc->GetSafeHdc(), view, moved, m_nDragPoint);
        m_pDrawing->Surface().ReleaseDC(dc);
    }
    m_Profile.L[m_nDragPoint] = moved.L[m_nDragPoint];
    m_Profile.C[m_nDragPoint] = moved.C[m_nDragPoint];
    UpdateData(false);
    m_nDragState = 2;
}

void CRurov3PageDamage::OnLButtonUp()
{
    if (m_nDragState == 0) return;
    m_nDragState = 0;
    m_nDragPoint = -1;
    ReleaseCursorClip();
    // The last move has already put the point into m_Profile, so nothing is left to take over; the
    // repaint replaces the feedback with the finished drawing.
    Repaint();
}
