/*
 * Checks how the finite element document draws its model, selects nodes by rubber band, edits the
 * selection and lists names for choice boxes. The fixture writes a small plate model to a
 * temporary folder and loads it into a CFEData. Drawing goes to a StateContext, which notes each
 * mark together with the pen, brush, text and font state in force, so the tests can compare order
 * and colours. Edits are compared with the same edit made directly on a second model read from the
 * same file.
 */
#include "program/model/coupling/FEData.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/Gdi.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Red goes into the lowest byte, as in a GDI COLORREF, so Rgb(255, 0, 0) is 0xFF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

// What was drawn, with the pen, brush, text colour, alignment and font in force.
class StateContext : public Zeichna::RecordingDrawContext {
public:
    // One mark with a copy of the drawing state at that moment, so later state changes do not
    // reach it. Only markers fill in size and only texts fill in str.
    struct Mark {
        std::string op;
        uint32_t pen = 0;
        Zeichna::BrushStyle brush;
        uint32_t text = 0;
        int align = 0;
        bool variableFont = false;
        int size = 0;
        Tensa::Vector3d at;
        std::wstring str;
    };
    std::vector<Mark> marks;

    using RecordingDrawContext::DrawMarkers;
    using RecordingDrawContext::DrawPolygon;
    using RecordingDrawContext::DrawTextW;

    // This setter and the next two keep a copy for the marks and pass the call on, so that the
    // base class still sees it.
    void SetBrush(const Zeichna::BrushStyle& b) override
    {
        m_brush = b;
        RecordingDrawContext::SetBrush(b);
    }
    void SetFont(const Zeichna::FontStyle& f) override
    {
        // 2 is the GDI value VARIABLE_PITCH without any font family.
        m_variable = f.pitchAndFamily == 2;
        RecordingDrawContext::SetFont(f);
    }
    int SetTextAlign(int a) override
    {
        m_align = a;
        return RecordingDrawContext::SetTextAlign(a);
    }
    // A flush is noted by name only, with default state, since the tests need just its place in
    // the order.
    void Flush() override { marks.emplace_back().op = "Flush"; }
    void DrawPolygon(size_t count, const Tensa::Vector3d* pts, int cull) override
    {
        // A polygon is noted by its first corner; one without corners gets a default point, as
        // pts[0] must not be read then.
        Add("Polygon", count ? pts[0] : Tensa::Vector3d());
        RecordingDrawContext::DrawPolygon(count, pts, cull);
    }
    void DrawMarkers(size_t count, const Tensa::Vector3d* pts, size_t stride, int size, MarkerStyle style) override
    {
        for (size_t i = 0; i < count; ++i) {
            // The stride is in bytes, so the points may lie inside larger structures; the address
            // is therefore computed on a char pointer. Each point gives its own mark, which makes
            // the counts in the tests numbers of markers, not of calls.
            Add("Marker", *reinterpret_cast<const Tensa::Vector3d*>(reinterpret_cast<const char*>(pts) + i * stride));
            marks.back().size = size;
            EXPECT_EQ(style, MarkerSquare);
        }
    }
    void DrawTextW(const Tensa::Vector3f& p, const wchar_t* text, int length) override
    {
        Add("Text", Tensa::Vector3d(p.x, p.y, p.z));
        // The text is taken by its length and need not end in a null character.
        marks.back().str.assign(text, static_cast<size_t>(length));
    }

    // The pointers lead into the marks vector and hold only until the next mark is added.
    std::vector<const Mark*> Of(const std::string& op) const
    {
        std::vector<const Mark*> out;
        for (const Mark& m : marks)
            if (m.op == op) out.push_back(&m);
        return out;
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> out;
        for (const Mark* m : Of("Text")) out.push_back(m->str);
        return out;
    }

private:
    // Has to run before size or str is set, because it appends the mark that marks.back() then
    // refers to. The top byte of the colours is masked off so that they compare equal to Rgb
    // values.
    void Add(const char* op, const Tensa::Vector3d& at)
    {
        Mark& m = marks.emplace_back();
        m.op = op;
        m.pen = GetPenColor() & 0xFFFFFFu;
        m.brush = m_brush;
        m.text = GetTextColor() & 0xFFFFFFu;
        m.align = m_align;
        m.variableFont = m_variable;
        m.at = at;
    }
    Zeichna::BrushStyle m_brush;
    int m_align = 0;
    bool m_variable = false;
};

class CountingListener : public CFEDataListener {
public:
    void OnModelChanged() override { ++calls; }
    int calls = 0;
};

struct ChoiceRecorder : FEChoiceSink {
    std::vector<std::pair<std::wstring, int64_t>> choices;
    void AddChoice(const std::wstring& name, int64_t value) override { choices.emplace_back(name, value); }
};

// The plate: nodes 1 (0,0) Clamp, 2 (100,0) push, 3 (100,100) Slide, 4 (0,100) Clamp;
// element 1 on nodes 1 2 3, element 2 (hidden) on 1 3 4.
struct FEDataEditFixture : ::testing::Test {
    // Declared first and so destroyed last: the model file is still there when a test reads it
    // again.
    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
    CFEData doc;
    std::wstring plate;

    void SetUp() override
    {
        folder.Write("plate.in", elastra_test::kPlate);
        plate = folder.Wide("plate.in");
        doc.LoadModel(plate);
        ASSERT_NE(doc.Model(), nullptr);
    }
    // Takes the position in the list, not the node's number: Node(2) is node 3. The model is used
    // unchecked, which is allowed only because SetUp asserts that it was loaded.
    run::Node& Node(size_t i) { return doc.Model()->GetNodeList()[i]; }
    run::Element& Element(size_t i) { return doc.Model()->GetElementList()[i]; }
    // The tests compare marks in exactly this order: elements, constraint names, load names,
    // nodes.
    void DrawAll(StateContext& dc, unsigned flags)
    {
        doc.DrawElements(dc, flags);
        doc.DrawConstraintNames(dc, flags);
        doc.DrawLoadNames(dc, flags);
        doc.DrawNodes(dc, flags);
    }
};

TEST_F(FEDataEditFixture, EachDisplayFlagDrawsItsOwnMarksAndTexts)
{
    // Selected nodes are drawn after the others, which is why the node numbers below read 1, 2, 4,
    // 3.
    Node(2).m_bSelected = true;
    struct Case {
        unsigned flags;
        size_t markers;
        std::vector<std::wstring> texts;
    };
    // The marker count 3 + 2 is one for each unselected node and two for the selected one. 31 is
    // all five flags together.
    const Case cases[] = {
        {0, 0, {}},
        {kFEShowNodes, 3 + 2, {}},
        {kFENodeIds, 0, {L"1", L"2", L"4", L"3"}},
        {kFEElementIds, 0, {L"1", L"2"}},
        {kFEConstraintNames, 0, {L"Clamp", L"Slide", L"Clamp"}},
        {kFELoadNames, 0, {L"push"}},
        {31, 5, {L"1", L"2", L"Clamp", L"Slide", L"Clamp", L"push", L"1", L"2", L"4", L"3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        StateContext dc;
        DrawAll(dc, c.flags);
        // Elements are drawn whatever the flags, the hidden one too.
        EXPECT_EQ(dc.Of("Polygon").size(), 2u);
        EXPECT_EQ(dc.Of("Marker").size(), c.markers);
        EXPECT_EQ(dc.Texts(), c.texts);
        for (const auto* t : dc.Of("Text")) EXPECT_TRUE(t->variableFont);
    }
}

TEST_F(FEDataEditFixture, TheSelectionIsDrawnInRedOverTheRest)
{
    Element(1).m_bSelected = true;
    Node(2).m_bSelected = true;
    StateContext dc;
    DrawAll(dc, 31);

    // Each element's id follows its outline, each node's id its marker.
    std::vector<std::string> ops;
    for (const auto& m : dc.marks) ops.push_back(m.op);
    // The two elements with their ids come first. The four names follow, then three unselected
    // nodes, and after the flush the selected node with two markers and its id.
    EXPECT_EQ(ops, (std::vector<std::string>{"Polygon", "Text", "Polygon", "Text", "Text", "Text", "Text", "Text",
                                             "Marker", "Text", "Marker", "Text", "Marker", "Text", "Flush", "Marker",
                                             "Marker", "Text"}));

    const auto polygons = dc.Of("Polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0]->pen, Rgb(0, 0, 0));
    EXPECT_EQ(polygons[0]->brush.style, 1u); // no fill
    EXPECT_EQ(polygons[1]->pen, Rgb(255, 0, 0));
    // The selected element is filled in a darker red than its outline.
    EXPECT_EQ(polygons[1]->brush, (Zeichna::BrushStyle{0, 0, Rgb(192, 0, 0)}));

    // Element ids at the element's centre: magenta, the selected one red.
    const auto texts = dc.Of("Text");
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0]->text, Rgb(255, 0, 255));
    // The centre is the mean of the corners (0, 0), (100, 0) and (100, 100): x = 200 / 3, y = 100
    // / 3. The tolerance is needed because text positions are passed as floats.
    EXPECT_NEAR(texts[0]->at.x, 200.0 / 3, 1e-4);
    EXPECT_NEAR(texts[0]->at.y, 100.0 / 3, 1e-4);
    EXPECT_EQ(texts[1]->text, Rgb(255, 0, 0));

    // Names stand with their bottom on the node: constraints green, loads dark red.
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(texts[i]->align & gdi::TA_BOTTOM, static_cast<int>(gdi::TA_BOTTOM));
    EXPECT_EQ(texts[2]->text, Rgb(0, 128, 0));
    // Text 3 is "Slide" on node 3 and text 5 is "push" on node 2; the positions show that each
    // name stands at its own node.
    EXPECT_EQ(texts[3]->at.x, 100.0);
    EXPECT_EQ(texts[3]->at.y, 100.0);
    EXPECT_EQ(texts[5]->text, Rgb(128, 0, 0));
    EXPECT_EQ(texts[5]->at.x, 100.0);
    EXPECT_EQ(texts[5]->at.y, 0.0);

    // Nodes: blue size 3, flushed, then the selected one red with sizes 6 and 5.
    std::vector<std::pair<int, uint32_t>> markers;
    for (const auto* m : dc.Of("Marker")) markers.emplace_back(m->size, m->pen);
    const uint32_t blue = Rgb(0, 0, 255), red = Rgb(255, 0, 0);
    EXPECT_EQ(markers, (std::vector<std::pair<int, uint32_t>>{{3, blue}, {3, blue}, {3, blue}, {6, red}, {5, red}}));
    EXPECT_EQ(dc.Of("Marker")[3]->at.y, 100.0);
    const auto flush = std::find_if(dc.marks.begin(), dc.marks.end(), [](const auto& m) { return m.op == "Flush"; });
    ASSERT_NE(flush, dc.marks.end());
    // Only the selected node's two markers may come after the flush, so they end up on top of the
    // others.
    EXPECT_EQ(std::count_if(flush, dc.marks.end(), [](const auto& m) { return m.op == "Marker"; }), 2);
    // Two element ids and four names come first, so the node ids start at text 6.
    EXPECT_EQ(texts[6]->text, blue);
    EXPECT_EQ(texts[9]->str, L"3");
    EXPECT_EQ(texts[9]->text, red);
}

TEST_F(FEDataEditFixture, RubberBandTurnsNodesByTheViewAndOnlyAdds)
{
    // Node 4 is selected beforehand and turns to (-100, 0), outside the band. It must stay
    // selected, since the band only adds.
    Node(3).m_bSelected = true;
    Element(0).m_bSelected = false;
    // A quarter turn about z: (100, 0) shows at (0, 100).
    const FERotation quarter = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    // The band spans x from -1 to 1 and y from 99 to 100. Node 2 lands at (0, 100), right on its
    // edge, and still counts as inside; node 3 lands at (-100, 100) and stays out.
    doc.SelectNodesInRect(Zeichna::fRect(-1, 100, 1, 99), quarter);
    EXPECT_FALSE(Node(0).m_bSelected);
    EXPECT_TRUE(Node(1).m_bSelected);
    EXPECT_FALSE(Node(2).m_bSelected);
    EXPECT_TRUE(Node(3).m_bSelected);
    EXPECT_FALSE(Element(0).m_bSelected);
    EXPECT_FALSE(Element(1).m_bSelected);

    // Seen from the side, (100, 100, 0) lies on the band's line as well.
    const FERotation side = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
    // This view maps (x, y, z) to (x, z, y), so nodes 2 and 3 both appear at (100, 0) and their
    // different depth plays no part.
    doc.SelectNodesInRect(Zeichna::fRect(99, 1, 101, -1), side);
    EXPECT_TRUE(Node(2).m_bSelected);
    EXPECT_FALSE(Node(0).m_bSelected);
}

TEST_F(FEDataEditFixture, SelectionEditsReachTheModelAndTellNoOne)
{
    CountingListener listener;
    struct Case {
        const char* name;
        std::function<void(CFEData&)> doc;
        std::function<void(run::ModelSmp&)> model;
    };
    // Each case pairs a call on the document with the call on the model that must have the same
    // effect. The index 1000 lies outside the short lists and serves to take a constraint or load
    // away.
    const Case cases[] = {
        {"move",
         [](CFEData& d) {
             d.MoveSelectedNodes({1, 2, 3});
         },
         [](run::ModelSmp& m) {
             m.MoveSelectedNodes({1, 2, 3});
         }},
        {"scale",
         [](CFEData& d) {
             d.ScaleSelectedNodes({1, 2, 1});
         },
         [](run::ModelSmp& m) {
             m.ScaleSelectedNodes({1, 2, 1});
         }},
        {"rotate",
         [](CFEData& d) {
             d.RotateSelectedNodes({0, 0, 90});
         },
         [](run::ModelSmp& m) {
             m.RotateSelectedNodes({0, 0, 90});
         }},
        {"thickness", [](CFEData& d) { d.ChangeSelThickness(2.5); },
         [](run::ModelSmp& m) { m.ChangeSelThickness(2.5); }},
        {"friction", [](CFEData& d) { d.ChangeSelFriction(0.7); }, [](run::ModelSmp& m) { m.ChangeSelFriction(0.7); }},
        {"factor", [](CFEData& d) { d.ChangeSelFactor(80); }, [](run::ModelSmp& m) { m.ChangeSelFactor(80); }},
        {"material", [](CFEData& d) { d.ChangeSelMaterial(1); }, [](run::ModelSmp& m) { m.ChangeSelMaterial(1); }},
        {"constraint", [](CFEData& d) { d.ChangeSelConstraint(1); },
         [](run::ModelSmp& m) { m.ChangeSelConstraint(1); }},
        {"no constraint", [](CFEData& d) { d.ChangeSelConstraint(1000); },
         [](run::ModelSmp& m) { m.ChangeSelConstraint(1000); }},
        {"load", [](CFEData& d) { d.ChangeSelLoad(0); }, [](run::ModelSmp& m) { m.ChangeSelLoad(0); }},
        {"no load", [](CFEData& d) { d.ChangeSelLoad(1000); }, [](run::ModelSmp& m) { m.ChangeSelLoad(1000); }},
    };
    // The document's model and the reference get the same selection: nodes 2 and 3 and element 1.
    auto select = [](run::ModelSmp& m) {
        m.GetNodeList()[1].m_bSelected = m.GetNodeList()[2].m_bSelected = true;
        m.GetElementList()[0].m_bSelected = true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document already holds a model, so loading asks first, and the answer has to be
        // supplied for each case. Reloading keeps the edits of one case out of the next.
        messages.service.answers = {fw::IDYES}; // replace the model
        doc.LoadModel(plate);
        select(*doc.Model());
        // The reference is read from the same file, so any difference at the end comes from the
        // edit.
        run::ModelSmp expected(1, "");
        expected.ReadModel(fw::ToUtf8(plate));
        select(expected);
        const std::vector<run::Node> nodesBefore = expected.GetNodeList();
        const std::vector<run::Element> elementsBefore = expected.GetElementList();
        c.model(expected);
        // The edit must change something, or the comparison below would also pass for a document
        // call that does nothing.
        ASSERT_TRUE(expected.GetNodeList() != nodesBefore || expected.GetElementList() != elementsBefore);

        const int calls = listener.calls;
        c.doc(doc);
        EXPECT_EQ(listener.calls, calls);
        EXPECT_EQ(doc.Model()->GetNodeList(), expected.GetNodeList());
        EXPECT_EQ(doc.Model()->GetElementList(), expected.GetElementList());

        // Without a model each does nothing.
        CFEData empty;
        c.doc(empty);
        EXPECT_EQ(empty.Model(), nullptr);
    }
}

TEST_F(FEDataEditFixture, ChoicesAreTheNamesWithTheirListIndices)
{
    using Choices = std::vector<std::pair<std::wstring, int64_t>>;
    ChoiceRecorder materials, constraints, loads;
    doc.FillMaterialChoices(materials);
    doc.FillConstraintChoices(constraints);
    doc.FillLoadChoices(loads);
    // The values are positions in the model's lists, counted from 0, and a name with a space comes
    // through whole.
    EXPECT_EQ(materials.choices, (Choices{{L"Steel", 0}, {L"Alu minium", 1}}));
    EXPECT_EQ(constraints.choices, (Choices{{L"Clamp", 0}, {L"Slide", 1}}));
    EXPECT_EQ(loads.choices, (Choices{{L"push", 0}}));

    CFEData empty;
    ChoiceRecorder none;
    empty.FillMaterialChoices(none);
    empty.FillConstraintChoices(none);
    empty.FillLoadChoices(none);
    EXPECT_TRUE(none.choices.empty());
}

TEST(FEDataEditEmpty, WithoutAModelNothingIsDrawnOrSelected)
{
    CFEData doc;
    StateContext dc;
    doc.DrawElements(dc, 31);
    doc.DrawConstraintNames(dc, 31);
    doc.DrawLoadNames(dc, 31);
    doc.DrawNodes(dc, 31);
    doc.SelectNodesInRect(Zeichna::fRect(-1, 1, 1, -1), FERotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    // Markers, texts and flushes appear only in marks, while state changes are passed on to the
    // base class, so both records have to be empty.
    EXPECT_TRUE(dc.marks.empty());
    EXPECT_TRUE(dc.calls.empty());
}

} // namespace
