// The controller's commands on the drawing and its selection: tools started
// directly, the dialogs of the selection and the settings, blocks, text
// styles and extrusion.
#include "zeichna/tools/DrawHandler.h"

#include "platform/fw/MessageService.h"
#include "platform/util/CopyOp.h"
#include "platform/util/Vector.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/entities/PropertyItem.h"
#include "zeichna/survey/RoadProps.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandlerDialogs.h"

#include <array>
#include <cmath>
#include <cwchar>
#include <numbers>
#include <string_view>
#include <vector>

namespace Zeichna {

namespace {

// Null means that the tool is not registered. The three variables are zeroed before any dynamic
// initialisation, so tools may register from static objects in other source files without losing
// their entry.
std::array<DrawHandler::VertexToolFactory, DrawHandler::kVertexTools> s_vertexTools{};
DrawHandler::SplineToolFactory s_splineTool = nullptr;
DrawHandler::PointCloudToolFactory s_pointCloudTool = nullptr;

// Survey meshes and limit-method diagrams bring their own attribute dialog.
bool HasOwnAttributeDialog(const Entity& entity)
{
    // Classes are matched by exact name, so their headers are not needed here. A class that is
    // renamed, or derived under a new name, falls through to the common properties dialog.
    const std::string_view name = entity.GetRuntimeClass()->m_lpszClassName;
    return name == "CMesh4Object" || name == "CMesh3Object" || name == "CLimitMethodObject";
}

// A language string with the block name, and for the second question also
// the number of references, put in for its conversions. The text is used as
// a pattern only when its conversions are exactly those (%s or %1 for the
// name, %d or %2 for the count, %% for a percent sign); otherwise the
// built-in question is asked.
bool FillQuestion(const std::wstring& pattern, const std::wstring& name, const int* count, std::wstring& out)
{
    // Clearing first matters because a failed call can leave half a text behind, and
    // RedefineQuestion passes the same string again for the built-in question.
    out.clear();
    // Counts the conversions met so far and thereby fixes their order, name first and count
    // second. For name A and count 3, "%s: %d" gives "A: 3", while "%2: %1" fails at once because
    // the count comes before the name.
    int used = 0;
    const int wanted = count ? 2 : 1;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%') {
            out += pattern[i];
            continue;
        }
        // A percent sign at the very end has no conversion after it, so the pattern is refused.
        if (++i >= pattern.size()) return false;
        wchar_t c = pattern[i];
        if (c == L'%') {
            out += L'%';
            continue;
        }
        // Skips one length letter, so %ls and %ld count as %s and %d. Widths and a second l are
        // not understood and make the pattern fail.
        if (c == L'l' && i + 1 < pattern.size()) c = pattern[++i];
        const bool isName = used == 0 && (c == L's' || c == L'S' || c == L'1');
        // Without a count this is never true, so a pattern that asks for a number is refused
        // instead of showing an invented one.
        const bool isCount = used == 1 && count && (c == L'd' || c == L'i' || c == L'u' || c == L'2');
        if (isName)
            out += name;
        else if (isCount)
            out += std::to_wstring(*count);
        else
            return false;
        ++used;
    }
    // Catches patterns with too few conversions, such as one that names the block but leaves out
    // the number of references.
    return used == wanted;
}

std::wstring RedefineQuestion(const std::wstring& name, int32_t references)
{
    // Picks both the language string and the number of conversions it must have; the two have to
    // agree or FillQuestion refuses the text.
    const bool used = references > 0;
    const int count = references;
    std::wstring pattern;
    std::wstring text;
    if (LoadLanguageString(used ? 40745u : 40744u, pattern) &&
        FillQuestion(pattern, name, used ? &count : nullptr, text))
        return text;
    // The result needs no test: each built-in pattern holds exactly the conversions that go with
    // its count argument.
    FillQuestion(used ? L"The block %s is used by %d references.\nDo you want to redefine it?"
                      : L"The block %s already exists.\nDo you want to redefine it?",
                 name, used ? &count : nullptr, text);
    return text;
}

std::wstring LanguageText(unsigned id)
{
    std::wstring text;
    LoadLanguageString(id, text);
    return text;
}

// The lines of a text typed into the text-style dialog: every run of
// carriage returns and line feeds is one break, and breaks before the first
// line and after the last give no lines.
std::vector<std::wstring> SplitLines(const std::wstring& contents)
{
    // For "\r\nA\r\n\r\nB\n" the result is A and B; the empty line between them disappears. A text
    // of breaks alone gives an empty vector, which callers have to expect.
    std::vector<std::wstring> lines;
    size_t i = 0;
    while (i < contents.size()) {
        while (i < contents.size() && (contents[i] == L'\r' || contents[i] == L'\n')) ++i;
        const size_t start = i;
        while (i < contents.size() && contents[i] != L'\r' && contents[i] != L'\n') ++i;
        // After trailing breaks both positions stand at the end of the text, and this test keeps
        // an empty last line out.
        if (i > start) lines.push_back(contents.substr(start, i - start));
    }
    return lines;
}

std::vector<util::ref_ptr<Entity>> SelectedEntities(const CDxfDraw& draw)
{
    // A snapshot that holds references: callers change the selection or add entities while they go
    // through it, which would disturb a live iterator.
    std::vector<util::ref_ptr<Entity>> out;
    for (auto it = draw.GetSelection(); !it.IsDone(); it.Next()) out.emplace_back(it.CurrentItem());
    return out;
}

} // namespace

// --- Tools started directly ---

void DrawHandler::SetVertexToolFactory(DirectTool kind, VertexToolFactory factory)
{
    // The range is tested before the cast, since a negative kind would otherwise turn into a huge
    // index.
    if (kind >= 0 && kind < kVertexTools) s_vertexTools[size_t(kind)] = factory;
}

void DrawHandler::SetSplineToolFactory(SplineToolFactory factory)
{
    s_splineTool = factory;
}

void DrawHandler::SetPointCloudToolFactory(PointCloudToolFactory factory)
{
    s_pointCloudTool = factory;
}

void DrawHandler::ChamferPoint(CDxfLine* line, int vertex)
{
    // The input bar has to be up before the tool is made. If it cannot be shown or no factory is
    // registered, the current tool stays in place. The code -1 marks a tool that has no row in the
    // command table.
    if (!ShowDrawInput()) return;
    if (auto make = s_vertexTools[ToolChamferPoint]) SetAction(make(*this, line, vertex), -1);
}

void DrawHandler::FilletPoint(CDxfLine* line, int vertex)
{
    if (!ShowDrawInput()) return;
    if (auto make = s_vertexTools[ToolFilletPoint]) SetAction(make(*this, line, vertex), -1);
}

void DrawHandler::JoinPoint(CDxfLine* line)
{
    // Joining works on the line as a whole, so the vertex argument is a fixed 0, and the tool
    // starts without asking for the input bar.
    if (auto make = s_vertexTools[ToolJoinPoint]) SetAction(make(*this, line, 0), -1);
}

void DrawHandler::SplineTangents(DxfSpline* spline)
{
    if (s_splineTool) SetAction(s_splineTool(*this, spline), -1);
}

void DrawHandler::Explode()
{
    // Unlike the tools above, this one has a row in the command table and is installed under its
    // own code, so GetCurrDrawAction can tell it apart.
    constexpr int32_t kExplode = 67;
    if (ToolFactory make = GetToolFactory(kExplode)) SetAction(make(*this), kExplode);
}

void DrawHandler::PointCloudSelect(int code)
{
    // The code is used twice: the factory receives it to make the tool, and SetAction receives it
    // as the command code.
    if (s_pointCloudTool) SetAction(s_pointCloudTool(*this, code), code);
}

// --- Road sheets and object properties ---

void DrawHandler::OpenRoadPage(void* parent, int kind, uint16_t group)
{
    // The sheets build their road in the drawing.
    if (!m_pDxf) return;
    // Group 0 stands for no existing road and skips the search. If a street sheet is asked for but
    // the group belongs to a crossing, the crossing's kind wins and its sheet opens. A group that
    // is not found still opens the requested sheet, with null properties. A kind other than these
    // two opens nothing.
    RoadProps* props = group != 0 ? m_pDxf->FindRoadProps(group) : nullptr;
    if (props) kind = props->GetKind();
    if (kind == RoadProps::KindStreet)
        DrawDialogs().RoadSheet(DrawHandlerDialogs::StreetSheet, *m_pDxf, group, LanguageText(450), props, parent);
    else if (kind == RoadProps::KindCross)
        DrawDialogs().RoadSheet(DrawHandlerDialogs::CrossSheet, *m_pDxf, group, LanguageText(451), props, parent);
}

void DrawHandler::PropertiesDlg(void* parent)
{
    if (!m_pDxf) return;
    Entity* first = m_pDxf->GetFirstSelected();
    // The special dialog takes one object, so a selection of several goes to the common dialog
    // even when all of them are of such a class.
    if (first && m_pDxf->HasSingleSelection() && HasOwnAttributeDialog(*first)) {
        // Keeps the object alive until the dialog returns, even if it is removed from the drawing
        // in the meantime.
        const util::ref_ptr<Entity> keep(first);
        DrawDialogs().ObjectAttributesDlg(*first, parent, *m_pDxf);
        return;
    }
    DrawDialogs().PropertiesDlg(*this, parent);
}

void DrawHandler::GetProperty(PropertyItem& item) const
{
    // Lengths are stored without this factor and shown with it. With a factor of 1000 a text
    // height of 0.4 appears as 400, and SetProperty turns 400 back into 0.4. The linetype scale is
    // a plain ratio and is not converted.
    const double lengthFactor = g_LibSettings.GetLengthFactor();
    switch (item.GetID()) {
    case Entity::PropColor: item.SetColor(m_crActColor); break;
    case Entity::PropLayer:
        if (m_pDxf) item.SetIndex(m_pDxf->GetLayers()->GetActiveIndex());
        break;
    case Entity::PropLinetype:
        if (m_pDxf) item.SetIndex(m_pDxf->GetLinetypes()->GetActiveIndex());
        break;
    case Entity::PropLinetypeScale:
        if (m_pDxf) item.SetDouble(m_pDxf->GetLinetypeScaleForNewObjects());
        break;
    case Entity::PropLinetypeCentered: item.SetBool(m_bLinetypeCentered); break;
    case CDxfObject::PropFillStyle: item.SetIndex(GetActFillStyleEx()); break;
    case CDxfObject::PropFillColor: item.SetColor(m_crActFillColor); break;
    case CDxfObject::PropShowDimension: item.SetBool(IsActShowDimension()); break;
    case CDxfObject::PropDimTextHeight: item.SetDouble(double(m_fDimTextHeight) * lengthFactor); break;
    case CDxfObject::PropLineStartStyle: item.SetIndex(GetActLineStartStyle()); break;
    case CDxfObject::PropLineEndStyle: item.SetIndex(GetActLineEndStyle()); break;
    case CDxfPoint::PropPointStyle: item.SetIndex(m_nPointStyle); break;
    case CDxfLine::PropPLineGen: item.SetBool(m_bPLineGen); break;
    case CDxfLine::PropSplineMode: item.SetIndex(m_nSplineMode); break;
    case CDxfText::PropFont: {
        std::wstring text(m_font.lfFaceName, std::wcslen(m_font.lfFaceName));
        // Only a weight of exactly 700 is named bold. A face called Text with weight 700 and
        // italic set reads "Text; bold; italic".
        if (m_font.lfWeight == 700) text += L"; bold";
        if (m_font.lfItalic) text += L"; italic";
        item.SetText(text);
        break;
    }
    case CDxfText::PropAlignment: item.SetIndex(CDxfText::FromAlignment(m_nTextAlignment)); break;
    case CDxfText::PropHeight: item.SetDouble(double(m_fActTextHeight) * lengthFactor); break;
    default: break;
    }
}

void DrawHandler::SetProperty(const PropertyItem& item)
{
    const double lengthFactor = g_LibSettings.GetLengthFactor();
    // Table entries only by an index the table has.
    const auto activate = [](SymbolTable* table, int index) {
        // With three entries the indices 0 to 2 pass, while -1 and 3 leave the active entry as it
        // is.
        if (index >= 0 && static_cast<uint64_t>(index) < table->GetNumItems()) table->Activate(index);
    };
    switch (item.GetID()) {
    case Entity::PropColor: m_crActColor = item.GetColor(); break;
    case Entity::PropLayer:
        if (m_pDxf) activate(m_pDxf->GetLayers(), item.GetIndex());
        break;
    case Entity::PropLinetype:
        if (m_pDxf) activate(m_pDxf->GetLinetypes(), item.GetIndex());
        break;
    case Entity::PropLinetypeScale:
        if (m_pDxf) m_pDxf->SetLinetypeScaleForNewObjects(item.GetDouble());
        break;
    case Entity::PropLinetypeCentered: m_bLinetypeCentered = item.GetBool(); break;
    case CDxfObject::PropFillStyle: SetActFillStyleEx(item.GetIndex()); break;
    case CDxfObject::PropFillColor: m_crActFillColor = item.GetColor(); break;
    case CDxfObject::PropShowDimension: SetActShowDimension(item.GetBool()); break;
    case CDxfObject::PropDimTextHeight: m_fDimTextHeight = static_cast<float>(item.GetDouble() / lengthFactor); break;
    case CDxfObject::PropLineStartStyle: SetActLineStartStyle(item.GetIndex()); break;
    case CDxfObject::PropLineEndStyle: SetActLineEndStyle(item.GetIndex()); break;
    case CDxfPoint::PropPointStyle: m_nPointStyle = item.GetIndex(); break;
    case CDxfLine::PropPLineGen: m_bPLineGen = item.GetBool(); break;
    case CDxfLine::PropSplineMode: SetActSplineMode(static_cast<uint8_t>(item.GetIndex())); break;
    case CDxfText::PropAlignment:
        m_nTextAlignment = CDxfText::ToAlignment(static_cast<CDxfText::Justify>(item.GetIndex()));
        break;
    case CDxfText::PropHeight: m_fActTextHeight = static_cast<float>(item.GetDouble() / lengthFactor); break;
    default: break;
    }
}

// --- Transformation dialogs ---

void DrawHandler::MoveSel3DDlg(void* parent)
{
    // The command code goes to 0 before the dialog opens. The result and the values are not used
    // afterwards, so any change to the selection has to be made by the dialog itself through the
    // handler it gets.
    SetCurrDrawAction(0);
    Tensa::Vector3f values(0.0f, 0.0f, 0.0f);
    DrawDialogs().MoveDlg(*this, parent, MoveDlgRequest{1, true, true, nullptr}, values);
}

void DrawHandler::ScaleSel3DDlg(void* parent)
{
    SetCurrDrawAction(0);
    Tensa::Vector3f values(0.0f, 0.0f, 0.0f);
    // Shares MoveDlg with the other transformation commands; the first number of the request is
    // what differs from MoveSel3DDlg, and each caller in this group passes its own.
    DrawDialogs().MoveDlg(*this, parent, MoveDlgRequest{0, true, true, nullptr}, values);
}

void DrawHandler::RotSel3DDlg(void* parent)
{
    SetCurrDrawAction(0);
    Tensa::Vector3d angles(0.0, 0.0, 0.0);
    // The orientation is adjusted only after a confirmed rotation; a cancelled dialog leaves the
    // drawing alone.
    if (DrawDialogs().RotDlg(*this, parent, true, angles) && m_pDxf) m_pDxf->AdjustNVectOrient();
}

void DrawHandler::ZoomSelDlg(void* parent)
{
    SetCurrDrawAction(0);
    DrawDialogs().ZoomDlg(*this, parent);
}

bool DrawHandler::MoveSel3DDlgWODxf(void* parent, Tensa::Vector3d& vector)
{
    // The dialog works in float, so the double result carries only about seven significant digits.
    // Unlike the scale and rotation variants, this one does not touch the current command code.
    Tensa::Vector3f values(0.0f, 0.0f, 0.0f);
    if (!DrawDialogs().MoveDlg(*this, parent, MoveDlgRequest{5, false, false, nullptr}, values)) return false;
    vector = Tensa::Vector3d(values.x, values.y, values.z);
    return true;
}

bool DrawHandler::MoveSel3DDlgDimWODxf(void* parent, Tensa::Vector3f& vector)
{
    // A separate copy, so the proposal stays fixed while the dialog changes values. The caller's
    // vector is written only after confirmation.
    const Tensa::Vector3f proposed = vector;
    Tensa::Vector3f values = vector;
    if (!DrawDialogs().MoveDlg(*this, parent, MoveDlgRequest{3, false, false, &proposed}, values)) return false;
    vector = values;
    return true;
}

bool DrawHandler::ScaleSel3DDlgWODxf(void* parent, Tensa::Vector3d& vector)
{
    SetCurrDrawAction(0);
    Tensa::Vector3f values(0.0f, 0.0f, 0.0f);
    if (!DrawDialogs().MoveDlg(*this, parent, MoveDlgRequest{4, false, false, nullptr}, values)) return false;
    vector = Tensa::Vector3d(values.x, values.y, values.z);
    return true;
}

bool DrawHandler::RotSel3DDlgWODxf(void* parent, Tensa::Vector3d& vector)
{
    SetCurrDrawAction(0);
    Tensa::Vector3d angles(0.0, 0.0, 0.0);
    if (!DrawDialogs().RotDlg(*this, parent, false, angles)) return false;
    vector = angles;
    return true;
}

// --- Saving the selection ---

void DrawHandler::SaveDxfDlg(void* parent)
{
    // Saving needs a drawing but no prior test for a selection. A failed write is reported only if
    // the drawing has elements, so an empty drawing ends without a message.
    if (!m_pDxf) return;
    SaveFileRequest request;
    request.defaultExt = L".dxf";
    request.fileName = L"*.dxf;*.idf";
    request.flags = 0x800006;
    request.filter = LanguageText(1188);
    std::wstring path;
    if (!DrawDialogs().SaveFileDlg(parent, request, path)) return;
    // A file that could not be written must not pass for saved.
    if (!SaveSelected(m_pDxf, path) && m_pDxf->HasElements())
        fw::ShowMessage(L"The file could not be written:\n" + path, fw::MB_OK | fw::MB_ICONERROR);
}

// --- Blocks ---

void DrawHandler::BInsertDlg(void* parent, int (*chooser)(void* parent, std::wstring& path))
{
    SetCurrDrawAction(0);
    DrawDialogs().BInsertDlg(*this, parent, chooser);
}

void DrawHandler::BMakeDlg(void* parent, int mode)
{
    SetCurrDrawAction(0);
    BlockMakeValues values;
    if (!DrawDialogs().BMakeDlg(*this, mode, parent, values)) return;
    // Tested after the dialog because the drawing and the selection are needed from here on, and
    // without them there is nothing to put into the block.
    if (!m_pDxf || !m_pDxf->HasSelection()) return;
    // A name the main block answers to would leave the new block outside the
    // table, and the entities moved into it lost.
    if (values.name.empty()) return;
    util::ref_ptr<Block> block(m_pDxf->GetBlock(values.name));
    if (!block) {
        // GetBlock found no block, but the table can still have an entry that answers to this
        // name; then no second one is made and the command ends without a change.
        if (m_pDxf->GetBlocks()->FindItemAll(values.name, CDxfDraw::kBlockHead) >= 0) return;
        block = util::ref_ptr<Block>(new Block(values.name));
    } else {
        const std::wstring question = RedefineQuestion(values.name, block->GetReferenceCount());
        // The question comes before the block is emptied, so any answer but yes leaves it whole.
        // The Block object itself is kept and refilled, so references that point to it stay valid.
        if (fw::ShowMessage(question, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES) return;
        block->RemoveAllEntities();
    }
    block->SetOrigin(values.basePoint);

    Block* main = m_pDxf->GetMainBlock();
    // The index moves on only when an entity stays in the main block, because a removal brings the
    // next one to the same place. With A, B and C, of which A and B are selected for moving, both
    // are taken at index 0, then C is passed over and the loop ends.
    for (size_t i = 0; i < main->GetNumEntities();) {
        Entity* entity = main->GetEntity(i);
        // A reference showing the block would make it contain itself.
        const bool taken = entity->IsSelected() && !(entity->IsKindOf(BlockRef::GetThisClass()) &&
                                                     static_cast<BlockRef*>(entity)->ReferencesBlock(block.get()));
        if (!taken) {
            ++i;
            continue;
        }
        // Treatment 0 fills the block with copies and leaves the originals in the drawing; any
        // other value moves the entities themselves.
        if (values.treatment == 0) {
            const util::CopyOp copyOp(0x7FFFFFFF);
            const util::ref_ptr<Entity> copy(static_cast<Entity*>(copyOp.Copy(entity)));
            block->AddEntity(copy.get());
            ++i;
        } else {
            // This reference must be taken before RemoveEntity, which may release the last other
            // one and destroy the entity before the block receives it. The notification goes out
            // while the entity is still in the drawing.
            const util::ref_ptr<Entity> held(entity);
            entity->ConvertToBlockNotify();
            m_pDxf->RemoveEntity(i);
            block->AddEntity(held.get());
        }
    }
    m_pDxf->AddBlock(block.get());
    // Treatment 1 puts a reference in place of the moved entities. Inserted at the block's own
    // origin with angle 0 and factors of 1, it shows them where they stood. Other values besides 0
    // leave no reference behind.
    if (values.treatment == 1) {
        const util::ref_ptr<BlockRef> ref(
            new BlockRef(block.get(), block->GetOrigin(), Tensa::Vector3d(0.0, 0.0, 1.0), 0.0, 1.0, 1.0, 1.0));
        m_pDxf->AddEntityImpl(ref.get(), false);
    }
    // Copying leaves the main block unchanged, so only the moving treatments need an update.
    if (values.treatment != 0) main->Update();
}

// --- Style dialogs ---

void DrawHandler::SetLineStyle(void* parent, int withSplineOption, int withFillOptions)
{
    if (!m_pDxf) return;
    DrawDialogs().LineStyleDlg(*this, m_pDxf, withSplineOption, withFillOptions, parent);
}

void DrawHandler::SetTextStyle(void* parent)
{
    if (!m_pDxf) return;
    // The casts to CDxfText further down need a selection of texts alone. When the class test
    // fails, the other entities are passed to Select and the command ends after a redraw, without
    // opening the dialog.
    if (m_pDxf->HasSelection() && !m_pDxf->HasSelection(CDxfText::GetThisClass())) {
        for (const auto& entity : SelectedEntities(*m_pDxf))
            if (!entity->IsKindOf(CDxfText::GetThisClass())) m_pDxf->Select(entity.get(), 1);
        m_pDxf->GetMainBlock()->Redraw(false);
        return;
    }
    // Empty when nothing is selected; the dialog then edits the defaults for new texts.
    const std::vector<util::ref_ptr<Entity>> texts = SelectedEntities(*m_pDxf);
    const bool single = texts.size() == 1;
    m_strTextContents.clear();
    uint32_t color = m_crActColor;
    gdi::LOGFONTW font = m_font;
    m_pTextLayer = nullptr;
    // Each pass overwrites the last, so the dialog starts with the values of the last text. For
    // heights 0.2 and 0.5 it shows 0.5, and confirming gives both texts the height the dialog
    // leaves.
    for (const auto& entity : texts) {
        const auto* text = static_cast<const CDxfText*>(entity.get());
        m_pTextLayer = text->GetLayer();
        m_bTextLayerChosen = 0;
        color = text->GetColor();
        m_fActTextHeight = text->GetHeight();
        font = text->GetFont();
        if (single) m_strTextContents = text->GetContents();
    }
    // In GDI a negative value asks for a character height. The fixed size serves the dialog only,
    // as the real height travels in m_fActTextHeight.
    font.lfHeight = -16;

    if (DrawDialogs().TextStyleDlg(*this, parent, font, color)) {
        // With no text selected the confirmed colour and font become the defaults; the height is
        // already in its member and needs no copy.
        if (texts.empty()) {
            m_crActColor = color;
            m_font = font;
        } else {
            for (const auto& entity : texts) {
                auto* text = static_cast<CDxfText*>(entity.get());
                text->SetColor(color);
                text->SetHeight(m_fActTextHeight);
                text->SetFont(font);
                // Without the flag every text keeps its own layer; otherwise a selection across
                // several layers would be gathered on the last text's layer.
                if (m_bTextLayerChosen && m_pTextLayer) text->SetLayer(m_pTextLayer);
            }
            // An emptied text field changes nothing, so a text cannot be wiped through this
            // dialog. Contents are also left alone when several texts are selected.
            if (single && !m_strTextContents.empty()) {
                auto* text = static_cast<CDxfText*>(texts.front().get());
                const std::vector<std::wstring> lines = SplitLines(m_strTextContents);
                if (!lines.empty()) text->SetContents(lines.front());
                const Tensa::Vector3f at = text->GetPosition();
                const float angle = text->GetAngle();
                const double h = m_fActTextHeight;
                // Further lines go down the page of the text, one height each.
                const double across = std::numbers::pi / 2.0 - double(angle);
                for (size_t k = 1; k < lines.size(); ++k) {
                    const double x = at.x + double(k) * h * std::cos(across);
                    const double y = at.y - double(k) * h * std::sin(across);
                    m_pDxf->AppendToText(static_cast<float>(x), static_cast<float>(y), at.z, m_fActTextHeight, angle,
                                         lines[k].c_str(), m_crActColor, m_nActStyle, 0, &font, nullptr);
                }
            }
            // One update after all texts are changed and further lines are added.
            m_pDxf->GetMainBlock()->Update();
        }
    }
    m_strTextContents.clear();
    m_pTextLayer = nullptr;
}

void DrawHandler::OptionsDlg(void* parent)
{
    // The dialog edits this copy, so cancelling needs no undo. An option added to the dialog has
    // to be loaded above the call and written back below it.
    DxfOptionsValues values;
    values.objectSnap = IsSnapObjectsEnabled();
    values.gridSnap = IsSnapGridEnabled();
    values.snapUnit = m_fSnapUnit;
    values.handleColor = GetUnselectedGripColor();
    values.selectedHandleColor = GetSelectedGripColor();
    values.highlightColor = GetHighlightColor();
    // The dialog asks the opposite question, so the value is inverted here and again when it is
    // stored; both places must change together.
    values.notPickAdd = !m_bPickAdd;
    values.highlight = m_bHighlight;
    values.minTriangulationDistance = g_LibSettings.m_fMinTriangDist;
    if (!DrawDialogs().OptionsDlg(parent, values)) return;
    EnableSnapObjects(values.objectSnap);
    EnableSnapGrid(values.gridSnap);
    m_fSnapUnit = values.snapUnit;
    SetUnselectedGripColor(values.handleColor);
    SetSelectedGripColor(values.selectedHandleColor);
    SetHighlightColor(values.highlightColor);
    m_bPickAdd = !values.notPickAdd;
    m_bHighlight = values.highlight;
    // Belongs to the global library settings, so unlike the snap and pick options it is not
    // limited to this handler.
    g_LibSettings.m_fMinTriangDist = values.minTriangulationDistance;
    if (m_pDxf) m_pDxf->GetMainBlock()->Redraw(false);
}

// --- Extrusion ---

void DrawHandler::Extrude()
{
    if (!m_pDxf || !m_pDxf->HasSelection()) return;
    SetCurrDrawAction(0);
    const Tensa::Vector3f proposed(0.0f, 0.0f, 1.0f);
    // Starts at one unit along z, which is also what the dialog proposes; the confirmed vector
    // gives direction and length.
    Tensa::Vector3f v = proposed;
    if (!DrawDialogs().MoveDlg(*this, nullptr, MoveDlgRequest{2, false, false, &proposed}, v)) return;
    Block* main = m_pDxf->GetMainBlock();
    for (const auto& entity : SelectedEntities(*m_pDxf)) {
        // The number of entities before the faces are added marks where this entity's faces begin,
        // so each source entity gets a group of its own.
        const auto first = static_cast<size_t>(main->GetNumEntities());
        util::Vector<util::PodVector<Tensa::Vector3f>> outlines;
        entity->GetExtrudeData(outlines);
        const auto* object = dynamic_cast<const CDxfObject*>(entity.get());
        for (const auto& points : outlines) {
            // Each pair of neighbouring points gives one face: four points give three, and an
            // outline with one point or none gives nothing. A closed outline must repeat its first
            // point to get its last face.
            for (size_t i = 1; i < points.Size(); ++i) {
                // The corners run round the face instead of crossing it. For points 0,0,0 and
                // 2,0,0 with v 0,0,3 they are 0,0,0, then 2,0,0, then 2,0,3, then 0,0,3.
                const Tensa::Vector3f corners[4] = {points[i - 1], points[i], points[i] + v, points[i - 1] + v};
                const util::ref_ptr<CDxfSolid> solid(new CDxfSolid(corners, nullptr, true));
                solid->SetColor(entity->GetColor());
                // The cast yields null for entities that are not a CDxfObject; their own colour
                // then also fills the faces.
                solid->SetFillColor(object ? object->GetFillColor() : entity->GetColor());
                // An object keeps all its style bits and gains 0x1000; the fallback is the same
                // bit together with StyleFill.
                solid->SetStyle(object ? static_cast<uint16_t>(object->GetStyle() | 0x1000) : uint16_t(0x1004));
                m_pDxf->AddEntityImpl(solid.get(), false);
            }
        }
        // Entities that gave no outline add no faces, and no group is made for them.
        if (main->GetNumEntities() > first) m_pDxf->GroupNewObjects(first, 0);
    }
    m_pDxf->SelectNone();
    main->Update();
}

} // namespace Zeichna
