/*
 * Drives the object-properties dialog: it counts the selection by kind, builds a grid for the
 * chosen kind, fills it and writes edits back. CountSelection sets the filter and calls BuildGrid,
 * which adds the categories and ends in RebuildProxies, where proxies are made for selected
 * entities and the items are filled. OnGridNotify passes an edit through the proxies' Validate and
 * OnValueChanged and refills what depends on it. ApplyAll writes changed items first and then
 * applies each proxy. With nothing selected, copies of the handler's settings stand in for the
 * proxies.
 */
#include "zeichna/propui/PropertiesDlgModel.h"

#include "zeichna/propui/CircleProxies.h"
#include "zeichna/propui/LineProxies.h"
#include "zeichna/propui/MeshProxies.h"
#include "zeichna/propui/ShapeProxies.h"
#include "zeichna/propui/SurveyProxies.h"
#include "zeichna/propui/VertexMarker.h"
#include "zeichna/propui/TextProxies.h"

#include "platform/fw/MessageService.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DXMeshObject.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/survey/PointCloud.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cwctype>

namespace Zeichna {

namespace {

// The distance from 1.0 to the next double. It widens the limits in CheckDoubleRange, so that a
// small limit such as 0.01 is not refused over the rounding of a unit conversion.
constexpr double kEpsilon = 2.220446049250313e-16;

std::wstring Str(unsigned id)
{
    std::wstring text;
    LoadLanguageString(id, text);
    return text;
}

double LengthFactor()
{
    return g_LibSettings.GetLengthFactor();
}
const std::wstring& LengthFormat()
{
    return g_LibSettings.m_strLinearFormat;
}

// %1 and %2 replaced as text: the language's message is never a format.
std::wstring RangeMessage(const std::wstring& low, const std::wstring& high)
{
    std::wstring text = Str(61715);
    if (text.empty()) text = L"Please enter number between %1 and %2.";
    std::wstring out;
    // A single pass: inserted limits are not searched again, so a percent sign inside them does no
    // harm. Any other percent sign in the message is copied as it stands.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && (text[i + 1] == L'1' || text[i + 1] == L'2')) {
            out += text[i + 1] == L'1' ? low : high;
            // Steps over the digit; the loop's own increment then leaves the placeholder behind.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool LessNoCase(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(wint_t(x)) < std::towlower(wint_t(y));
    });
}

template <class T>
bool Exactly(const Entity* e)
{
    // Compares the class itself, not its descent. An object of a class derived from T does not
    // match and is classified as PropKindOther unless another test takes it.
    return e->GetRuntimeClass() == T::GetThisClass();
}

// Vertices as the kind table counts them: the closing copy is not one.
int32_t CountedVertices(const CDxfLine& line)
{
    const int32_t n = int32_t(line.GetPoints().Size());
    // A closed square stores five points and counts four; a closed line without points stays at 0
    // instead of going to -1.
    return line.IsClosed() && n > 0 ? n - 1 : n;
}

bool IsLineFamily(const Entity* e)
{
    // Descent counts here: classes derived from CDxfLine belong to the family, except DxfPolyline
    // and whatever derives from it, which are handled as meshes.
    return e->IsKindOf(CDxfLine::GetThisClass()) && !e->IsKindOf(DxfPolyline::GetThisClass());
}

// The kind box's texts by kind code.
unsigned KindString(int32_t code)
{
    static const unsigned strings[] = {42657, 42658, 42659, 42663, 42674, 42664, 42665, 42667, 42666, 42670,
                                       42662, 42661, 42677, 42678, 42671, 42672, 42673, 42669, 42762, 42675};
    // The kind code is the index, so the table needs one entry per code, in code order, up to
    // PropKindOther. A code outside that range gets string 42656.
    return code >= 0 && code <= PropKindOther ? strings[code] : 42656;
}

void RemoveItems(PropGridItem& category, std::initializer_list<int> ids)
{
    // Goes from the back, so a removal does not shift the children still to be looked at. Only
    // direct children are compared, and a removed one takes its subtree with it.
    for (size_t i = category.Children().size(); i-- > 0;)
        if (std::find(ids.begin(), ids.end(), category.Children()[i]->GetID()) != ids.end()) category.RemoveChild(i);
}

} // namespace

int32_t ClassifyEntity(Entity* e, std::vector<int32_t>* more)
{
    if (e->IsKindOf(DxfPolyline::GetThisClass())) {
        // The flags may name several kinds at once. The first found is returned and the others go
        // to more: with both mesh flags set, PropKindPolygonMesh is returned and more holds
        // PropKindPolyfaceMesh. Every other return leaves more untouched, so callers pass it in
        // empty.
        const uint32_t flags = e->GetFlags2();
        std::vector<int32_t> kinds;
        if (flags & CDxfLine::KindPolyline3D) kinds.push_back(PropKindPolyline);
        if (flags & CDxfLine::KindPolygonMesh) kinds.push_back(PropKindPolygonMesh);
        if (flags & CDxfLine::KindPolyfaceMesh) kinds.push_back(PropKindPolyfaceMesh);
        if (kinds.empty()) return PropKindNone;
        if (more) more->assign(kinds.begin() + 1, kinds.end());
        return kinds.front();
    }
    if (IsLineFamily(e)) {
        // Exactly two counted vertices without a bulge make a line; a single vertex, or two joined
        // by an arc, already make a polyline.
        const auto* line = static_cast<const CDxfLine*>(e);
        // HasBulges brings stale bulges up to date first.
        return CountedVertices(*line) == 2 && !line->HasBulges() ? PropKindLine : PropKindPolyline;
    }
    if (Exactly<CDxfArc>(e)) return static_cast<const CDxfArc*>(e)->IsEllipse() ? PropKindEllipticArc : PropKindArc;
    if (Exactly<CDxfCircle>(e))
        return static_cast<const CDxfCircle*>(e)->IsEllipse() ? PropKindEllipse : PropKindCircle;
    if (Exactly<CDxfSolid>(e)) return PropKindSolid;
    if (Exactly<CDxfText>(e)) return PropKindText;
    if (Exactly<CDxfTrace>(e)) return PropKindTrace;
    if (Exactly<CDxfPoint>(e)) return PropKindPoint;
    if (Exactly<DxfSpline>(e)) return PropKindSpline;
    if (Exactly<CDxfTrafficLight>(e)) return PropKindTrafficLight;
    if (Exactly<CDXMeshObject>(e)) return PropKindModel;
    if (Exactly<COptTireMarkInfo>(e)) return PropKindTireMark;
    if (Exactly<BlockRef>(e)) return PropKindBlockRef;
    if (Exactly<PointCloud>(e)) return PropKindPointCloud;
    return PropKindOther;
}

// --- the proxy base ---

PropertiesDlgModel::TempObj::TempObj(Entity* entity) : m_pEntity(entity)
{
    // The mode is read up front because GetValue and SetValue need it to know whether the arrow
    // length is a length or a ratio.
    if (entity && entity->IsKindOf(CDxfObject::GetThisClass()))
        m_nArrowLengthMode = static_cast<const CDxfObject*>(entity)->GetDimArrowLengthMode();
}

bool PropertiesDlgModel::TempObj::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    // Values held in the proxy are compared there, because the entity may still have the old ones.
    // For all other ids the entities are asked, and a missing entity on either side counts as
    // different.
    switch (id) {
    case CDxfObject::PropDimArrowLengthMode: return m_nArrowLengthMode == other.m_nArrowLengthMode;
    case CDxfObject::PropDimArrowLength: return GetArrowLength() == other.GetArrowLength();
    case 2009: return m_fTotalWidth == other.m_fTotalWidth;
    case CDxfObject::PropLeftWidth: return m_fLeftWidth == other.m_fLeftWidth;
    case CDxfObject::PropRightWidth: return m_fRightWidth == other.m_fRightWidth;
    default: return m_pEntity && other.m_pEntity && m_pEntity->HasProperty(other.m_pEntity, id, data);
    }
}

void PropertiesDlgModel::TempObj::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case CDxfObject::PropDimArrowLengthMode: item.SetIndex(m_nArrowLengthMode); break;
    case CDxfObject::PropDimArrowLength:
        // The format is set along with the value because the mode may have changed since the last
        // fill. In mode 1 the stored length is scaled to the display unit; otherwise a ratio of
        // 0.25 shows as "25 %".
        if (m_nArrowLengthMode == 1) {
            item.SetFormat(LengthFormat());
            item.SetDouble(double(GetArrowLength()) * factor);
        } else {
            item.SetFormat(L"%g %%");
            item.SetDouble(double(GetArrowLength()) * 100.0);
        }
        break;
    case 2009: item.SetDouble(double(m_fTotalWidth) * factor); break;
    case CDxfObject::PropLeftWidth: item.SetDouble(double(m_fLeftWidth) * factor); break;
    case CDxfObject::PropRightWidth: item.SetDouble(double(m_fRightWidth) * factor); break;
    default:
        if (m_pEntity) m_pEntity->GetProperty(item, draw);
    }
}

void PropertiesDlgModel::TempObj::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case CDxfObject::PropDimArrowLengthMode: m_nArrowLengthMode = item.GetIndex(); break;
    case CDxfObject::PropDimArrowLength:
        // The reverse of GetValue: 25 typed as a percentage is stored as 0.25. The divisor follows
        // the mode in force at this moment, which OnValueChanged keeps current by storing a new
        // mode at once.
        SetArrowLength(float(item.GetDouble() / (m_nArrowLengthMode == 1 ? factor : 100.0)));
        break;
    case 2009: m_fTotalWidth = float(item.GetDouble() / factor); break;
    case CDxfObject::PropLeftWidth: m_fLeftWidth = float(item.GetDouble() / factor); break;
    case CDxfObject::PropRightWidth: m_fRightWidth = float(item.GetDouble() / factor); break;
    default:
        // For these ids the proxy has no copy of its own: the entity is changed right here, before
        // Apply.
        if (m_pEntity) m_pEntity->SetProperty(item, draw);
    }
}

bool PropertiesDlgModel::TempObj::Validate(PropGridItem& item) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    // The limits are in stored units. As a ratio, 0.01 to 100 means that 1 % to 10000 % may be
    // typed.
    case CDxfObject::PropDimArrowLength:
        return m_nArrowLengthMode == 1 ? CheckDoubleRange(item, factor, 0.01, 100.0)
                                       : CheckDoubleRange(item, 100.0, 0.01, 100.0);
    case 2009: return CheckDoubleRange(item, factor, 0.0, 1000.0);
    case CDxfObject::PropLeftWidth:
    // Two sides at their limit of 500 add up to 1000, the limit of the total, so an accepted pair
    // cannot push the total out of range.
    case CDxfObject::PropRightWidth: return CheckDoubleRange(item, factor, 0.0, 500.0);
    case Entity::PropLinetypeScale: return CheckDoubleRange(item, 1.0, 0.001, 1000.0);
    case CDxfObject::PropDimTextHeight: return CheckDoubleRange(item, factor, 0.01, 100.0);
    default: return true;
    }
}

// Takes a value at once when other items depend on it and returns 1 to ask for a refill. On 0 the
// new value stays in the grid item until ApplyItem writes it.
int PropertiesDlgModel::TempObj::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case CDxfObject::PropDimArrowLengthMode:
    case 2103: SetValue(item, nullptr); return 1;
    case 2009:
        SetValue(item, nullptr);
        // Keeps the total equal to left plus right: a total of 3 gives 1.5 on each side, whatever
        // the split was before.
        m_fLeftWidth = m_fRightWidth = m_fTotalWidth * 0.5f;
        return 1;
    case CDxfObject::PropLeftWidth:
    case CDxfObject::PropRightWidth:
        SetValue(item, nullptr);
        // The same rule from the other end: sides of 1 and 2 make a total of 3.
        m_fTotalWidth = m_fLeftWidth + m_fRightWidth;
        return 1;
    default: return 0;
    }
}

void PropertiesDlgModel::TempObj::Apply()
{
    // The mode exists only on a CDxfObject, so other entities, and a proxy without one, have
    // nothing to write.
    if (m_pEntity && m_pEntity->IsKindOf(CDxfObject::GetThisClass()))
        static_cast<CDxfObject*>(m_pEntity)->SetDimArrowLengthMode(m_nArrowLengthMode);
}

// --- the dialog's logic ---

PropertiesDlgModel::PropertiesDlgModel(DrawHandler& handler)
    : m_handler(handler), m_pMarker(std::make_unique<ShowVertex>(&handler, m_proxies))
{}

PropertiesDlgModel::~PropertiesDlgModel()
{
    // The marker goes before the proxies it reads.
    m_handler.SetAction(nullptr, 0);
    m_proxies.clear();
}

bool& PropertiesDlgModel::Expanded(int category)
{
    // Static, so the state outlives the dialog and is shared by all its instances: a category
    // closed once stays closed in each later grid of the running program. All start open.
    static std::array<bool, kCategoryCount> expanded = [] {
        std::array<bool, kCategoryCount> all{};
        all.fill(true);
        return all;
    }();
    static bool outside = true;
    const int i = category - kCategoryGeneral;
    // Callers may assign through the result. Ids outside the categories share one spare flag, so
    // such a write cannot land beyond the array.
    return i >= 0 && i < kCategoryCount ? expanded[size_t(i)] : outside;
}

CDxfDraw* PropertiesDlgModel::Draw() const
{
    return m_handler.GetDxfPointer();
}

bool PropertiesDlgModel::CheckDoubleRange(const PropGridItem& item, double factor, double min, double max)
{
    // The item holds the value in display units while min and max are in stored units. With a
    // factor of 100, a typed 50 is tested as 0.5, and limits of 0.01 and 100 are reported as 1 and
    // 10000.
    const double v = item.GetDouble() / factor;
    // Both ends are allowed. A NaN fails both comparisons and is refused like a value out of
    // range.
    if (min - kEpsilon <= v && v <= max + kEpsilon) return true;
    fw::ShowMessage(RangeMessage(FormatGridDouble(item.GetFormat(), min * factor),
                                 FormatGridDouble(item.GetFormat(), max * factor)),
                    fw::MB_OK | fw::MB_ICONWARNING);
    return false;
}

bool PropertiesDlgModel::CheckIntRange(const PropGridItem& item, int min, int max)
{
    // An integer item keeps its value in the index and has no unit, so the limits are compared and
    // shown unchanged.
    const int v = item.GetIndex();
    if (min <= v && v <= max) return true;
    fw::ShowMessage(RangeMessage(std::to_wstring(min), std::to_wstring(max)), fw::MB_OK | fw::MB_ICONWARNING);
    return false;
}

void PropertiesDlgModel::CountSelection()
{
    m_counts.fill(0);
    m_nSelCount = 0;
    m_nKindCount = 0;
    m_nCommonVertexCount = -1;
    m_nCommonFitCount = -1;
    if (CDxfDraw* draw = Draw())
        for (Entity* e = draw->GetFirstSelected(); e; e = e->GetNextSelected()) {
            ++m_nSelCount;
            std::vector<int32_t> kinds;
            const int32_t kind = ClassifyEntity(e, &kinds);
            // Such an entity still counts in m_nSelCount, so it keeps EveryCurve from holding, but
            // it gets no entry in the kind box.
            if (kind == PropKindNone) continue;
            kinds.insert(kinds.begin(), kind);
            // A mesh with two kinds is counted under both, so the counts of the kinds can add up
            // to more than m_nSelCount. m_nKindCount rises only when a kind is met for the first
            // time.
            for (int32_t k : kinds)
                if (m_counts[size_t(k)]++ == 0) ++m_nKindCount;
            // These group counts overlap the single kinds on purpose: a line and a polyline both
            // add to kLineFamily, which lets later tests ask for the group as a whole.
            if (IsLineFamily(e)) ++m_counts[kLineFamily];
            if (kind == PropKindArc || kind == PropKindEllipticArc) ++m_counts[kAllArcs];
            if (kind == PropKindCircle || kind == PropKindEllipse) ++m_counts[kAllCircles];
        }
    m_kinds.clear();
    if (m_nSelCount == 0) {
        m_kinds.push_back({Str(KindString(PropKindNone)), PropKindNone});
    } else {
        // The order of the codes hardly matters, as AddKindEntry sorts by text; it decides only
        // between entries with equal texts.
        for (int32_t code : {1, 2, 3, 4, 5, 6, 10, 7, 9, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19})
            if (m_counts[size_t(code)] > 0) AddKindEntry(code, KindString(code), m_counts[size_t(code)]);
        // Offered only when there is more than one kind. It goes to the front and thereby becomes
        // the starting filter.
        if (m_nKindCount > 1) AddKindEntry(PropKindAll, KindString(PropKindAll), m_nSelCount);
    }
    // A selection of plain polylines only leaves the box empty: no kind.
    m_nFilter = m_kinds.empty() ? PropKindNone : m_kinds.front().data;
    BuildGrid();
}

void PropertiesDlgModel::AddKindEntry(int32_t code, unsigned string, int32_t count)
{
    std::wstring text = Str(string);
    // One circle selected alone shows just its name; the same circle beside three lines shows
    // "(1)" after it, so that the entries can be compared.
    if (count > 1 || m_nKindCount > 1) text += L" (" + std::to_wstring(count) + L")";
    if (code == PropKindAll) {
        // Skips the sorting and must come after all other entries: the binary search below relies
        // on a sorted list, which this one at the front would break.
        m_kinds.insert(m_kinds.begin(), {text, code});
        return;
    }
    // Inserting behind equal texts keeps the list sorted without regard to case and keeps equal
    // entries in the order of adding.
    const auto at = std::upper_bound(m_kinds.begin(), m_kinds.end(), text,
                                     [](const std::wstring& t, const KindEntry& e) { return LessNoCase(t, e.text); });
    m_kinds.insert(at, {text, code});
}

void PropertiesDlgModel::OnKindChanged(size_t entry)
{
    // Also catches a "no choice" index of -1, which is huge once converted to size_t.
    if (entry >= m_kinds.size()) return;
    m_nFilter = m_kinds[entry].data;
    BuildGrid();
}

bool PropertiesDlgModel::EveryCurve() const
{
    // Holds for an empty selection too, since 0 equals 0; that is how the current widths appear
    // when nothing is selected. The three groups do not overlap, because ClassifyEntity gives each
    // such entity one kind.
    return m_counts[kLineFamily] + m_counts[kAllArcs] + m_counts[kAllCircles] == m_nSelCount;
}

PropGridItem* PropertiesDlgModel::AddCategory(int id, unsigned caption)
{
    PropGridItem* category = m_grid.AddCategory(id, Str(caption));
    // A new item starts open, so the remembered state has to be put back each time the grid is
    // built.
    category->SetExpanded(Expanded(id));
    return category;
}

void PropertiesDlgModel::BuildGrid()
{
    // Destroys all items, so a caller must not use an item pointer from before this call.
    m_grid.Clear();
    // Must be reset before the categories are added: AddLineCategories reads a negative count as
    // "no line seen yet".
    m_nCommonVertexCount = -1;
    const int32_t mask = GetChangeSelMode();
    const int32_t f = m_nFilter;
    if (!(mask & kMaskNoGeneral)) {
        AddGeneralCategory();
        if (EveryCurve() || f == 1 || f == 2 || f == 3 || f == 5) AddWidthCategory();
        // The line ends take splines in and leave circles out, which have no ends. Like the
        // widths, they show for an empty selection.
        if (m_counts[kLineFamily] + m_counts[PropKindSpline] + m_counts[kAllArcs] == m_nSelCount || f == 1 || f == 2 ||
            f == 3 || f == 11)
            AddLineEndCategory();
    }
    // With nothing selected both hold: the current point and text settings.
    if (Every(PropKindPoint) || f == PropKindPoint || m_nSelCount == 0) AddPointCategories();
    if (Every(PropKindText) || f == PropKindText || m_nSelCount == 0) AddTextCategories();
    if (m_nSelCount > 0) {
        // The first branch that fits wins, so at most one kind adds its geometry. A mixed
        // selection under the filter for all kinds may match none and shows just the general
        // items.
        if (Every(kLineFamily) || f == PropKindLine || f == PropKindPolyline)
            AddLineCategories();
        else if (Every(kAllCircles) || f == PropKindCircle || f == PropKindEllipse)
            AddCircleCategory();
        else if (Every(kAllArcs) || f == PropKindArc || f == PropKindEllipticArc)
            AddArcCategory();
        else if (Every(PropKindSolid) || f == PropKindSolid)
            AddSolidCategories();
        else if (Every(PropKindTrace) || f == PropKindTrace)
            AddTraceCategory();
        else if (Every(PropKindSpline) || f == PropKindSpline)
            AddSplineCategories();
        else if (Every(PropKindPolygonMesh) || f == PropKindPolygonMesh)
            AddPolygonMeshCategories();
        else if (Every(PropKindPolyfaceMesh) || f == PropKindPolyfaceMesh)
            AddPolyfaceMeshCategories();
        else if (Every(PropKindBlockRef) || f == PropKindBlockRef)
            AddBlockRefCategories();
        else if (Every(PropKindModel) || f == PropKindModel)
            AddModelCategory();
        else if (Every(PropKindTireMark) || f == PropKindTireMark)
            AddTyreMarkCategories();
        else if (Every(PropKindTrafficLight) || f == PropKindTrafficLight)
            AddTrafficLightCategories();
        else if (Every(PropKindPointCloud) || f == PropKindPointCloud)
            AddPointCloudCategory();
    }
    // Comes last: it needs the finished items to fill them and the common vertex count found by
    // the categories to decide on the marker.
    RebuildProxies();
}

void PropertiesDlgModel::AddGeneralCategory()
{
    PropGridItem* category = AddCategory(kCategoryGeneral, 40586);
    category->AddChild(PropGridKind::Color, Entity::PropColor, Str(42630));
    PropGridItem* layer = category->AddChild(PropGridKind::Enum, Entity::PropLayer, Str(48043));
    // The data is the layer's place in the table, so the entries are good only while the table
    // keeps its order; BuildGrid reads it anew.
    if (CDxfDraw* draw = Draw())
        if (const SymbolTable* layers = draw->GetLayers())
            for (size_t i = 0; i < layers->GetNumItems(); ++i)
                layer->Constraints().push_back({layers->GetItem(i)->GetName(), int(i)});
    const int32_t f = m_nFilter;
    // Under the filter for all kinds a single text, model, point cloud or other entity is enough
    // to cut the list down to colour and layer, because every item shown has to make sense for the
    // whole selection.
    const bool onlyColorAndLayer =
        f == PropKindText || f == PropKindModel || f == PropKindPointCloud || f == PropKindOther ||
        (f == PropKindAll &&
         m_counts[PropKindText] + m_counts[PropKindModel] + m_counts[PropKindPointCloud] + m_counts[PropKindOther] > 0);
    if (onlyColorAndLayer) {
        // The model's colour list needs one definite model, so it is left out when several are
        // selected.
        if (f == PropKindModel && m_counts[PropKindModel] == 1)
            category->AddChild(PropGridKind::Plain, kModelColorsItem, Str(40624));
        return;
    }
    category->AddChild(PropGridKind::Linetype, Entity::PropLinetype, Str(40590));
    category->AddChild(PropGridKind::Double, Entity::PropLinetypeScale, Str(42629))->SetFormat(L"%g");
    category->AddChild(PropGridKind::Bool, Entity::PropLinetypeCentered, Str(42635));
    category->AddChild(PropGridKind::FillStyle, CDxfObject::PropFillStyle, Str(40625));
    category->AddChild(PropGridKind::Color, CDxfObject::PropFillColor, Str(40624));
}

void PropertiesDlgModel::AddWidthCategory()
{
    if (GetChangeSelMode() & kMaskNoWidths) return;
    PropGridItem* category = AddCategory(kCategoryWidths, 40607);
    const std::pair<int, unsigned> items[] = {
        {2009, 40607}, {CDxfObject::PropLeftWidth, 120}, {CDxfObject::PropRightWidth, 121}};
    // The three widths depend on each other: a change to one is carried to the others by
    // OnValueChanged, or by OnGridNotify when nothing is selected.
    for (auto [id, caption] : items)
        category->AddChild(PropGridKind::Double, id, Str(caption))->SetFormat(LengthFormat());
}

void PropertiesDlgModel::AddLineEndCategory()
{
    PropGridItem* category = AddCategory(kCategoryLineEnds, 349);
    category->AddChild(PropGridKind::Bool, CDxfObject::PropShowDimension, Str(350));
    category->AddChild(PropGridKind::Double, CDxfObject::PropDimTextHeight, Str(40831))->SetFormat(LengthFormat());
    category->AddChild(PropGridKind::LineEnd, CDxfObject::PropLineStartStyle, Str(40636));
    category->AddChild(PropGridKind::LineEnd, CDxfObject::PropLineEndStyle, Str(40637));
    // Has no format yet; filling sets a length or a percent format according to the mode item
    // below.
    category->AddChild(PropGridKind::Double, CDxfObject::PropDimArrowLength, Str(42824));
    PropGridItem* mode = category->AddChild(PropGridKind::Enum, CDxfObject::PropDimArrowLengthMode, Str(42821));
    // Data 1 is the mode in which the arrow length is a true length; with 0 it is a ratio shown as
    // a percentage.
    mode->Constraints() = {{Str(42822), 0}, {Str(42823), 1}};
}

PropGridItem* PropertiesDlgModel::AddVectorItem(PropGridItem& category, int id, unsigned caption, int count,
                                                const std::wstring& format)
{
    // The caption item's data lies past its components' so the two differ.
    PropGridItem* vector = category.AddChild(PropGridKind::Plain, id, Str(caption), uint64_t(count));
    // Affects the caption line only. The components stay editable, since ApplyItem goes down to
    // the children before it tests for read-only.
    vector->SetReadOnly(true);
    const wchar_t* names[] = {L"X", L"Y", L"Z"};
    // All components carry the vector's id and differ by data: for a count of 3, X has 0, Y 1 and
    // Z 2, while the caption item has 3.
    for (int c = 0; c < count && c < 3; ++c)
        vector->AddChild(PropGridKind::Double, id, names[c], uint64_t(c))->SetFormat(format);
    return vector;
}

void PropertiesDlgModel::AddLineCategories()
{
    CDxfDraw* draw = Draw();
    if (!draw) return;
    int32_t polylines = 0;
    // Counted in a pass of its own, because whether a line takes part below depends on the total
    // number of polylines.
    for (Entity* e = draw->GetFirstSelected(); e; e = e->GetNextSelected())
        if (IsLineFamily(e) && ClassifyEntity(e) == PropKindPolyline) ++polylines;
    bool arcs = false, slope = false;
    for (Entity* e = draw->GetFirstSelected(); e; e = e->GetNextSelected()) {
        if (!IsLineFamily(e)) continue;
        const auto* line = static_cast<const CDxfLine*>(e);
        slope = (line->GetFlags2() & CDxfLine::KindSlopePolygon) != 0;
        // HasBulges brings stale bulges up to date first.
        arcs = !slope && line->HasBulges();
        const int32_t n = CountedVertices(*line);
        // Longer lines take part only when the selection has a single polyline, as one index item
        // cannot serve several. Two plain lines give a common count of 2. Add one polyline of five
        // vertices without a filter and the counts 2 and 5 clash, so no geometry is shown; with
        // the filter on polylines the count is 5.
        const bool takesPart = (n == 2 && m_nFilter != PropKindPolyline) ||
                               (polylines == 1 && (n > 2 || arcs) && m_nFilter != PropKindLine);
        if (!takesPart) continue;
        if (m_nCommonVertexCount < 0) {
            m_nCommonVertexCount = n;
        } else if (m_nCommonVertexCount != n) {
            m_nCommonVertexCount = -1;
            // Leaving the loop is essential: the next line would take the -1 for "none seen yet"
            // and start a new common count.
            break;
        }
    }
    const int32_t mask = GetChangeSelMode();
    const std::wstring& length = LengthFormat();
    const int32_t n = m_nCommonVertexCount;
    // A two-vertex line with an arc also needs the indexed form, because its bulge belongs to a
    // vertex.
    const bool polylineForm = n > 2 || arcs;
    if (n > 0) {
        PropGridItem* category = AddCategory(kCategoryGeometry, 42628);
        if (polylineForm) {
            PropGridItem* index = category->AddChild(PropGridKind::Enum, kVertexIndexItem, Str(42639));
            for (int32_t i = 0; i < n; ++i) index->Constraints().push_back({std::to_wstring(i + 1), int(i)});
            // Bit 0x8 of the host's mask drops the Z component. X and Y are made either way, so
            // Children()[1] below exists.
            PropGridItem* vertex = AddVectorItem(*category, CDxfLine::PropVertices, 42639, mask & 0x8 ? 2 : 3, length);
            // A profile's second component is a gradient.
            if (mask & (0x10 | 0x40)) vertex->Children()[1]->SetFormat(L"%.2f %%");
        } else {
            // A plain line shows both of its ends at once instead of one vertex chosen by index.
            AddVectorItem(*category, 2201, 42637, 3, length);
            AddVectorItem(*category, 2202, 42638, 3, length);
        }
        // The mask bits tested from here on take single groups away; a set bit hides and a clear
        // one shows.
        if (!(mask & 0x100)) {
            AddVectorItem(*category, 2203, 42636, 3, length);
            category->AddChild(PropGridKind::Double, 2204, Str(40384))->SetFormat(length);
            category->AddChild(PropGridKind::Double, 2205, Str(40384) + L" XY")->SetFormat(length);
        }
        if (!(mask & 0x200))
            category->AddChild(PropGridKind::Double, 2206, Str(45004))->SetFormat(g_LibSettings.m_strAngularFormat);
        // Bulges belong to the indexed form and are left out for a slope polygon.
        if (!(mask & 0x4) && polylineForm && !slope) {
            category->AddChild(PropGridKind::Double, CDxfLine::PropBulges, Str(5468))->SetFormat(L"%.3f");
            category->AddChild(PropGridKind::Double, 2208, Str(40582))->SetFormat(length);
        }
    }
    // A host that restricts the dialog to the geometry gets no options.
    const bool options = !(mask & kMaskNoGeneral) &&
                         (Every(PropKindPolyline) || (m_nFilter == PropKindPolyline && m_counts[PropKindPolyline] > 0));
    if (!options) return;
    PropGridItem* category = AddCategory(kCategoryPolylineOptions, 42632);
    if (!slope && polylines > 0) {
        category->AddChild(PropGridKind::Bool, CDxfLine::PropClosed, Str(42633));
        category->AddChild(PropGridKind::Bool, CDxfLine::PropPolyline3D, Str(42676));
    }
    if (!slope) category->AddChild(PropGridKind::Bool, CDxfLine::PropPLineGen, Str(42634));
    PropGridItem* fit = category->AddChild(PropGridKind::Enum, CDxfLine::PropSplineMode, Str(40592));
    // Strings 42784 to 42787 go with data 0 to 3, so the string ids have to stay consecutive.
    for (int i = 0; i < 4; ++i) fit->Constraints().push_back({Str(42784u + unsigned(i)), i});
}

void PropertiesDlgModel::AddCircleCategory()
{
    const std::wstring& length = LengthFormat();
    PropGridItem* category = AddCategory(kCategoryGeometry, 42628);
    AddVectorItem(*category, 2402, 42641, 3, length);
    if (Every(PropKindEllipse) || m_nFilter == PropKindEllipse) AddEllipseItems(*category);
    // Circles and ellipses mixed without a filter get neither these items nor the ellipse items;
    // only the two vectors that both forms share remain.
    if (m_counts[PropKindEllipse] == 0 || m_nFilter == PropKindCircle) {
        category->AddChild(PropGridKind::Double, 2403, Str(40582))->SetFormat(length);
        category->AddChild(PropGridKind::Double, 2404, Str(42642))->SetFormat(length);
        category->AddChild(PropGridKind::Double, 2405, Str(42643))->SetFormat(length);
    }
    PropGridItem* normal = AddVectorItem(*category, 2400, 42640, 3, L"%.5g");
    // Needed because AddVectorItem makes just the caption read-only, and it is the components that
    // ApplyItem writes.
    for (const auto& c : normal->Children()) c->SetReadOnly(true);
}

void PropertiesDlgModel::AddEllipseItems(PropGridItem& category)
{
    const std::wstring& length = LengthFormat();
    // Circles and arcs both come through here, so an elliptic arc and an ellipse show these values
    // under the same ids.
    category.AddChild(PropGridKind::Double, 100018, Str(42646))->SetFormat(length);
    category.AddChild(PropGridKind::Double, 100019, Str(42647))->SetFormat(length);
    category.AddChild(PropGridKind::Double, 100020, Str(42648))->SetFormat(L"%.3f");
    for (auto [id, caption] : {std::pair<int, unsigned>{100021, 42649}, {100022, 42650}}) {
        PropGridItem* axis = AddVectorItem(category, id, caption, 3, length);
        // The axes can be read but not edited; locking each component keeps ApplyItem away from
        // them.
        for (const auto& c : axis->Children()) c->SetReadOnly(true);
    }
}

void PropertiesDlgModel::AddArcCategory()
{
    const std::wstring& length = LengthFormat();
    const std::wstring& angle = g_LibSettings.m_strAngularFormat;
    PropGridItem* category = AddCategory(kCategoryGeometry, 42628);
    // Locks a single value as well as a vector: for an item without children the loop does
    // nothing.
    auto readOnly = [](PropGridItem* item) {
        item->SetReadOnly(true);
        for (const auto& c : item->Children()) c->SetReadOnly(true);
    };
    readOnly(AddVectorItem(*category, 2308, 42637, 3, length));
    AddVectorItem(*category, 2302, 42641, 3, length);
    readOnly(AddVectorItem(*category, 2309, 42638, 3, length));
    if (Every(PropKindEllipticArc) || m_nFilter == PropKindEllipticArc) AddEllipseItems(*category);
    // The same rule as for circles: arcs and elliptic arcs mixed without a filter show neither the
    // ellipse items nor those that need one radius of curvature.
    const bool circular = m_counts[PropKindEllipticArc] == 0 || m_nFilter == PropKindArc;
    if (circular) category->AddChild(PropGridKind::Double, 2303, Str(40582))->SetFormat(length);
    category->AddChild(PropGridKind::Double, 2304, Str(40639))->SetFormat(angle);
    category->AddChild(PropGridKind::Double, 2305, Str(40709))->SetFormat(angle);
    PropGridItem* sweep = category->AddChild(PropGridKind::Double, 2306, Str(42644));
    sweep->SetFormat(angle);
    readOnly(sweep);
    if (circular) {
        PropGridItem* arcLength = category->AddChild(PropGridKind::Double, 2307, Str(42645));
        arcLength->SetFormat(length);
        readOnly(arcLength);
    }
    readOnly(AddVectorItem(*category, 2300, 42640, 3, L"%.5g"));
}

bool PropertiesDlgModel::TakesProxy(const TempObj& proxy) const
{
    // Needed although the proxies are chosen by filter as well: in a selection of curves alone,
    // arcs and circles get proxies even under the line filter, and this test keeps edits and fills
    // away from them.
    return m_nFilter == PropKindAll || proxy.GetProxyKind() == m_nFilter;
}

void PropertiesDlgModel::RebuildProxies()
{
    // Detaches the marker before the proxies it reads are destroyed.
    m_handler.SetAction(nullptr, -1);
    m_proxies.clear();
    m_bWantsMarker = false;
    CDxfDraw* draw = Draw();
    if (m_nSelCount == 0 || !draw) {
        // Works on copies, so that edits to the current settings do not reach the handler until
        // ApplyAll; a cancelled dialog leaves these values as they were.
        m_fLeftWidth = m_handler.GetActLeftWidth();
        m_fRightWidth = m_handler.GetActRightWidth();
        // The handler keeps only the two sides; the total is derived, which sets up the rule that
        // later edits preserve.
        m_fTotalWidth = m_fLeftWidth + m_fRightWidth;
        m_fArrowLength = m_handler.GetActDimArrowLength();
        m_nArrowLengthMode = m_handler.GetActDimArrowLengthMode();
        m_fPointSize = m_handler.GetActPointSize();
        m_nPointSizeMode = m_handler.GetActPointSizeMode();
    } else {
        for (Entity* e = draw->GetFirstSelected(); e; e = e->GetNextSelected()) {
            const int32_t kind = ClassifyEntity(e);
            if (IsLineFamily(e)) {
                // In a selection of curves alone every line gets a proxy; beside other entities a
                // line gets one only when the filter asks for lines or polylines.
                if (!EveryCurve() && m_nFilter != PropKindLine && m_nFilter != PropKindPolyline) continue;
                auto* line = static_cast<CDxfLine*>(e);
                if (CountedVertices(*line) <= 2 && !line->HasBulges()) {
                    if (m_nFilter != PropKindPolyline) m_proxies.emplace_back(new TempLine(line));
                } else if (m_nFilter != PropKindLine) {
                    m_proxies.emplace_back(new TempPLine(line));
                    // The marker needs one definite polyline and a usable index, so several
                    // polylines, or no common count, go without it.
                    if (m_counts[PropKindPolyline] == 1 && m_nCommonVertexCount > 0) m_bWantsMarker = true;
                }
                continue;
            }
            // Only entities of other kinds than the ones with a proxy of
            // their own get the plain proxy.
            if (kind == PropKindCircle || kind == PropKindEllipse || kind == PropKindArc ||
                kind == PropKindEllipticArc) {
                const bool circle = kind == PropKindCircle || kind == PropKindEllipse;
                const int32_t plain = circle ? PropKindCircle : PropKindArc;
                const int32_t elliptic = circle ? PropKindEllipse : PropKindEllipticArc;
                if (!EveryCurve() && m_nFilter != plain && m_nFilter != elliptic) continue;
                // Each filter keeps only its own form.
                if (m_nFilter == (kind == plain ? elliptic : plain)) continue;
                // The kind was taken from the exact class and its IsEllipse, so it settles both
                // the cast and the proxy type.
                if (kind == PropKindCircle)
                    m_proxies.emplace_back(new TempCircle(static_cast<CDxfCircle*>(e)));
                else if (kind == PropKindEllipse)
                    m_proxies.emplace_back(new TempECircle(static_cast<CDxfCircle*>(e)));
                else if (kind == PropKindArc)
                    m_proxies.emplace_back(new TempArc(static_cast<CDxfArc*>(e)));
                else
                    m_proxies.emplace_back(new TempEArc(static_cast<CDxfArc*>(e)));
                continue;
            }
            if (e->GetRuntimeClass() == DxfPolyline::GetThisClass()) {
                auto* mesh = static_cast<DxfPolyline*>(e);
                if (Every(PropKindPolygonMesh) || m_nFilter == PropKindPolygonMesh) {
                    if (mesh->IsPolygonMesh()) m_proxies.emplace_back(new TempPolygonMesh(mesh));
                } else if (Every(PropKindPolyfaceMesh) || m_nFilter == PropKindPolyfaceMesh) {
                    if (mesh->IsPolyfaceMesh()) m_proxies.emplace_back(new TempPolyfaceMesh(mesh));
                }
                // Compares the newest proxy with this entity to learn whether the tests above made
                // one for it; the marker is wanted only then.
                if (!m_proxies.empty() && m_proxies.back()->GetEntity() == e) m_bWantsMarker = true;
                continue;
            }
            // Texts and points mixed without a filter end here. If no proxy is made at all,
            // FillLeaves and ApplyItem fall back to the entities themselves.
            if (kind == PropKindNone || !(Every(kind) || m_nFilter == kind)) continue;
            switch (kind) {
            case PropKindPoint: m_proxies.emplace_back(new TempPoint(static_cast<CDxfPoint*>(e))); break;
            case PropKindSolid:
                m_proxies.emplace_back(new TempSolid(static_cast<CDxfSolid*>(e)));
                m_bWantsMarker = true;
                break;
            case PropKindTrace:
                m_proxies.emplace_back(new TempTrace(static_cast<CDxfTrace*>(e)));
                m_bWantsMarker = true;
                break;
            case PropKindText: m_proxies.emplace_back(new TempText(static_cast<CDxfText*>(e))); break;
            case PropKindSpline:
                m_proxies.emplace_back(new TempSpline(static_cast<DxfSpline*>(e)));
                m_bWantsMarker = true;
                break;
            case PropKindTrafficLight:
                m_proxies.emplace_back(new TempTrafficLight(static_cast<CDxfTrafficLight*>(e)));
                break;
            case PropKindModel: m_proxies.emplace_back(new TempDXMeshObject(static_cast<CDXMeshObject*>(e))); break;
            case PropKindTireMark:
                m_proxies.emplace_back(new TempOptTireMarkInfo(static_cast<COptTireMarkInfo*>(e)));
                break;
            case PropKindBlockRef: m_proxies.emplace_back(new TempBlockRef(static_cast<BlockRef*>(e))); break;
            case PropKindPointCloud: m_proxies.emplace_back(new TempPCloud(static_cast<PointCloud*>(e))); break;
            case PropKindOther: m_proxies.emplace_back(new TempObj(e)); break;
            default: break;
            }
        }
    }
    // Filling waits until every proxy exists, since an item shows a value only if all of them
    // agree on it.
    for (const auto& category : m_grid.Categories()) FillItem(*category);
    if (m_bWantsMarker) {
        // The marker becomes the current action before it is shown; OnGridNotify later checks for
        // exactly that before it hides it.
        m_handler.SetAction(m_pMarker.get(), -1);
        m_pMarker->Show();
    }
}

void PropertiesDlgModel::FillFromCopies(PropGridItem& item)
{
    const double factor = LengthFactor();
    // Follows the same rule as TempObj::GetValue, used here for both arrow length and point size:
    // in mode 1 a scaled length, otherwise a ratio, so that 0.02 shows as "2 %".
    auto relativeOrLength = [&](float value, int32_t mode) {
        if (mode == 1) {
            item.SetFormat(LengthFormat());
            item.SetDouble(double(value) * factor);
        } else {
            item.SetFormat(L"%g %%");
            item.SetDouble(double(value) * 100.0);
        }
    };
    switch (item.GetID()) {
    case CDxfObject::PropDimArrowLengthMode: item.SetIndex(m_nArrowLengthMode); break;
    case CDxfObject::PropDimArrowLength: relativeOrLength(m_fArrowLength, m_nArrowLengthMode); break;
    case 2009: item.SetDouble(double(m_fTotalWidth) * factor); break;
    case CDxfObject::PropLeftWidth: item.SetDouble(double(m_fLeftWidth) * factor); break;
    case CDxfObject::PropRightWidth: item.SetDouble(double(m_fRightWidth) * factor); break;
    case 2102: relativeOrLength(m_fPointSize, m_nPointSizeMode); break;
    case 2103: item.SetIndex(m_nPointSizeMode); break;
    // Settings without a copy here are read from the handler directly.
    default: m_handler.GetProperty(item);
    }
}

void PropertiesDlgModel::ApplyToCopies(const PropGridItem& item)
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case CDxfObject::PropDimArrowLengthMode: m_nArrowLengthMode = item.GetIndex(); break;
    case CDxfObject::PropDimArrowLength:
        // Undoes the scaling of FillFromCopies, so a new mode must be stored before a length typed
        // under it; OnGridNotify does that as soon as the mode changes.
        m_fArrowLength = float(item.GetDouble() / (m_nArrowLengthMode == 1 ? factor : 100.0));
        break;
    case 2009: m_fTotalWidth = float(item.GetDouble() / factor); break;
    case CDxfObject::PropLeftWidth: m_fLeftWidth = float(item.GetDouble() / factor); break;
    case CDxfObject::PropRightWidth: m_fRightWidth = float(item.GetDouble() / factor); break;
    case 2102: m_fPointSize = float(item.GetDouble() / (m_nPointSizeMode == 1 ? factor : 100.0)); break;
    case 2103: m_nPointSizeMode = item.GetIndex(); break;
    // These settings reach the handler right here, whereas the copies above wait for the end of
    // ApplyAll.
    default: m_handler.SetProperty(item);
    }
}

void PropertiesDlgModel::FillItem(PropGridItem& item)
{
    std::vector<PropGridItem*> leaves;
    // Takes a single value, a vector or a whole category; gathering the leaves first lets all of
    // them be filled in one pass.
    CollectLeaves(item, leaves);
    FillLeaves(leaves);
}

void PropertiesDlgModel::CollectLeaves(PropGridItem& item, std::vector<PropGridItem*>& leaves)
{
    // A vector's caption has no value of its own and gives way to its components. A category
    // without items adds nothing.
    if (item.IsCategory() || !item.Children().empty()) {
        for (const auto& child : item.Children()) CollectLeaves(*child, leaves);
        return;
    }
    leaves.push_back(&item);
}

void PropertiesDlgModel::FillLeaves(const std::vector<PropGridItem*>& leaves)
{
    if (leaves.empty()) return;
    // One pass over the selection for all items at once: a large selection
    // does not fit the cache, and walking it once per item was the cost of
    // a refill. An item turns empty at the first entity that differs.
    std::vector<PropGridItem*> open;
    open.reserve(leaves.size());
    const auto dropDiffering = [&open](auto&& equal) {
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](PropGridItem* item) {
                                      if (equal(*item)) return false;
                                      // The predicate also does the emptying, so an item is
                                      // cleared exactly once, as it leaves the list.
                                      item->SetEmpty();
                                      return true;
                                  }),
                   open.end());
    };
    CDxfDraw* draw = Draw();
    if (m_proxies.empty()) {
        if (m_nSelCount > 0 && draw) {
            // Relies on the selection being the one CountSelection saw: a count above zero stands
            // for a first entity that is not null.
            Entity* first = draw->GetFirstSelected();
            for (PropGridItem* item : leaves) {
                first->GetProperty(*item, draw);
                open.push_back(item);
            }
            for (Entity* e = first->GetNextSelected(); e && !open.empty(); e = e->GetNextSelected())
                dropDiffering(
                    [&](const PropGridItem& item) { return first->HasProperty(e, item.GetID(), item.GetItemData()); });
        } else {
            for (PropGridItem* item : leaves) FillFromCopies(*item);
        }
    } else {
        const TempObj* first = nullptr;
        for (const auto& proxy : m_proxies) {
            if (!TakesProxy(*proxy)) continue;
            // The first proxy taken supplies the values and each later one is compared with it.
            // Widths of 2, 2 and 3 keep the item filled through the second proxy and empty it at
            // the third.
            if (!first) {
                first = proxy.get();
                for (PropGridItem* item : leaves) {
                    proxy->GetValue(*item, draw);
                    open.push_back(item);
                }
                continue;
            }
            dropDiffering(
                [&](const PropGridItem& item) { return first->IsEqual(*proxy, item.GetID(), item.GetItemData()); });
            if (open.empty()) break;
        }
    }
    // Covers the emptied items as well, so a fill is not mistaken for an edit. It also means that
    // a value typed but not yet passed on is lost when its item is filled again.
    for (PropGridItem* item : leaves) item->MarkUnchanged();
}

int PropertiesDlgModel::OnGridNotify(int code, PropGridItem& item)
{
    // Code 5 passes the item to the button callback, 7 records whether a category is open, and 3
    // reports a new value; other codes are ignored.
    if (code == 5) {
        if (m_onInplaceButton) m_onInplaceButton(item);
        return 0;
    }
    if (code == 7) {
        // Other items can open and close too, but only categories have a remembered state.
        if (item.GetID() >= kCategoryGeneral && item.GetID() < kCategoryGeneral + kCategoryCount)
            Expanded(item.GetID()) = item.IsExpanded();
        return 0;
    }
    if (code != 3) return 0;
    const int id = item.GetID();
    bool refresh = false;
    if (m_nSelCount == 0) {
        // With nothing selected, only the settings that others depend on are taken over at once;
        // the rest stay in their items until ApplyAll.
        switch (id) {
        case CDxfObject::PropDimArrowLengthMode:
        case 2103:
            ApplyItem(item);
            refresh = true;
            break;
        case 2009:
            ApplyItem(item);
            // Here the copies follow the rule that the proxies keep for themselves: a total of 5
            // sets both sides to 2.5.
            m_fLeftWidth = m_fRightWidth = m_fTotalWidth * 0.5f;
            refresh = true;
            break;
        case CDxfObject::PropLeftWidth:
        case CDxfObject::PropRightWidth:
            ApplyItem(item);
            m_fTotalWidth = m_fLeftWidth + m_fRightWidth;
            refresh = true;
            break;
        default: break;
        }
    } else {
        // Every proxy judges the value before any takes it, so a value one
        // refuses reaches none of them.
        bool accepted = true;
        for (const auto& proxy : m_proxies)
            if (TakesProxy(*proxy) && !proxy->Validate(item)) {
                accepted = false;
                break;
            }
        if (!accepted) {
            // Puts back the value the proxies still hold, and the refused one disappears from the
            // grid.
            FillItem(item);
            return 0;
        }
        // The inverted marks go before the point moves and come back after.
        const bool moves = id == CDxfLine::PropVertices || id == CDxfSolid::PropPoints || id == 2600 ||
                           id == kSplineControlPoint || id == 3202 || id == kVertexIndexItem || id == kSplineFitIndex;
        // The same flag governs hiding and showing, so a marker that was not visible, or not the
        // current action, is not brought up by an edit.
        const bool hide = moves && m_pMarker->IsVisible() && m_handler.GetAction() == m_pMarker.get();
        if (hide) m_pMarker->Hide();
        // Runs through all proxies without stopping at the first that asks for a refill, since
        // each has to take the value itself.
        for (const auto& proxy : m_proxies)
            if (TakesProxy(*proxy) && (proxy->OnValueChanged(item) & 0xFF)) refresh = true;
        if (hide) m_pMarker->Show();
    }
    // A second category to refill besides the item's own, for values that follow from the edit but
    // are shown elsewhere.
    PropGridItem* extra = nullptr;
    PropGridItem* parent = item.GetParent();
    switch (id) {
    case 2009:
    case CDxfObject::PropLeftWidth:
    case CDxfObject::PropRightWidth:
    case CDxfLine::PropBulges:
    case 2208: extra = m_grid.Find(kCategoryPolylineOptions); break;
    case CDxfLine::PropClosed:
        extra = m_grid.Find(kCategoryGeometry);
        // Closing a polyline changes its geometry and nothing beside the item, so the item's own
        // category is left alone.
        parent = nullptr;
        break;
    case CDxfLine::PropPolyline3D: extra = m_grid.Find(kCategoryWidths); break;
    case kSplineControlPoint:
        // A moved control point discards the fit points, their tangents and
        // the fit tolerance: their items go at once.
        if (PropGridItem* geometry = m_grid.Find(kCategoryGeometry);
            geometry && geometry->Find(kSplineFitIndex, 0, true)) {
            // Removing destroys these items. The edited one has a different id and stays alive for
            // the refill below.
            RemoveItems(*geometry, {kSplineFitCount, kSplineFitIndex, 3202});
            // Setting extra here also has the remaining spline options filled again.
            if ((extra = m_grid.Find(kCategorySplineOptions)) != nullptr) RemoveItems(*extra, {3203, 3204, 3205});
        }
        break;
    default: break;
    }
    if (refresh) {
        // A vector's component refreshes the whole category: the values that
        // follow from it sit beside its vector.
        while (parent && parent->GetParent()) parent = parent->GetParent();
        // The loop has climbed to the category, the one level without a parent. Filling reads from
        // the proxies, so it comes after all of them have taken the value.
        if (parent) FillItem(*parent);
        if (extra) FillItem(*extra);
    }
    return 0;
}

void PropertiesDlgModel::ApplyItem(PropGridItem& item)
{
    // Goes down before the read-only test, so a locked vector caption does not keep its editable
    // components from being written.
    if (item.IsCategory() || !item.Children().empty()) {
        for (const auto& child : item.Children()) ApplyItem(*child);
        return;
    }
    // An item left empty because the entities differ is unchanged and gets skipped, so applying
    // does not level out values the user never touched.
    if (item.IsReadOnly() || !item.IsChanged()) return;
    CDxfDraw* draw = Draw();
    if (m_proxies.empty()) {
        if (m_nSelCount > 0 && draw) {
            // Without proxies the entities take the value directly, and ApplyAll then has no Apply
            // to run for them.
            for (Entity* e = draw->GetFirstSelected(); e; e = e->GetNextSelected()) e->SetProperty(item, draw);
        } else {
            ApplyToCopies(item);
        }
    } else {
        for (const auto& proxy : m_proxies)
            if (TakesProxy(*proxy)) proxy->SetValue(item, draw);
    }
    // The value just written becomes the default, so a second ApplyAll does not write it again.
    item.MarkUnchanged();
}

void PropertiesDlgModel::ApplyAll()
{
    // Items go first and Apply second: each proxy has to hold the edited values before it passes
    // them on.
    for (const auto& category : m_grid.Categories()) ApplyItem(*category);
    CDxfDraw* draw = Draw();
    if (m_nSelCount == 0 || !draw) {
        // Writes the copies back, edited or not; an untouched one returns the value that
        // RebuildProxies read.
        m_handler.SetActLeftWidth(m_fLeftWidth);
        m_handler.SetActRightWidth(m_fRightWidth);
        m_handler.SetActDimArrowLength(m_fArrowLength);
        m_handler.SetActDimArrowLengthMode(m_nArrowLengthMode);
        m_handler.SetActPointSize(m_fPointSize);
        m_handler.SetActPointSizeMode(m_nPointSizeMode);
        return;
    }
    bool lights = false;
    for (const auto& proxy : m_proxies) {
        // Every proxy is applied, including those the filter keeps out; they took no edits from
        // the grid and apply what they hold.
        proxy->Apply();
        lights = lights || proxy->GetProxyKind() == PropKindTrafficLight;
    }
    // Set once after all lights have been applied, however many there are.
    if (lights) draw->SetTrafficLightTMinMaxDirty(true);
    // One update for the whole selection, after the last proxy has been applied; a false result
    // leads to a redraw instead.
    if (Block* block = draw->GetMainBlock())
        if (!block->Update()) block->Redraw(true);
}

} // namespace Zeichna
