/*
 * Builds two panels of labels in one overlay and refills them for each render target: one with a
 * title, the time and vehicle lines, the other with a colour scale and its values. CreateOverlays
 * must come first, as it makes the panels or finds those an earlier window left in the overlay;
 * without them an update returns at once. UpdateStatusOverlay then sets the font, fills and places
 * the rows, sizes the panel to its widest text and calls UpdateColorBar. Row positions are
 * computed from the font height, so the font has to be set before the rows.
 */
#include "program/windows/view3d/StatusOverlay.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Matrix3.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/scene/Border.h"
#include "program/scene/Component.h"
#include "program/scene/FontManager.h"
#include "program/scene/Label.h"
#include "program/scene/Overlay.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/Viewport.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

namespace dui = dx::ui;

// The gradient of the bands, top to bottom: red, yellow, green, cyan, blue.
constexpr uint32_t kBandColours[] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF};
constexpr uint32_t kStartBackground = 0xC02E8B57;
constexpr uint32_t kTimeLineColour = 0xC0F0E68C;
constexpr int32_t kBevelType = 1;

// Splits 0xAARRGGBB into the red, green, blue, alpha order of a ColorSetting, each byte scaled to
// 0 .. 1: the alpha 0xC0 of kStartBackground becomes 192 / 255, about 0.75.
dui::ColorSetting Argb(uint32_t c)
{
    return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
            float(c >> 24) / 255.0f};
}

dui::GradientFill FadingDown(const dui::ColorSetting& colour)
{
    dui::GradientFill fill(colour);
    fill.SetBottomAlpha(0.3f);
    return fill;
}

dui::RelativeValue Px(float offset)
{
    return {0, offset};
}
// The parent's full width less 10 pixels: with its left edge at 5, a label keeps 5 pixels free on
// both sides.
constexpr dui::RelativeValue kWidthLess10{1, -10};

// Takes the place of a missing model, so that m_pFEModel is never null and its calls need no test.
// The one object is shared by all overlays, which works because it holds no state.
StatusFEModel& NoFEModel()
{
    static StatusFEModel none;
    return none;
}

StatusOccupantReplay& NoReplay()
{
    static StatusOccupantReplay none;
    return none;
}

dx::ResourceGroup* DefaultGroup()
{
    return dx::g_pResourceGroupManager ? dx::g_pResourceGroupManager->GetDefaultGroup() : nullptr;
}

// The height the font was asked for; the line height is one pixel more.
int32_t FontHeight(const dx::Font& font)
{
    return std::abs(font.GetLogFont().lfHeight);
}

dui::Label* NewLabel(float y, float height)
{
    auto* label = new dui::Label(dui::ANCHOR_LEFT);
    label->m_nVerticalAlignment = dui::ANCHOR_CENTRE;
    label->SetBounds(Px(5), Px(y), kWidthLess10, Px(height));
    return label;
}

// The labels (and the bands behind them) of a panel made earlier, in order.
std::vector<dui::Label*> LabelsOf(const dui::Panel& panel)
{
    std::vector<dui::Label*> labels;
    for (dui::Component* c = panel.GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* label = dynamic_cast<dui::Label*>(c)) labels.push_back(label);
    return labels;
}

std::wstring Wide(const std::string& text)
{
    return fw::FromUtf8(text);
}

} // namespace

int32_t MeasureTextWidth(dx::Font& font, const std::wstring& text)
{
    return font.GetTextWidth(text.c_str(), text.size());
}

C3DStatusOverlay::C3DStatusOverlay(C3DStatusTextOptions& options)
    : m_Options(options), m_pFEModel(&NoFEModel()), m_pReplay(&NoReplay())
{}

C3DStatusOverlay::~C3DStatusOverlay()
{
    // The panels stay in the overlay; a later window takes them over.
    if (m_pOverlay) m_pOverlay->Unload();
}

void C3DStatusOverlay::SetFEModel(StatusFEModel* model)
{
    m_pFEModel = model ? model : &NoFEModel();
}

void C3DStatusOverlay::SetOccupantReplay(StatusOccupantReplay* replay)
{
    m_pReplay = replay ? replay : &NoReplay();
}

void C3DStatusOverlay::ReadKin3Settings(dx::Viewport& viewport)
{
    viewport.m_bShowOverlays = m_Options.IsShown();
    m_Kin3 = ReadKin3Profile();
}

void C3DStatusOverlay::CreateOverlays(dx::SceneManager& scene, dx::Viewport& viewport)
{
    // Read before the early return, so that a repeated call still refreshes the viewport's flag
    // and the profile settings.
    ReadKin3Settings(viewport);
    if (!g_pOverlayManager || m_pOverlay) return;
    m_pOverlay = static_cast<dx::Overlay*>(g_pOverlayManager->Create("Status", DefaultGroup()).get());
    m_pOverlay->Load();
    dui::Container& root = m_pOverlay->GetRoot();
    // The counts decide which panels to make: an empty root gets the status panel and, now holding
    // one child, the colour bar too. A root that already had children leaves m_pStatusPanel null,
    // and TakeOverPanels then collects the panels from the tree.
    if (root.GetChildCount() == 0) CreateStatusPanel();
    scene.AttachOverlay(m_pOverlay.get());
    if (root.GetChildCount() == 1) CreateColorBarPanel();
    if (!m_pStatusPanel || !m_pColorBarPanel) TakeOverPanels();
}

// Makes all rows at once, hidden from row 2 on; an update only shows or hides them. TakeOverPanels
// recognises the panel by this number of labels.
void C3DStatusOverlay::CreateStatusPanel()
{
    auto* panel = new dui::Panel(new dui::BevelBorder(kBevelType));
    panel->m_Background = FadingDown(Argb(kStartBackground));
    m_pOverlay->GetRoot().AddChild(panel);
    m_pStatusPanel = panel;
    m_StatusLabels.clear();
    float y = 2;
    for (int i = 0; i < kStatusLabels; ++i) {
        // Row 1 holds the time and is 2 pixels higher for the line under it. The rows start at 2,
        // 17, 34, 49 and so on, the layout an update gives for a font height of 14 with vehicles.
        const float height = i == 1 ? 17.0f : 15.0f;
        dui::Label* label = NewLabel(y, height);
        if (i == 1) label->SetBorder(new dui::LineBorder(Argb(kTimeLineColour), 2, dui::LineBorder::BOTTOM));
        if (i >= 2) label->m_bVisible = false;
        panel->AddChild(label);
        m_StatusLabels.push_back(label);
        y += height;
    }
}

// The value labels go in before the bands; TakeOverPanels splits the children by that order.
void C3DStatusOverlay::CreateColorBarPanel()
{
    auto* panel = new dui::Panel(new dui::BevelBorder(kBevelType));
    panel->m_Background = FadingDown(Argb(kStartBackground));
    m_pOverlay->GetRoot().AddChild(panel);
    m_pColorBarPanel = panel;
    m_BarLabels.clear();
    m_Bands.clear();
    for (int i = 0; i < kColorBarLabels; ++i) {
        dui::Label* label = NewLabel(2.0f + 15.0f * float(i), 15);
        panel->AddChild(label);
        m_BarLabels.push_back(label);
    }
    for (int k = 0; k < kColorBarBands; ++k) {
        auto* band = new dui::Label(dui::ANCHOR_LEFT);
        // 39.5 is the middle of row 2 (32 to 47), and four bands of 37.5 end at 189.5, the middle
        // of row 12, so the ends of the gradient meet the largest and the smallest value.
        band->SetBounds(Px(5), Px(39.5f + 37.5f * float(k)), Px(15), Px(37.5f));
        const dui::ColorSetting top = Argb(kBandColours[k]), bottom = Argb(kBandColours[k + 1]);
        band->m_Background = dui::GradientFill(top, top, bottom, bottom);
        panel->AddChild(band);
        m_Bands.push_back(band);
    }
}

// Finds the panels by type and position: the first is the status panel, the second the colour bar.
// The pointers and lists are cleared first and filled only when both label counts fit, 130 and 13
// + 4, so they are set together or not at all.
void C3DStatusOverlay::TakeOverPanels()
{
    std::vector<dui::Panel*> panels;
    for (dui::Component* c = m_pOverlay->GetRoot().GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* panel = dynamic_cast<dui::Panel*>(c)) panels.push_back(panel);
    m_pStatusPanel = m_pColorBarPanel = nullptr;
    m_StatusLabels.clear();
    m_BarLabels.clear();
    m_Bands.clear();
    if (panels.size() < 2) return;
    std::vector<dui::Label*> status = LabelsOf(*panels[0]);
    std::vector<dui::Label*> bar = LabelsOf(*panels[1]);
    // Anything else in the overlay is not ours: leave it alone and show nothing.
    if (status.size() != size_t(kStatusLabels) || bar.size() != size_t(kColorBarLabels + kColorBarBands)) return;
    m_pStatusPanel = panels[0];
    m_pColorBarPanel = panels[1];
    m_StatusLabels = std::move(status);
    m_BarLabels.assign(bar.begin(), bar.begin() + kColorBarLabels);
    m_Bands.assign(bar.begin() + kColorBarLabels, bar.end());
}

// Needs the status panel. Its present font is kept while the height matches the option; otherwise
// the default font is taken if it fits, or a font of that size is made. Both panels get the same
// font, and m_pStatusFont holds a reference to it.
void C3DStatusOverlay::UpdateFont()
{
    const int32_t size = m_Options.m_nTextSize;
    if (const dx::Font* current = m_pStatusPanel->GetFont(); current && FontHeight(*current) == size) return;
    if (!g_pFontManager) return;
    util::ref_ptr<dx::Font> font = g_pFontManager->GetDefaultFont();
    if (FontHeight(*font) != size) {
        // Variable pitch, Swiss family; shared by name with every other user of this size.
        font = g_pFontManager->CreateTextureFont(KZVLib::FormatC("Status-%d", size), DefaultGroup(), size, 400, false,
                                                 true, 34, 0, L"");
    }
    m_pStatusPanel->SetFont(font.get());
    if (m_pColorBarPanel) m_pColorBarPanel->SetFont(font.get());
    m_pStatusFont = font;
}

void C3DStatusOverlay::UpdateStatusOverlay(const StatusOverlayInput& input)
{
    if (!m_Options.IsShown() || !m_pStatusPanel) return;

    // A replay's time is cut down to its frame: 0.0123 s gives floor(2.46) / 200 = 0.010 s.
    double t = input.bAnimTime ? input.tAnim : input.tEdit;
    // Occupant kinematics come in 5 ms frames.
    if (input.bAnimTime && m_pReplay->HasFrames()) t = std::floor(t * 200.0) / 200.0;

    UpdateFont();
    dx::Font* font = m_pStatusPanel->GetFont();
    // The panel may have no font when there is no font manager; the option's size then sets the
    // row height and all texts measure 0.
    const float line = float(font ? FontHeight(*font) : m_Options.m_nTextSize) + 1;
    auto measure = [&](const std::wstring& text) { return font ? float(MeasureTextWidth(*font, text)) : 0.0f; };

    dui::Label* title = m_StatusLabels[0];
    title->SetText(m_Options.m_strText);
    title->SetBounds(Px(5), Px(2), kWidthLess10, Px(line));
    float width = std::max(90.0f, measure(title->GetText()));

    dui::Label* time = m_StatusLabels[1];
    time->SetText(StatusTimeText(t, m_Kin3));
    time->SetBounds(Px(5), Px(line + 2), kWidthLess10, Px(line));
    width = std::max(width, measure(time->GetText()));

    const bool anyVehicle = input.pCars && input.nCars > 0;
    time->m_bBorderShown = anyVehicle;
    float y = anyVehicle ? 2 * line + 4 : 2 * line + 2;

    // Rows 0 and 1 are taken. Of the 130, 128 are left for vehicles, enough for 32 of them with
    // four lines each; further lines are dropped.
    size_t next = 2;
    if (!m_Kin3.m_bNoVehicles && input.pCars) {
        const double mps2Accel = AppObject() ? AppObject()->GetMpss2G() : 1.0;
        // The unit texts once per update: the numbers before them hold no unit.
        std::wstring velUnit = L" [km/h]", wayUnit = L" [m]", accUnit = L" [m/s\u00B2]";
        ReplaceVelUnitStringBr(velUnit);
        ReplaceWayUnitStringBr(wayUnit);
        if (const KZVLib::CKZVWinApp* app = AppObject()) app->ReplaceAccelUnitStringBr(accUnit, 0);

        auto addLine = [&](const std::string& number, const std::wstring& unit) {
            if (next >= m_StatusLabels.size()) return;
            dui::Label* label = m_StatusLabels[next++];
            label->SetText(Wide(number) + unit);
            label->m_bVisible = true;
            label->SetBounds(Px(5), Px(y), kWidthLess10, Px(line));
            width = std::max(width, measure(label->GetText()));
            y += line;
        };
        for (int32_t i = 0; i < input.nCars && next < m_StatusLabels.size(); ++i) {
            CCar& car = input.pCars[i];
            if (!car.IsActive()) continue;
            CDataSet d;
            if (!car.GetCarDataForTime(t, d)) continue;
            // Numbered by slot, so a vehicle keeps its number when one before it is inactive.
            const int n = i + 1;
            if (m_Options.m_bDispVel) addLine(KZVLib::FormatC("v%d=%.1lf", n, d.vel.Length() * g_Mps2Vel), velUnit);
            if (m_Options.m_bDispDist)
                addLine(KZVLib::FormatC("s%d=%.1lf", n, car.GetDistance(d.way) * g_m2Ft), wayUnit);
            if (m_Options.m_bDispAcc) {
                // The world acceleration along the vehicle's own x and y axes.
                Tensa::Matrix3d r;
                r.Set(d.GetQuat());
                // The columns of the rotation matrix are the vehicle's axes in world coordinates,
                // so a dot product gives the acceleration's part along each axis.
                const Tensa::Vector3d xAxis(r(0, 0), r(1, 0), r(2, 0)), yAxis(r(0, 1), r(1, 1), r(2, 1));
                addLine(KZVLib::FormatC("a%dx=%.1lf", n, xAxis.Dot(d.acc) * mps2Accel), accUnit);
                addLine(KZVLib::FormatC("a%dy=%.1lf", n, yAxis.Dot(d.acc) * mps2Accel), accUnit);
            }
        }
    }
    // The rows shown are one unbroken run from row 2, so hiding can stop at the first hidden one:
    // after a drop from 8 lines to 4, rows 6 to 9 are hidden.
    for (; next < m_StatusLabels.size() && m_StatusLabels[next]->m_bVisible; ++next)
        m_StatusLabels[next]->m_bVisible = false;

    // Position 0 is top left, 1 bottom left, 2 top right, anything else bottom right.
    const int32_t pos = m_Options.m_nTextPos;
    // The added 1 keeps the offset above 0 for a border of 0, since its sign picks the anchor
    // below.
    const float border = float(m_Options.m_nTextBorder) + 1;
    float px = border, py = border;
    if (input.bOwnTarget) {
        if (pos == 0 || pos == 2) py += float(input.nMenuBarHeight);
        py += float(input.nToolBarHeight);
    }
    if (pos != 0 && pos != 1) px = -border;
    if (pos != 0 && pos != 2) py = -border;
    m_pStatusPanel->SetBounds(Px(px), Px(py), Px(width + 10), Px(y + 2));
    // With a border of 4, position 1 gives px = 5 and py = -5: 5 pixels in from the left edge and
    // 5 up from the bottom.
    m_pStatusPanel->SetVerticalAnchor(py < 0 ? dui::ANCHOR_BOTTOM : dui::ANCHOR_TOP);
    m_pStatusPanel->SetHorizontalAnchor(px < 0 ? dui::ANCHOR_RIGHT : dui::ANCHOR_LEFT);

    const StatusColour& text = m_Options.m_TextColor;
    m_pStatusPanel->m_Foreground = dui::ColorSetting(text.r, text.g, text.b, 1.0f);

    UpdateColorBar(input);

    const StatusColour& back = m_Options.m_BackColor;
    const dui::GradientFill background = FadingDown(dui::ColorSetting(back.r, back.g, back.b, 0.75f));
    m_pStatusPanel->m_Background = background;
    if (m_pColorBarPanel) m_pColorBarPanel->m_Background = background;
}

// Hides the panel while the model has no results, otherwise places title, values and bands anew.
// Row 1 is passed over as a gap between the title and the values.
void C3DStatusOverlay::UpdateColorBar(const StatusOverlayInput& input)
{
    if (!m_pColorBarPanel) return;
    if (!m_pFEModel->HasResults()) {
        m_pColorBarPanel->m_bVisible = false;
        return;
    }
    m_pColorBarPanel->m_bVisible = true;
    double minimum = 0, maximum = 0;
    if (!m_pFEModel->GetRange(minimum, maximum)) minimum = maximum = 0;

    dx::Font* font = m_pColorBarPanel->GetFont();
    const float line = float(font ? FontHeight(*font) : m_Options.m_nTextSize) + 1;

    dui::Label* title = m_BarLabels[0];
    title->SetText(GetColorBarTitle(input.strFEKind, input.nFEKind));
    title->SetBounds(Px(5), Px(2), kWidthLess10, Px(line));
    float width = std::max(90.0f, font ? float(MeasureTextWidth(*font, title->GetText())) : 0.0f);

    dx::Font* fixed = g_pFontManager ? g_pFontManager->GetFixedFont().get() : nullptr;
    // Positive numbers start one minus sign further right, so the digits line up.
    const float positiveX = (fixed ? float(MeasureTextWidth(*fixed, L"-")) : 0.0f) + 25;
    const std::vector<ColorBarValue> values = ColorBarValues(minimum, maximum);
    for (int k = 2; k < kColorBarLabels; ++k) {
        const ColorBarValue& v = values[size_t(k - 2)];
        dui::Label* label = m_BarLabels[size_t(k)];
        if (fixed) label->SetFont(fixed);
        label->SetText(v.text);
        label->SetBounds(Px(v.negative ? 25 : positiveX), Px(2 + float(k) * line), kWidthLess10, Px(line));
        if (fixed) width = std::max(width, float(MeasureTextWidth(*fixed, v.text)) + 25);
    }
    // Ten steps between the values over four bands make 2.5 rows a band, starting half-way down
    // row 2 beside the largest value.
    const float band = 2.5f * line;
    for (int k = 0; k < kColorBarBands; ++k)
        m_Bands[size_t(k)]->SetBounds(Px(5), Px(band + 2 + float(k) * band), Px(15), Px(band));

    const float border = float(m_Options.m_nTextBorder) + 1;
    float py = border;
    if (input.bOwnTarget) py += float(input.nMenuBarHeight + input.nToolBarHeight);
    m_pColorBarPanel->SetBounds(Px(-border), Px(py), Px(width + 10), Px(13 * line + 12));
    m_pColorBarPanel->SetVerticalAnchor(dui::ANCHOR_TOP);
    m_pColorBarPanel->SetHorizontalAnchor(dui::ANCHOR_RIGHT);
    const StatusColour& text = m_Options.m_TextColor;
    m_pColorBarPanel->m_Foreground = dui::ColorSetting(text.r, text.g, text.b, 1.0f);
}

void C3DStatusOverlay::OnFEResultSelected(intptr_t kind)
{
    m_pFEModel->SetDisplayMode(kind);
}
