/*
 * Connects the drawing, its viewports, the current tool and the input bar, and holds the settings
 * that new entities get. A command code picks a factory from the tool table; the tool it makes
 * becomes current and hands its finished entities to AddObjects, which styles them and puts them
 * into the drawing. Tools can be stacked: a pushed one remembers its predecessor and the old code
 * until it is popped. The drawing and the bar's control refer back to this object, so switching
 * either one releases the old link before making the new one, and the destructor releases both.
 */
#include "zeichna/tools/DrawHandler.h"

#include "kzvlib/CLocaleText.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/Viewport.h"

#include <array>
#include <cmath>
#include <cwchar>

namespace Zeichna {

namespace {

// The command table: the tool each command code starts. An empty row starts
// no tool.
std::array<DrawHandler::ToolFactory, DrawHandler::kToolCodes>& ToolTable()
{
    // Built on the first call, so the static initialisers of the tools can register in any order,
    // whichever source is initialised first. The braces set the rows to null.
    static std::array<DrawHandler::ToolFactory, DrawHandler::kToolCodes> table{};
    return table;
}

// Codes whose tools work only with the input bar.
bool NeedsInputBar(int32_t code)
{
    return code >= 61 && code <= 64;
}

} // namespace

DrawHandler::DrawHandler()
{
    m_font.lfHeight = -12;
    m_font.lfWeight = 400;
    std::wcsncpy(m_font.lfFaceName, L"Arial", 31);
}

// m_pAction is cleared first, so a call coming back during the teardown finds no tool. The bar
// lets go of the tool before it is deleted, and then the control and the drawing let go of this
// object.
DrawHandler::~DrawHandler()
{
    if (m_pAction) {
        DrawAction* tool = m_pAction;
        m_pAction = nullptr;
        if (m_pDrawInput) m_pDrawInput->SetDrawAction(nullptr, 0);
        tool->Delete();
    }
    if (m_pDrawInput) m_pDrawInput->m_pHandler = nullptr;
    if (m_pDxf) m_pDxf->DetachDrawHandler(this);
}

// --- Drawing ---

CDxfDraw* DrawHandler::SetDxfPointer(CDxfDraw* draw)
{
    CDxfDraw* old = m_pDxf;
    if (draw == old) return old;
    if (old) old->DetachDrawHandler(this);
    m_pDxf = draw;
    if (draw) draw->AttachDrawHandler(this);
    for (Viewport* v = m_pFirstViewport; v; v = v->GetNextViewport()) v->RedrawNotify(nullptr, true);
    SetCurrDrawAction(0);
    return old;
}

// Just forgets the drawing: unlike SetDxfPointer with null, it detaches nothing, repaints nothing
// and leaves the tool running.
void DrawHandler::ClearDxfPointer()
{
    m_pDxf = nullptr;
}

RedrawListener* DrawHandler::GetViewport(size_t index) const
{
    Viewport* v = m_pFirstViewport;
    for (; v && index > 0; --index) v = v->GetNextViewport();
    return v;
}

bool DrawHandler::Redraw(bool dropCaches)
{
    if (!m_pDxf) return true;
    return m_pDxf->GetMainBlock()->Redraw(dropCaches);
}

bool DrawHandler::Update()
{
    if (!m_pDxf) return true;
    return m_pDxf->GetMainBlock()->Update();
}

// --- Viewports ---

ViewportIterator DrawHandler::GetViewports() const
{
    return ViewportIterator(m_pFirstViewport);
}

void DrawHandler::SetActiveViewport(Viewport* viewport)
{
    if (viewport == m_pActiveViewport) return;
    if (m_pAction) {
        // The drag and grip tools hold points of the old view.
        if (m_nCurrDrawAction == 1 || m_nCurrDrawAction == 39 || m_nCurrDrawAction == 59)
            SetCurrDrawAction(0);
        else
            m_pAction->Hide();
    }
    // Hide ran with the old view still active, and Show runs with the new one. The tool is tested
    // again because command 0 may have left none.
    m_pActiveViewport = viewport;
    if (m_pAction) m_pAction->Show();
}

void DrawHandler::RedrawAllViewports(bool)
{
    for (Viewport* v = m_pFirstViewport; v; v = v->GetNextViewport()) v->RedrawNotify(nullptr, true);
}

void DrawHandler::ClearGrips()
{
    for (Viewport* v = m_pFirstViewport; v; v = v->GetNextViewport()) v->ClearGrips();
}

// --- Tools ---

void DrawHandler::SetAction(DrawAction* tool, int32_t code)
{
    // Deactivating the current tool to install it again would destroy it.
    if (tool && tool == m_pAction) {
        m_nCurrDrawAction = code;
        return;
    }
    // The bar switches first, while the old tool, whose fields are registered there, still exists.
    if (m_pDrawInput) m_pDrawInput->SetDrawAction(tool, 0);
    if (DrawAction* old = m_pAction) {
        if (m_pActiveViewport) m_pActiveViewport->ShowObjectSnap(false);
        // The old tool is forgotten first: its Deactivate may destroy it.
        m_pAction = nullptr;
        old->Deactivate();
    }
    m_pAction = tool;
    m_nCurrDrawAction = code;
    if (tool) tool->Execute();
}

// Puts a tool on top of the current one, which is hidden but kept. With code 5 current, pushing
// with 39 saves 5 in the new tool for PopAction to restore; a negative code leaves 5 current. Flag
// 1 keeps the option buttons of the tool below.
void DrawHandler::PushAction(DrawAction* tool, int32_t code)
{
    if (!tool) return;
    if (m_pAction) m_pAction->Hide();
    tool->m_pPrevAction = m_pAction;
    tool->m_nSavedCode = m_nCurrDrawAction;
    m_pAction = tool;
    if (code >= 0) m_nCurrDrawAction = code;
    if (m_pDrawInput) m_pDrawInput->SetDrawAction(tool, 1);
    tool->Show();
}

// The link and the saved code are read and reset before Deactivate, which may destroy the tool; it
// comes last and so finds the parent already current. Flag 2 keeps the bar from asking the parent
// again for the buttons that PushAction let it keep.
void DrawHandler::PopAction()
{
    DrawAction* top = m_pAction;
    if (!top) return;
    top->Hide();
    DrawAction* parent = top->m_pPrevAction;
    const int32_t code = top->m_nSavedCode;
    top->m_pPrevAction = nullptr;
    top->m_nSavedCode = -1;
    if (m_pDrawInput) m_pDrawInput->SetDrawAction(parent, 2);
    m_pAction = parent;
    m_nCurrDrawAction = code;
    top->Deactivate();
}

// A code outside the table, or one with an empty row, starts no tool but still ends the old one
// and becomes current. ShowDrawInput is called just for codes 61 to 64, so other commands do not
// bring up the bar; without a control those four get no tool.
void DrawHandler::SetCurrDrawAction(int32_t code)
{
    if (code == m_nCurrDrawAction) return;
    DrawAction* tool = nullptr;
    if (code >= 0 && code < kToolCodes && ToolTable()[size_t(code)]) {
        if (!NeedsInputBar(code) || ShowDrawInput()) tool = ToolTable()[size_t(code)](*this);
    }
    SetAction(tool, code);
}

void DrawHandler::SetToolFactory(int32_t code, ToolFactory factory)
{
    if (code >= 0 && code < kToolCodes) ToolTable()[size_t(code)] = factory;
}

DrawHandler::ToolFactory DrawHandler::GetToolFactory(int32_t code)
{
    return code >= 0 && code < kToolCodes ? ToolTable()[size_t(code)] : nullptr;
}

// --- Input bar ---

void DrawHandler::SetInputBar(DrawInputBar* bar, CDrawControlEdit* control)
{
    m_pInputBar = bar;
    // Without a bar the control is dropped too. An unchanged control is left alone, so the input
    // going on in it is not disturbed.
    if (!bar) control = nullptr;
    if (control == m_pDrawInput) return;
    if (CDrawControlEdit* old = m_pDrawInput) {
        old->SetDrawAction(nullptr, 0);
        old->m_pHandler = nullptr;
    }
    m_pDrawInput = control;
    if (control) {
        // Set before the running tool is handed over, so the control can already reach its handler
        // while it takes the tool.
        control->m_pHandler = this;
        control->SetDrawAction(m_pAction, 0);
    }
}

// The result tells whether a control is attached, not whether the bar has become visible.
bool DrawHandler::ShowDrawInput()
{
    if (m_pInputBar && !m_pInputBar->IsBarVisible()) m_pInputBar->ShowBar();
    return m_pDrawInput != nullptr;
}

void DrawHandler::BeginInput(wchar_t ch)
{
    if (m_pDrawInput) m_pDrawInput->SetInitText(ch);
}

void DrawHandler::EndInput()
{
    if (m_pDrawInput) m_pDrawInput->OnExecute();
}

bool DrawHandler::SetInput(Tavlin::DDXEdit* field, unsigned promptId, bool append)
{
    return m_pDrawInput ? m_pDrawInput->SetInput(field, promptId, append) : false;
}

void DrawHandler::NextInput(unsigned promptId)
{
    if (m_pDrawInput) m_pDrawInput->NextInput(promptId);
}

int DrawHandler::UpdateInput(int direction)
{
    return m_pDrawInput ? m_pDrawInput->UpdateInput(direction) : 1;
}

// --- Adding entities ---

void DrawHandler::PrepareObject(Entity* entity)
{
    // A drawing must be set by now, since the linetype scale comes from it. The fill below applies
    // just to a CDxfObject.
    entity->SetColor(m_crActColor);
    entity->SetLinetypeCentered(m_bLinetypeCentered);
    entity->SetLinetypeScale(m_pDxf->GetLinetypeScaleForNewObjects());
    if (auto* obj = dynamic_cast<CDxfObject*>(entity)) {
        obj->SetFillColor(m_crActFillColor);
        obj->SetFillStyleEx(GetActFillStyleEx());
    }
}

void DrawHandler::AddObjects(const util::ref_ptr<Entity>* entities, size_t count)
{
    m_pDxf->SelectNone();
    // Counted before the loop: in a block of 5 entities first is 5, which tells GroupNewObjects
    // where the new ones begin. Two or more are grouped, a single one is not.
    const auto first = static_cast<size_t>(m_pDxf->GetMainBlock()->GetNumEntities());
    for (size_t i = 0; i < count; ++i) {
        PrepareObject(entities[i].get());
        m_pDxf->AddEntityImpl(entities[i].get(), true);
    }
    if (count > 1) m_pDxf->GroupNewObjects(first, 0);
    m_pDxf->GetMainBlock()->Redraw(true);
}

// The reference holds the entity for the whole call and serves as the array of one that AddObjects
// expects.
void DrawHandler::AddObjectImpl(Entity* entity)
{
    const util::ref_ptr<Entity> held(entity);
    AddObjects(&held, 1);
}

// --- Snapping ---

bool DrawHandler::SnapPoint(Tensa::Vector3f& point)
{
    // Object snap goes before the grid, so a point found on an object is not moved to a grid
    // point.
    if ((m_nSnapFlags & 2u) && m_pActiveViewport && m_pActiveViewport->SnapObjects(point)) return true;
    if (m_nSnapFlags & 1u) {
        const float unit = m_fSnapUnit;
        // A profile value that is no number reads as 0: no grid to snap to.
        if (!(unit > 0.0f) || !std::isfinite(unit)) return false;
        // Rounds to the nearest multiple, halves upwards: with unit 0.5, 1.3 gives floor(2.6 +
        // 0.5) = 3 and so 1.5, and -0.25 gives 0. z stays as it is.
        point.x = std::floor(point.x / unit + 0.5f) * unit;
        point.y = std::floor(point.y / unit + 0.5f) * unit;
        return true;
    }
    return false;
}

bool DrawHandler::IsRunningObjectSnapEnabled(int mode) const
{
    return mode >= 0 && mode < 32 && (m_nRunningSnapModes >> mode & 1u) != 0;
}

void DrawHandler::EnableRunningObjectSnap(int mode, bool on)
{
    if (mode >= 0 && mode < 32) SetFlag(m_nRunningSnapModes, 1u << mode, on);
}

// --- Settings ---

int DrawHandler::GetActFillStyleEx() const
{
    // 0 means no fill, so a stored style is reported one higher: stored 2 reads as 3.
    return (m_nActStyle & StyleFill) ? m_nActFillStyle + 1 : 0;
}

void DrawHandler::SetActFillStyleEx(int n)
{
    if (n > 0) {
        m_nActStyle |= StyleFill;
        m_nActFillStyle = static_cast<uint16_t>(n - 1);
    } else {
        // Only the flag goes; the stored fill style stays.
        m_nActStyle &= static_cast<uint16_t>(~StyleFill);
    }
}

void DrawHandler::SetActSplineMode(uint8_t m)
{
    m_nSplineMode = m;
    SetFlag(m_nActStyle, StyleSplineFit, m != 0);
}

namespace {

// Folds two flag bits into one number: 0 for neither, 1 for a, 2 for b, 3 for both.
int GetEndStyle(uint16_t style, uint16_t a, uint16_t b)
{
    if ((style & a) && (style & b)) return 3;
    if (style & a) return 1;
    if (style & b) return 2;
    return 0;
}

// Both bits are cleared first, so a value outside 1 to 3 leaves neither set.
void SetEndStyle(uint16_t& style, uint16_t a, uint16_t b, int s)
{
    style &= static_cast<uint16_t>(~(a | b));
    if (s == 1)
        style |= a;
    else if (s == 2)
        style |= b;
    else if (s == 3)
        style |= a | b;
}

} // namespace

int DrawHandler::GetActLineStartStyle() const
{
    return GetEndStyle(m_nActStyle, StyleStartA, StyleStartB);
}

void DrawHandler::SetActLineStartStyle(int s)
{
    SetEndStyle(m_nActStyle, StyleStartA, StyleStartB, s);
}

int DrawHandler::GetActLineEndStyle() const
{
    return GetEndStyle(m_nActStyle, StyleEndA, StyleEndB);
}

void DrawHandler::SetActLineEndStyle(int s)
{
    SetEndStyle(m_nActStyle, StyleEndA, StyleEndB, s);
}

// --- Profile ---

namespace {

constexpr wchar_t kSettings[] = L"SETTINGS";
constexpr wchar_t kParameters[] = L"PARAMETERS";

float ReadFloat(const wchar_t* section, const wchar_t* key, const wchar_t* def)
{
    return static_cast<float>(KZVLib::LeadingDouble(g_LibSettings.GetProfileString(section, key, def)));
}

// Six decimals are kept, so 0.0000004 is stored as 0.000000. The digits are plain ASCII, so they
// can be widened one character at a time.
void WriteFloat(const wchar_t* section, const wchar_t* key, float value)
{
    const std::string text = KZVLib::FormatC("%f", double(value));
    g_LibSettings.WriteProfileString(section, key, std::wstring(text.begin(), text.end()));
}

} // namespace

void DrawHandler::LoadDefaults()
{
    g_LibSettings.LoadDefaults();
    m_fActTextHeight = ReadFloat(kSettings, L"CHEIGHT", L"0.4");
    // Not kept in the profile.
    m_crActFillColor = 0;
    m_nActFillStyle = 0;
    m_fLeftWidth = 0.0f;
    m_fRightWidth = 0.0f;
    m_nSnapFlags = static_cast<uint32_t>(g_LibSettings.GetProfileInt(kParameters, L"SNAP2GRID", 0));
    m_fSnapUnit = ReadFloat(kParameters, L"GRIDWIDTH", L"0.5");
    // The profile holds the opposite sense: SHIFTADD 1, also the default, makes m_bPickAdd false.
    // SaveDefaults turns it round again.
    m_bPickAdd = g_LibSettings.GetProfileInt(kParameters, L"SHIFTADD", 1) == 0;
    m_nAperture = g_LibSettings.GetProfileInt(kParameters, L"APERTURE", 20);
    m_bLinetypeCentered = g_LibSettings.GetProfileInt(kParameters, L"LTCENTERED", 0) != 0;
    m_bPLineGen = g_LibSettings.GetProfileInt(kParameters, L"PLINEGEN", 1) != 0;
    m_bHighlight = g_LibSettings.GetProfileInt(kParameters, L"HIGHLIGHT", 0) != 0;
    m_fDimTextHeight = ReadFloat(kParameters, L"DIMTEXTHEIGHT", L"0.2");
    m_fDimArrowLength = ReadFloat(kParameters, L"DIMARROWLENGTH", L"0.01");
    m_nDimArrowLengthMode = g_LibSettings.GetProfileInt(kParameters, L"DIMARROWLENGTHMODE", 0);
    m_font.lfPitchAndFamily = static_cast<uint8_t>(g_LibSettings.GetProfileInt(kParameters, L"TEXT_PITCHFAMILY", 2));
    m_font.lfCharSet = static_cast<uint8_t>(g_LibSettings.GetProfileInt(kParameters, L"TEXT_CHARSET", 1));
}

// Sections and keys have to match those in LoadDefaults, or a value would not come back. The fill
// values and widths that are reset there are not written.
void DrawHandler::SaveDefaults()
{
    g_LibSettings.SaveDefaults();
    WriteFloat(kSettings, L"CHEIGHT", m_fActTextHeight);
    g_LibSettings.WriteProfileInt(kParameters, L"SNAP2GRID", static_cast<int>(m_nSnapFlags));
    WriteFloat(kParameters, L"GRIDWIDTH", m_fSnapUnit);
    g_LibSettings.WriteProfileInt(kParameters, L"SHIFTADD", m_bPickAdd ? 0 : 1);
    g_LibSettings.WriteProfileInt(kParameters, L"APERTURE", m_nAperture);
    g_LibSettings.WriteProfileInt(kParameters, L"LTCENTERED", m_bLinetypeCentered ? 1 : 0);
    g_LibSettings.WriteProfileInt(kParameters, L"PLINEGEN", m_bPLineGen ? 1 : 0);
    g_LibSettings.WriteProfileInt(kParameters, L"HIGHLIGHT", m_bHighlight ? 1 : 0);
    WriteFloat(kParameters, L"DIMTEXTHEIGHT", m_fDimTextHeight);
    WriteFloat(kParameters, L"DIMARROWLENGTH", m_fDimArrowLength);
    g_LibSettings.WriteProfileInt(kParameters, L"DIMARROWLENGTHMODE", m_nDimArrowLengthMode);
    g_LibSettings.WriteProfileInt(kParameters, L"TEXT_PITCHFAMILY", m_font.lfPitchAndFamily);
    g_LibSettings.WriteProfileInt(kParameters, L"TEXT_CHARSET", m_font.lfCharSet);
}

} // namespace Zeichna
