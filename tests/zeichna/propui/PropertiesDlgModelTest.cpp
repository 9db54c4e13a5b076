/*
 * Exercises the logic behind the object-properties dialog without opening a window. A scene
 * attaches a drawing to a handler, and CountSelection sorts the selected entities into kinds,
 * chooses a filter and fills the grid, so it comes before any look at kinds, proxies or items. An
 * edit is then made by setting an item and reporting it with OnGridNotify, and ApplyAll carries it
 * to the entities or, with nothing selected, to the handler's current settings. The library
 * settings, the selection mask and the expanded flags outlive a model, so tests that change them
 * put them back.
 */
#include "zeichna/propui/PropertiesDlgModel.h"

#include "platform/fw/MessageService.h"
#include "platform/util/CopyOp.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/survey/Mesh3Object.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// The handler works on the drawing through a pointer, which is cleared before the two members are
// destroyed. A model refers to the handler, so it is declared after the scene.
struct Scene {
    Scene() { handler.SetDxfPointer(&draw); }
    ~Scene() { handler.SetDxfPointer(nullptr); }
    // Entities are selected unless told otherwise, because the model looks at the selection. The
    // local reference keeps the entity alive while the drawing takes it over.
    template <class T>
    T* Add(T* entity, bool selected = true)
    {
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, selected);
        return entity;
    }
    // An open line with two vertices, which is what the model counts as a line and not as a
    // polyline.
    CDxfLine* Line(uint32_t color = 0)
    {
        const Vector3f p[2] = {{0, 0, 0}, {3, 4, 0}};
        CDxfLine* line = Add(new CDxfLine(p, 2, false));
        line->SetColor(color);
        return line;
    }
    CDxfDraw draw;
    DrawHandler handler;
};

// Keeps the order of the grid, so a comparison with a list checks the order of the categories as
// well as which ones are there.
std::vector<int> CategoryIds(const PropertiesDlgModel& m)
{
    std::vector<int> out;
    for (const auto& c : m.Grid().Categories()) out.push_back(c->GetID());
    return out;
}

std::vector<int> ChildIds(const PropGridItem& category)
{
    std::vector<int> out;
    for (const auto& c : category.Children()) out.push_back(c->GetID());
    return out;
}

// Types a value into an item and tells the logic, as the grid does.
void Type(PropertiesDlgModel& m, int id, double value, uint64_t data = 0)
{
    PropGridItem* item = m.Grid().Find(id, data);
    // A failed check leaves only this helper, not the calling test, so the id is printed to show
    // which item was absent.
    ASSERT_NE(item, nullptr) << id;
    // The value is set before the notification because the logic reads it from the item. Code 3
    // reports a changed value.
    item->SetDouble(value);
    m.OnGridNotify(3, *item);
}

} // namespace

// Covers the items alone, with no drawing: how a value becomes text, which typed text is taken,
// and how an item is found again.
TEST(PropGridModel, ValueTextsDefaultsAndTypedText)
{
    PropGridModel grid;
    PropGridItem* category = grid.AddCategory(100000, L"General");
    PropGridItem* length = category->AddChild(PropGridKind::Double, 2009, L"Width");
    length->SetFormat(L"%.3f m");
    length->SetDouble(1.5);
    EXPECT_EQ(length->GetValueText(), L"1.500 m");
    // A format that would read more than one value shows "%g".
    PropGridItem* odd = category->AddChild(PropGridKind::Double, 2004, L"", 1);
    odd->SetFormat(L"%s %f");
    odd->SetDouble(2.25);
    EXPECT_EQ(odd->GetValueText(), L"2.25");

    // The default is kept as text, here "1.500 m". An item whose value was not touched since then
    // counts as unchanged.
    length->SetDefaultValue(length->GetValueText());
    EXPECT_FALSE(length->IsChanged());
    // Blanks around the number are dropped and a comma serves as decimal point, so " 2,5 " gives
    // 2.5. The unit need not be typed.
    EXPECT_TRUE(length->SetValueText(L" 2,5 "));
    EXPECT_DOUBLE_EQ(length->GetDouble(), 2.5);
    EXPECT_TRUE(length->IsChanged());
    EXPECT_FALSE(length->SetValueText(L"2.5x"));
    EXPECT_DOUBLE_EQ(length->GetDouble(), 2.5) << "refused text changes nothing";
    // An emptied item shows no text at all, not even the unit. Setting a number ends that state
    // and the format applies again.
    length->SetEmpty();
    EXPECT_EQ(length->GetValueText(), L"");
    length->SetDouble(2.5);
    EXPECT_EQ(length->GetValueText(), L"2.500 m");

    PropGridItem* mode = category->AddChild(PropGridKind::Enum, 2007, L"Mode");
    mode->Constraints() = {{L"relative", 0}, {L"absolute", 1}};
    // An enum item takes only a text from its constraints. "absolute" gives index 1, and the
    // refused "other" leaves that choice as it was.
    EXPECT_TRUE(mode->SetValueText(L"absolute"));
    EXPECT_EQ(mode->GetIndex(), 1);
    EXPECT_FALSE(mode->SetValueText(L"other"));
    EXPECT_EQ(mode->GetValueText(), L"absolute");

    // The item was added with data 1, so a search for id 2004 with data 0 finds nothing. Passing
    // true as third argument makes the search go by the id alone.
    EXPECT_EQ(grid.Find(2004, 1), odd);
    EXPECT_EQ(grid.Find(2004, 0), nullptr);
    EXPECT_EQ(grid.Find(2004, 0, true), odd);
    EXPECT_EQ(odd->GetParent(), category);
}

// Each case fixes the texts, the order and the data of the kind box for one selection.
TEST(PropertiesDlgModel, KindBoxEntriesAndCounts)
{
    propui_test::EnglishStrings language;
    struct Case {
        const char* what;
        int lines, arcs;
        // A single entity shows the bare name, and from two on the count follows in brackets.
        // Several kinds get a first entry with data 0 for all of them. Arc (3) stands before Line
        // (1), so the list does not follow the kind numbers.
        std::vector<KindEntry> entries;
    } cases[] = {
        {"nothing", 0, 0, {{L"Current settings", -1}}},
        {"one line", 1, 0, {{L"Line", 1}}},
        {"two lines", 2, 0, {{L"Line (2)", 1}}},
        {"two lines and an arc", 2, 1, {{L"All kinds (3)", 0}, {L"Arc (1)", 3}, {L"Line (2)", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        for (int i = 0; i < c.lines; ++i) s.Line();
        for (int i = 0; i < c.arcs; ++i) s.Add(new CDxfArc());
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.Kinds().size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(m.Kinds()[i].text, c.entries[i].text);
            EXPECT_EQ(m.Kinds()[i].data, c.entries[i].data);
        }
        // The first entry is the one in force after counting: -1 for the current settings, 0 for
        // all kinds, or the only kind there is.
        EXPECT_EQ(m.GetFilter(), c.entries[0].data);
    }
    // Plain polylines only raise the selection count: the box stays empty.
    Scene s;
    s.Add(new DxfPolyline());
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    EXPECT_TRUE(m.Kinds().empty());
    EXPECT_EQ(m.GetFilter(), -1);
    EXPECT_EQ(m.GetSelectionCount(), 1);
    EXPECT_TRUE(m.Proxies().empty());
    // The box has no entry 0 here, so the call must cope with an index that leads nowhere.
    m.OnKindChanged(0);
}

// Sorts line-like entities by how many vertices they really have and by their mesh flags, first
// one by one and then through the counts.
TEST(PropertiesDlgModel, LineFamilyCountsByVerticesAndMeshFlags)
{
    Scene s;
    // Two vertices closed: three stored, the last the closing copy.
    const Vector3f two[2] = {{0, 0, 0}, {1, 0, 0}};
    // Closing the line appends a copy of its first point. The three stored points less that copy
    // leave two vertices, so the ring is still a line.
    auto* ring = s.Add(new CDxfLine(two, 2, true));
    ASSERT_EQ(ring->GetPoints().Size(), 3u);
    const Vector3f three[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    auto* open = s.Add(new CDxfLine(three, 3, false));
    const Vector3f one[1] = {{0, 0, 0}};
    // Exactly two vertices make a line. One vertex is counted with the polylines, just as three
    // are.
    auto* single = s.Add(new CDxfLine(one, 1, false));
    const Vector3f grid[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    auto* mesh = s.Add(new DxfPolyline(grid, 2, 2, false, false));
    auto* poly3d = s.Add(new DxfPolyline(three, 3, false));
    EXPECT_EQ(ClassifyEntity(ring), PropKindLine) << "the closing copy is no vertex";
    EXPECT_EQ(ClassifyEntity(open), PropKindPolyline);
    EXPECT_EQ(ClassifyEntity(single), PropKindPolyline);
    EXPECT_EQ(ClassifyEntity(mesh), PropKindPolygonMesh);
    EXPECT_EQ(ClassifyEntity(poly3d), PropKindPolyline);
    // This mesh is added to the selection inside the check, so it is the sixth entity in the count
    // below.
    EXPECT_EQ(ClassifyEntity(s.Add(new CMesh3Object())), PropKindOther);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    EXPECT_EQ(m.GetSelectionCount(), 6);
    EXPECT_EQ(m.GetCount(PropKindLine), 1);
    // The three are the open line with three vertices, the single point and the 3D polyline. With
    // the line, the polygon mesh and the survey mesh that makes four kinds.
    EXPECT_EQ(m.GetCount(PropKindPolyline), 3);
    EXPECT_EQ(m.GetCount(PropKindPolygonMesh), 1);
    EXPECT_EQ(m.GetKindCount(), 4);
}

// With an empty selection the items stand for the handler's current settings. Edits stay in the
// model until ApplyAll.
TEST(PropertiesDlgModel, NothingSelectedEditsTheCurrentSettings)
{
    propui_test::EnglishStrings language;
    Scene s;
    s.handler.SetActLeftWidth(0.25f);
    s.handler.SetActRightWidth(0.5f);
    s.handler.SetActColor(0x00FF00);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    EXPECT_EQ(CategoryIds(m),
              (std::vector<int>{kCategoryGeneral, kCategoryWidths, kCategoryLineEnds, kCategoryPoints, kCategoryText}));
    EXPECT_EQ(ChildIds(*m.Grid().Find(kCategoryText)), (std::vector<int>{2701, 2702, 2703}));
    const double f = g_LibSettings.GetLengthFactor();
    // Item 2009 is the total width, 0.25 + 0.5 = 0.75. Items hold lengths multiplied by the length
    // factor, while the model's own members are without it.
    EXPECT_DOUBLE_EQ(m.Grid().Find(2009)->GetDouble(), 0.75 * f);
    EXPECT_EQ(m.Grid().Find(Entity::PropColor)->GetColor(), 0x00FF00u);
    EXPECT_FALSE(m.Grid().Find(2009)->IsChanged());

    fw::ScopedRecordingMessages messages;
    // A new total is split evenly: 3.0 gives 1.5 on each side, and the item for the right width
    // follows.
    Type(m, 2009, 3.0 * f);
    EXPECT_FLOAT_EQ(m.m_fLeftWidth, 1.5f);
    EXPECT_DOUBLE_EQ(m.Grid().Find(CDxfObject::PropRightWidth)->GetDouble(), 1.5 * f);
    // Not range-checked here: a width beyond any proxy's bound is taken.
    Type(m, CDxfObject::PropLeftWidth, 600.0 * f);
    // Changing one side leaves the other alone and adds up the total again: 600 + 1.5 = 601.5.
    EXPECT_FLOAT_EQ(m.m_fTotalWidth, 601.5f);
    EXPECT_TRUE(messages.service.shown.empty());
    PropGridItem* color = m.Grid().Find(Entity::PropColor);
    color->SetColor(0x0000FF);
    m.OnGridNotify(3, *color);
    EXPECT_EQ(s.handler.GetActColor(), 0x00FF00u) << "waits for Apply";
    m.ApplyAll();
    EXPECT_EQ(s.handler.GetActColor(), 0x0000FFu);
    EXPECT_FLOAT_EQ(s.handler.GetActLeftWidth(), 600.0f);
    EXPECT_FLOAT_EQ(s.handler.GetActRightWidth(), 1.5f);
    // Applying makes the new value the default, so the item no longer counts as changed.
    EXPECT_FALSE(color->IsChanged());
}

// Starts from two lines of different colours, which have no common value to show until one colour
// has been applied to both.
TEST(PropertiesDlgModel, MixedColoursShowEmptyAndApplyReachesEveryEntity)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfLine* a = s.Line(0x0000FF);
    CDxfLine* b = s.Line(0x00FF00);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    PropGridItem* color = m.Grid().Find(Entity::PropColor);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->GetValueText(), L"");
    // This is the colour line a already has. The item must still count as changed, or b would keep
    // its own colour.
    color->SetColor(0x0000FF);
    m.OnGridNotify(3, *color);
    EXPECT_TRUE(color->IsChanged());
    m.ApplyAll();
    EXPECT_EQ(a->GetColor(), 0x0000FFu);
    EXPECT_EQ(b->GetColor(), 0x0000FFu);
    EXPECT_FALSE(color->IsChanged());
    // Reads the value from the entities again. Both now agree, so there is a text to show.
    m.FillItem(*color);
    EXPECT_NE(color->GetValueText(), L"") << "now equal";
}

// A mixed selection with a text in it is cut down to what all its entities share: no proxies, and
// the general category with two items only.
TEST(PropertiesDlgModel, ATextAmongLinesLeavesOnlyColourAndLayer)
{
    propui_test::EnglishStrings language;
    Scene s;
    s.Line();
    s.Line();
    s.Add(new CDxfText());
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.GetFilter(), 0);
    EXPECT_TRUE(m.Proxies().empty());
    EXPECT_EQ(CategoryIds(m), (std::vector<int>{kCategoryGeneral}));
    EXPECT_EQ(ChildIds(*m.Grid().Categories()[0]), (std::vector<int>{Entity::PropColor, Entity::PropLayer}));
    // The layer item offers the drawing's layers.
    EXPECT_FALSE(m.Grid().Find(Entity::PropLayer)->Constraints().empty());
}

// The expanded flag belongs to the category id and not to one grid, so it survives BuildGrid as
// well as the end of the model.
TEST(PropertiesDlgModel, CollapsedCategoriesStayCollapsed)
{
    Scene s;
    {
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        PropGridItem* widths = m.Grid().Find(kCategoryWidths);
        widths->SetExpanded(false);
        // Code 7 reports that a category was opened or closed. The flag is set on the item first,
        // because the notification passes on the item's state.
        m.OnGridNotify(7, *widths);
        m.BuildGrid();
        EXPECT_FALSE(m.Grid().Find(kCategoryWidths)->IsExpanded());
    }
    PropertiesDlgModel reopened(s.handler);
    reopened.CountSelection();
    EXPECT_FALSE(reopened.Grid().Find(kCategoryWidths)->IsExpanded());
    EXPECT_TRUE(reopened.Grid().Find(kCategoryGeneral)->IsExpanded());
    // The flag is static and would otherwise leave the widths collapsed for whatever test runs
    // next in this process.
    PropertiesDlgModel::Expanded(kCategoryWidths) = true;
}

// Uses single items without a grid, since the range checks need only the item's value and its
// format.
TEST(PropertiesDlgModel, RangeChecksNameTheBoundsInTheItemsFormat)
{
    propui_test::EnglishStrings language;
    fw::ScopedRecordingMessages messages;
    PropGridItem radius(PropGridKind::Double, 2400, L"Radius");
    radius.SetFormat(L"%.4f m");
    struct Case {
        double value;
        bool ok;
    } cases[] = {{0.0, false}, {0.0001, true}, {10000.0, true}, {10000.0001, false}};
    // Both bounds belong to the range: 0.0001 and 10000.0 pass, while 0.0 and 10000.0001 are
    // refused. That makes two messages, which the count below relies on.
    for (const Case& c : cases) {
        radius.SetDouble(c.value);
        EXPECT_EQ(PropertiesDlgModel::CheckDoubleRange(radius, 1.0, 0.0001, 10000.0), c.ok) << c.value;
    }
    ASSERT_EQ(messages.service.shown.size(), 2u);
    // The bounds are written with the item's own format "%.4f m", which is why both carry four
    // decimals and the unit.
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter number between 0.0001 m and 10000.0000 m.");
    EXPECT_EQ(messages.service.shown[0].type & fw::MB_ICONMASK, uint32_t(fw::MB_ICONWARNING));

    PropGridItem count(PropGridKind::Number, 1209, L"Count");
    count.SetIndex(1001);
    EXPECT_FALSE(PropertiesDlgModel::CheckIntRange(count, 1, 1000));
    EXPECT_EQ(messages.service.shown.back().text, L"Please enter number between 1 and 1000.");
    count.SetIndex(1000);
    EXPECT_TRUE(PropertiesDlgModel::CheckIntRange(count, 1, 1000));
}

// Looks at the proxies directly: one for each selected entity, each with its own widths and its
// own check of a value.
TEST(PropertiesDlgModel, PlainProxiesCoupleWidthsAndRefuseTogether)
{
    propui_test::EnglishStrings language;
    Scene s;
    CMesh3Object* a = s.Add(new CMesh3Object());
    CMesh3Object* b = s.Add(new CMesh3Object());
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.GetFilter(), PropKindOther);
    ASSERT_EQ(m.Proxies().size(), 2u);
    // Two survey meshes: the general category only, colour and layer.
    EXPECT_EQ(CategoryIds(m), (std::vector<int>{kCategoryGeneral}));
    PropertiesDlgModel::TempObj& proxy = *m.Proxies()[0];
    // Either order of the proxies is accepted. It only matters that the two stand for different
    // entities of this selection.
    EXPECT_TRUE(proxy.GetEntity() == a || proxy.GetEntity() == b);
    EXPECT_NE(proxy.GetEntity(), m.Proxies()[1]->GetEntity());
    EXPECT_EQ(proxy.Clone(util::CopyOp()), nullptr);
    EXPECT_EQ(proxy.GetArrowLength(), 0.0f);

    // Width coupling on the proxy itself.
    const double f = g_LibSettings.GetLengthFactor();
    PropGridItem total(PropGridKind::Double, 2009, L"");
    total.SetDouble(3.0 * f);
    // Only the low byte of the result is compared, so other bits may be set without failing the
    // check.
    EXPECT_EQ(proxy.OnValueChanged(total) & 0xFF, 1);
    EXPECT_FLOAT_EQ(proxy.m_fLeftWidth, 1.5f);
    EXPECT_FLOAT_EQ(proxy.m_fRightWidth, 1.5f);
    PropGridItem left(PropGridKind::Double, CDxfObject::PropLeftWidth, L"");
    left.SetDouble(2.0 * f);
    proxy.OnValueChanged(left);
    // The right side is still 1.5 from the split above, so a left width of 2.0 makes the total
    // 3.5.
    EXPECT_FLOAT_EQ(proxy.m_fTotalWidth, 3.5f);

    fw::ScopedRecordingMessages messages;
    struct Case {
        int id;
        int mode;
        double value;
        bool ok;
        // Only a text that is neither null nor empty is compared. Null marks a refusal whose
        // message is not looked at, and the empty text stands with the accepted values.
        const wchar_t* message;
    } cases[] = {
        {CDxfObject::PropDimArrowLength, 0, 0.0, false, L"Please enter number between 1 % and 10000 %."},
        {CDxfObject::PropDimArrowLength, 0, 150.0, true, L""},
        {Entity::PropLinetypeScale, 0, 0.0005, false, L"Please enter number between 0.001 and 1000."},
        {2009, 0, 1001.0 * f, false, nullptr},
        {CDxfObject::PropRightWidth, 0, 500.0 * f, true, L""},
    };
    for (const Case& c : cases) {
        PropGridItem item(PropGridKind::Double, c.id, L"");
        item.SetFormat(c.id == CDxfObject::PropDimArrowLength ? L"%g %%" : L"%g");
        item.SetDouble(c.value);
        proxy.m_nArrowLengthMode = c.mode;
        // The count is taken before each check so that a refusal can be seen to add exactly one
        // message.
        const size_t before = messages.service.shown.size();
        EXPECT_EQ(proxy.Validate(item), c.ok) << c.id << " " << c.value;
        if (c.message && *c.message) {
            ASSERT_EQ(messages.service.shown.size(), before + 1);
            EXPECT_EQ(messages.service.shown.back().text, c.message);
        }
    }
}

// Two proxies would each refuse the width, yet the user must see one message, and neither proxy
// may be left holding the refused value.
TEST(PropertiesDlgModel, ARefusedValueReachesNoProxyAndShowsOneBox)
{
    propui_test::EnglishStrings language;
    Scene s;
    s.Add(new CMesh3Object());
    s.Add(new CMesh3Object());
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 2u);
    // The width items are not shown for this kind; the logic meets them as the grid would.
    PropGridItem* category = m.Grid().Find(kCategoryGeneral);
    PropGridItem* total = category->AddChild(PropGridKind::Double, 2009, L"");
    total->SetFormat(L"%g");
    // Gives the added item the proxies' value, 0, as its starting point, so that there is
    // something to return to after the refusal.
    m.FillItem(*total);
    fw::ScopedRecordingMessages messages;
    total->SetDouble(2000.0 * g_LibSettings.GetLengthFactor());
    m.OnGridNotify(3, *total);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    for (const auto& proxy : m.Proxies()) EXPECT_FLOAT_EQ(proxy->m_fTotalWidth, 0.0f);
    // The refused 2000 is replaced by the value the proxies still have, which also takes away the
    // changed mark.
    EXPECT_DOUBLE_EQ(total->GetDouble(), 0.0) << "the item shows the proxies' value again";
    EXPECT_FALSE(total->IsChanged());
}

// The mask and the selected entities together decide which categories remain. Leaving out the
// general category takes the widths and line ends with it, so only the geometry is left.
TEST(PropertiesDlgModel, RestrictingMaskAndSelectionChooseTheCommonCategories)
{
    struct Case {
        const char* what;
        int32_t mask;
        bool text;
        std::vector<int> categories;
    } cases[] = {
        {"lines", 0, false, {kCategoryGeneral, kCategoryWidths, kCategoryLineEnds, kCategoryGeometry}},
        {"no general", kMaskNoGeneral, false, {kCategoryGeometry}},
        {"no widths", kMaskNoWidths, false, {kCategoryGeneral, kCategoryLineEnds, kCategoryGeometry}},
        {"a text among lines", 0, true, {kCategoryGeneral}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mask is global. It is put back right after CountSelection, which has built the grid
        // by then, and before the check that reads it.
        const int32_t old = GetChangeSelMode();
        SetChangeSelMode(c.mask);
        Scene s;
        s.Line();
        if (c.text) s.Add(new CDxfText());
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        SetChangeSelMode(old);
        EXPECT_EQ(CategoryIds(m), c.categories);
    }
}

// Whether an item has changed must not be judged by its text alone, because a coarse format can
// show two different values alike.
TEST(PropertiesDlgModel, AValueFinerThanItsFormatIsStillApplied)
{
    propui_test::EnglishStrings language;
    const int linear = g_LibSettings.m_nLinearPrecision, angular = g_LibSettings.m_nAngularPrecision;
    const std::wstring lengths = g_LibSettings.m_strLinearFormat, angles = g_LibSettings.m_strAngularFormat;
    {
        Scene s;
        CDxfLine* a = s.Line();
        CDxfLine* b = s.Line();
        a->SetDimTextHeight(0.25f);
        b->SetDimTextHeight(0.25f);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        // Sets the lengths to no decimals and keeps the angles as they are. This goes into the
        // global settings, which is why they are saved above and restored below.
        m.PrecisionChosen(0, angular);
        PropGridItem* height = m.Grid().Find(CDxfObject::PropDimTextHeight);
        ASSERT_NE(height, nullptr);
        const std::wstring shown = height->GetValueText();
        EXPECT_EQ(shown.substr(0, 2), L"0 ");
        // Clicking through without typing changes nothing.
        EXPECT_FALSE(height->IsChanged());
        // With a length factor of 1, both 0.25 and 0.5 print as "0" without decimals, since an
        // exact half is rounded to the even digit. The text stays the same although the value
        // doubled.
        Type(m, CDxfObject::PropDimTextHeight, 0.5 * g_LibSettings.GetLengthFactor());
        EXPECT_EQ(height->GetValueText(), shown) << "shown alike, yet typed";
        EXPECT_TRUE(height->IsChanged());
        m.ApplyAll();
        EXPECT_FLOAT_EQ(a->GetDimTextHeight(), 0.5f);
        EXPECT_FLOAT_EQ(b->GetDimTextHeight(), 0.5f);
        EXPECT_FALSE(height->IsChanged());
    }
    g_LibSettings.m_nLinearPrecision = linear;
    g_LibSettings.m_nAngularPrecision = angular;
    g_LibSettings.m_strLinearFormat = lengths;
    g_LibSettings.m_strAngularFormat = angles;
}
