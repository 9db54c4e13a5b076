// The categories of the kinds beyond lines, circles and arcs.
#include "zeichna/propui/PropertiesDlgModel.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/propui/MeshProxies.h"
#include "zeichna/propui/StyleItems.h"

namespace Zeichna {

namespace {

std::wstring Str(unsigned id)
{
    std::wstring text;
    LoadLanguageString(id, text);
    return text;
}

const std::wstring& LengthFormat()
{
    // SetFormat copies the text behind this reference, so items made before a change of precision
    // keep the old format until BuildGrid makes them anew.
    return g_LibSettings.m_strLinearFormat;
}
const std::wstring& AngleFormat()
{
    return g_LibSettings.m_strAngularFormat;
}

void ReadOnly(PropGridItem* item)
{
    item->SetReadOnly(true);
    // The flag has to reach the components: ApplyItem looks at the leaves and would still write
    // them if the caption item alone were read-only. One level is enough for what AddVectorItem
    // builds.
    for (const auto& c : item->Children()) c->SetReadOnly(true);
}

} // namespace

PropGridItem* PropertiesDlgModel::AddIndexItem(PropGridItem& category, int id, unsigned caption, int count)
{
    PropGridItem* index = category.AddChild(PropGridKind::Enum, id, Str(caption));
    // The text counts from 1 and the data from 0: a count of 4 gives "1" to "4" with data 0 to 3.
    for (int i = 0; i < count; ++i) index->Constraints().push_back({std::to_wstring(i + 1), i});
    // Starts on the first entry, so the count passed in has to be above zero for the item to show
    // a text.
    index->SetIndex(0);
    return index;
}

void PropertiesDlgModel::AddPointCategories()
{
    PropGridItem* category = AddCategory(kCategoryPoints, 42631);
    PropGridItem* style = category->AddChild(PropGridKind::Enum, 2101, Str(40713));
    const std::vector<std::wstring> styles = StyleConstraintTexts(6);
    // The data is the position in the list, so the order of the style texts decides which index is
    // stored.
    for (size_t i = 0; i < styles.size(); ++i) style->Constraints().push_back({styles[i], int(i)});
    // Gets no format here because the mode below decides it: FillFromCopies sets a length format
    // or a percent format together with the value.
    category->AddChild(PropGridKind::Double, 2102, Str(40712));
    PropGridItem* mode = category->AddChild(PropGridKind::Enum, 2103, Str(42820));
    mode->Constraints() = {{Str(42822), 0}, {Str(42823), 1}};
    // With nothing selected the settings above still make sense, but there is no point whose
    // position could be shown.
    if (m_counts[PropKindPoint] > 0) {
        PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
        AddVectorItem(*geometry, 2100, 45003, 3, LengthFormat());
    }
}

void PropertiesDlgModel::AddSolidCategories()
{
    PropGridItem* texture = AddCategory(kCategoryTexture, 41305);
    texture->AddChild(PropGridKind::Text, 2503, Str(41300));
    texture->AddChild(PropGridKind::Bool, 2504, Str(41302));
    texture->AddChild(PropGridKind::Double, 2505, Str(41306))->SetFormat(LengthFormat());
    texture->AddChild(PropGridKind::Double, 2506, Str(41307))->SetFormat(LengthFormat());
    PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
    // A solid has four corners, so the index runs over 0 to 3 without asking the selection.
    AddIndexItem(*geometry, kVertexIndexItem, 42639, 4);
    AddVectorItem(*geometry, 2500, 42639, 3, LengthFormat());
    // The texture coordinates of the current corner, unscaled.
    geometry->AddChild(PropGridKind::Double, 2502, L"u", 0)->SetFormat(L"%.3f");
    // Shares id 2502 with u and differs only in its data. TextureCoordinatesChosen finds one from
    // the other by swapping 0 and 1, so both ids and data have to stay as they are.
    geometry->AddChild(PropGridKind::Double, 2502, L"v", 1)->SetFormat(L"%.3f");
    geometry->AddChild(PropGridKind::Double, 2507, Str(50193))->SetFormat(LengthFormat());
    geometry->AddChild(PropGridKind::Double, 2508, Str(50194))->SetFormat(LengthFormat());
}

void PropertiesDlgModel::AddTraceCategory()
{
    PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
    AddIndexItem(*geometry, kVertexIndexItem, 42639, 4);
    // Has its own id, 2600, which OnGridNotify lists among the ids that move a marked point.
    AddVectorItem(*geometry, 2600, 42639, 3, LengthFormat());
}

void PropertiesDlgModel::AddTextCategories()
{
    const bool texts = m_counts[PropKindText] > 0;
    PropGridItem* category = AddCategory(kCategoryText, 42666);
    if (texts) category->AddChild(PropGridKind::Text, 2700, Str(42653));
    category->AddChild(PropGridKind::Text, 2701, Str(40603));
    PropGridItem* alignment = category->AddChild(PropGridKind::Enum, 2702, Str(42654));
    alignment->Constraints().push_back({Str(42736), 0});
    // Entry 0 is added by itself above because the string ids do not run on from it. Here i = 0
    // gives string 42738 with data 1, and i = 10 gives 42748 with data 11.
    for (unsigned i = 0; i < 11; ++i) alignment->Constraints().push_back({Str(42738 + i), int(i) + 1});
    category->AddChild(PropGridKind::Double, 2703, Str(50194))->SetFormat(LengthFormat());
    // What follows belongs to an actual text entity; without one the category shows the current
    // text settings only.
    if (!texts) return;
    category->AddChild(PropGridKind::Double, 2704, Str(42750))->SetFormat(AngleFormat());
    PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
    AddVectorItem(*geometry, 2705, 45003, 3, LengthFormat());
}

void PropertiesDlgModel::AddSplineCategories()
{
    // The counts all chosen splines share; -1 where they differ.
    int32_t controls = -1, fits = -1;
    bool first = true;
    if (CDxfDraw* draw = Draw())
        for (Entity* e = draw->GetFirstSelected(); e; e = e->GetNextSelected()) {
            if (ClassifyEntity(e) != PropKindSpline) continue;
            // The cast holds because ClassifyEntity reports this kind for exactly the DxfSpline
            // class.
            const auto* spline = static_cast<const DxfSpline*>(e);
            const int32_t c = spline->GetNumControlPoints(), f = int32_t(spline->GetNumFitPoints());
            if (first) {
                controls = c;
                fits = f;
                first = false;
                continue;
            }
            // A real count is not negative, so once -1 is set no later spline can match it again:
            // counts of 4, 5 and 4 end at -1.
            if (c != controls) controls = -1;
            if (f != fits) fits = -1;
            if (controls < 0 || fits < 0) break;
        }
    m_nCommonVertexCount = controls;
    m_nCommonFitCount = fits;
    // A count of 0 means that the splines have no such points and -1 that they differ; neither
    // gives an index to choose from, so both leave the items out.
    if (controls > 0 || fits > 0) {
        PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
        if (controls > 0) {
            ReadOnly(geometry->AddChild(PropGridKind::Number, kSplineControlCount, Str(42689)));
            // Control points and fit points each have an index item of their own id, since one
            // spline can show both lists at once.
            AddIndexItem(*geometry, kVertexIndexItem, 42691, controls);
            AddVectorItem(*geometry, kSplineControlPoint, 42691, 3, LengthFormat());
            geometry->AddChild(PropGridKind::Double, 3201, Str(42693))->SetFormat(L"%.5g");
        }
        if (fits > 0) {
            // These three fit items are taken out by id in OnGridNotify when a control point
            // moves. An item added here that depends on fit points has to join the list there.
            ReadOnly(geometry->AddChild(PropGridKind::Number, kSplineFitCount, Str(42690)));
            AddIndexItem(*geometry, kSplineFitIndex, 42692, fits);
            AddVectorItem(*geometry, 3202, 42692, 3, LengthFormat());
        }
    }
    PropGridItem* options = AddCategory(kCategorySplineOptions, 42632);
    ReadOnly(options->AddChild(PropGridKind::Number, 3209, Str(42694)));
    options->AddChild(PropGridKind::Bool, 3206, Str(42633));
    options->AddChild(PropGridKind::Bool, 3207, Str(42676));
    // The same holds for these: OnGridNotify removes 3203, 3204 and 3205 from this category,
    // because they mean nothing without fit points.
    if (fits > 0) {
        ReadOnly(AddVectorItem(*options, 3204, 42695, 3, LengthFormat()));
        ReadOnly(AddVectorItem(*options, 3205, 42696, 3, LengthFormat()));
        options->AddChild(PropGridKind::Double, 3203, Str(42697))->SetFormat(L"%.5g");
    }
}

} // namespace Zeichna

namespace Zeichna {

void PropertiesDlgModel::AddMeshVertexCategory()
{
    int32_t common = -1;
    bool first = true;
    if (CDxfDraw* draw = Draw())
        for (Entity* e = draw->GetFirstSelected(); e; e = e->GetNextSelected()) {
            // Lines and other entities in the selection are passed over and do not spoil the
            // common count.
            if (e->GetRuntimeClass() != DxfPolyline::GetThisClass()) continue;
            const int32_t n = MeshVertexCount(*static_cast<const DxfPolyline*>(e));
            if (first) {
                common = n;
                first = false;
            } else if (n != common) {
                // Stops at the first mesh that differs: counts of 9, 9 and 12 give -1, whatever
                // comes after.
                common = -1;
                break;
            }
        }
    m_nCommonVertexCount = common;
    // Reached with -1 when the meshes differ or none was found, and with 0 when they have no
    // vertices. The callers go on and add their other categories all the same.
    if (common <= 0) return;
    PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
    AddIndexItem(*geometry, kVertexIndexItem, 42639, common);
    // Uses the polyline's vertex id, so the marker handling in OnGridNotify covers mesh vertices
    // without a case of its own.
    AddVectorItem(*geometry, CDxfLine::PropVertices, 42639, 3, LengthFormat());
}

void PropertiesDlgModel::AddMeshDisplayCategory()
{
    PropGridItem* display = AddCategory(kCategoryMeshDisplay, 42632);
    display->AddChild(PropGridKind::Double, 3110, Str(42686))->SetFormat(AngleFormat());
    display->AddChild(PropGridKind::Bool, 3109, Str(42687));
    display->AddChild(PropGridKind::Bool, 3111, Str(42688));
}

void PropertiesDlgModel::AddPolygonMeshCategories()
{
    // Comes first because the grid keeps categories in the order in which they are added.
    AddMeshVertexCategory();
    PropGridItem* mesh = AddCategory(kCategoryMesh, 42679);
    mesh->AddChild(PropGridKind::Bool, 3101, Str(42680));
    mesh->AddChild(PropGridKind::Bool, 3102, Str(42681));
    // Shown for information: ApplyItem passes over read-only items, so these numbers are not
    // written back.
    ReadOnly(mesh->AddChild(PropGridKind::Number, 3103, Str(42682)));
    ReadOnly(mesh->AddChild(PropGridKind::Number, 3104, Str(42683)));
    AddMeshDisplayCategory();
}

void PropertiesDlgModel::AddPolyfaceMeshCategories()
{
    AddMeshVertexCategory();
    PropGridItem* mesh = AddCategory(kCategoryMesh, 42679);
    ReadOnly(mesh->AddChild(PropGridKind::Number, 3105, Str(42684)));
    ReadOnly(mesh->AddChild(PropGridKind::Number, 3106, Str(42685)));
    // Shared by both mesh kinds, so a change to the display items reaches the two alike.
    AddMeshDisplayCategory();
}

void PropertiesDlgModel::AddBlockRefCategories()
{
    PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
    AddVectorItem(*geometry, 1201, 45003, 3, LengthFormat());
    // The first pair names the type and the plain braces after it follow; captions and ids stay
    // side by side this way.
    for (auto [id, caption] : {std::pair<int, unsigned>{1202, 42756}, {1203, 42757}, {1204, 42758}})
        geometry->AddChild(PropGridKind::Double, id, Str(caption))->SetFormat(L"%.5g");
    geometry->AddChild(PropGridKind::Double, 1205, Str(42750))->SetFormat(AngleFormat());
    PropGridItem* array = AddCategory(kCategoryBlockArray, 42632);
    // This one text is read-only while the numbers below it can be edited.
    ReadOnly(array->AddChild(PropGridKind::Text, 1200, Str(42759)));
    array->AddChild(PropGridKind::Number, 1206, Str(5447));
    array->AddChild(PropGridKind::Number, 1207, Str(5448));
    array->AddChild(PropGridKind::Double, 1208, Str(5449))->SetFormat(LengthFormat());
    array->AddChild(PropGridKind::Double, 1209, Str(5450))->SetFormat(LengthFormat());
    array->AddChild(PropGridKind::Bool, 1210, Str(5482));
}

void PropertiesDlgModel::AddModelCategory()
{
    PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
    AddVectorItem(*geometry, 2801, 45003, 3, LengthFormat());
    AddVectorItem(*geometry, 2802, 40737, 3, AngleFormat());
    // The three vectors differ in unit: lengths, then angles, then plain numbers with up to five
    // significant digits. Only the first two follow the precision settings.
    AddVectorItem(*geometry, 2803, 40739, 3, L"%.5g");
}

void PropertiesDlgModel::AddTyreMarkCategories()
{
    PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
    // Two components only: AddVectorItem makes X and Y, and the caption item gets data 2 to stay
    // distinct from them.
    AddVectorItem(*geometry, 2900, 45003, 2, LengthFormat());
    geometry->AddChild(PropGridKind::Double, 2901, Str(40193))->SetFormat(AngleFormat());
    PropGridItem* options = AddCategory(kCategoryTyreMark, 42632);
    PropGridItem* vehicle = options->AddChild(PropGridKind::Enum, 2905, Str(145));
    const std::wstring word = Str(145);
    // The number shown is one above the data: the last entry reads 32 and stores 31.
    for (int i = 0; i < 32; ++i) vehicle->Constraints().push_back({word + L" " + std::to_wstring(i + 1), i});
    PropGridItem* wheel = options->AddChild(PropGridKind::Enum, 2906, Str(41024));
    for (int i = 0; i < 4; ++i) wheel->Constraints().push_back({Str(190u + unsigned(i)), i});
    // "%%" prints a single percent sign that belongs to the display alone. SetValueText wants the
    // bare number: "50" is taken, "50 %" is not.
    options->AddChild(PropGridKind::Double, 2902, Str(42652))->SetFormat(L"%.1f %%");
    options->AddChild(PropGridKind::Double, 2903, Str(6275))->SetFormat(L"%.2f %%");
    options->AddChild(PropGridKind::Double, 2904, Str(345))->SetFormat(L"%.2f %%");
}

void PropertiesDlgModel::AddTrafficLightCategories()
{
    PropGridItem* geometry = AddCategory(kCategoryGeometry, 42628);
    AddVectorItem(*geometry, 3000, 45003, 3, LengthFormat());
    geometry->AddChild(PropGridKind::Double, 3001, Str(40193))->SetFormat(AngleFormat());
    geometry->AddChild(PropGridKind::Double, 3002, Str(40384))->SetFormat(LengthFormat());
    PropGridItem* options = AddCategory(kCategoryTrafficLight, 373);
    // As with the percent formats, the unit is part of the shown text and not of what SetValueText
    // accepts.
    options->AddChild(PropGridKind::Double, 3003, Str(377))->SetFormat(L"%.2f s");
    options->AddChild(PropGridKind::Bool, 3004, Str(374));
    options->AddChild(PropGridKind::Bool, 3005, Str(375));
    options->AddChild(PropGridKind::Bool, 3006, Str(376));
}

void PropertiesDlgModel::AddPointCloudCategory()
{
    PropGridItem* category = AddCategory(kCategoryPoints, 42631);
    // Shows whole numbers, but the item keeps the typed one: 2.4 over a filled 2 still reads "2"
    // and IsChanged reports it all the same.
    category->AddChild(PropGridKind::Double, 3300, Str(40712))->SetFormat(L"%.0f");
}

} // namespace Zeichna
