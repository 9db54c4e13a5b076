/*
 * Tests the controller's commands that work on a drawing or open a dialog. A shared fixture joins
 * a controller to an empty drawing and replaces dialogs and message boxes with recorders: a test
 * sets the answers, runs the command, then checks the recorded calls and the drawing. Most
 * commands act on the selection, so entities are added as selected unless a test says otherwise.
 * Some tests change settings or tool tables that are global to the process, and these have to be
 * put back afterwards.
 */
#include "tests/zeichna/tools/RecordingDialogs.h"
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/MessageService.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/PropertyItem.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/survey/RoadProps.h"
#include "zeichna/tools/ChamferPointAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <filesystem>
#include <numbers>

namespace Zeichna {

struct DrawHandlerCommandsTestAccess {
    // Hands the properties straight to the drawing under a group number; the road sheet test uses
    // it to give group 32001 a road.
    static void AddRoadProps(CDxfDraw& draw, uint16_t group, RoadProps* props) { draw.AddRoadPropsImpl(group, props); }
};

} // namespace Zeichna

using namespace Zeichna;
using Tensa::Vector3d;
using Tensa::Vector3f;
using tool_test::Log;
using tool_test::RecordingDialogs;
using tool_test::RecordingTool;

namespace {

// A controller on a drawing, with recording dialogs and message boxes.
struct Commands {
    Commands() { handler.SetDxfPointer(&draw); }
    // Runs before any member is destroyed, so the drawing still exists when the controller lets go
    // of it.
    ~Commands() { handler.SetDxfPointer(nullptr); }

    template <class T>
    T* Add(T* entity, bool selected = true)
    {
        // Holds the entity while it is being added. After that the drawing keeps it alive, and the
        // returned pointer is good for as long as it does.
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, selected);
        return entity;
    }
    CDxfLine* Line(float x0, float y0, float x1, float y1, bool selected = true)
    {
        const Vector3f p[2] = {{x0, y0, 0}, {x1, y1, 0}};
        return Add(new CDxfLine(p, 2, false), selected);
    }
    // A tool of the line command, to see which commands end it.
    RecordingTool* StartTool()
    {
        auto* tool = new RecordingTool(&handler, "tool", &log);
        handler.SetAction(tool, 3);
        return tool;
    }

    // Declared first so that it outlives the controller and the recording tools that write to it.
    Log log;
    // Message boxes land here: the texts are kept in "shown", and a test that expects a question
    // sets "answers" beforehand.
    fw::ScopedRecordingMessages messages;
    RecordingDialogs dialogs;
    CDxfDraw draw;
    DrawHandler handler;
};

// A tolerance of 0 asks for exact values.
void ExpectNear(const Vector3f& got, const Vector3f& want, float tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// --- Text style ---

TEST(DrawHandlerCommands, TextStyleSplitsTypedLinesIntoTextsDownThePage)
{
    struct Case {
        const char* name;
        float angle;
        float height;
        // Where the second line must land from (10, 5). Upright, the step is (0, -1) times 0.5,
        // giving (10, 4.5); turned a quarter, it is (1, 0) times 1, giving (11, 5).
        Vector3f second;
    };
    // The further lines go one height along (cos(π/2 − a), −sin(π/2 − a)).
    const Case cases[] = {
        {"upright", 0.0f, 0.5f, {10.0f, 4.5f, 0.0f}},
        {"turned a quarter", static_cast<float>(std::numbers::pi / 2), 1.0f, {11.0f, 5.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Commands t;
        t.handler.SetActColor(0x112233);
        auto* text = t.Add(new CDxfText(Vector3f(10, 5, 0), L"old", c.height, c.angle, 0));
        t.dialogs.colorAnswer = 0x00FF00;
        // Both kinds of line break split the text and empty lines are dropped, so the selected
        // entity becomes "A" and two new ones, "B" and "C", make three.
        t.dialogs.contentsAnswer = L"\r\nA\r\n\r\nB\nC";

        t.handler.SetTextStyle(nullptr);

        EXPECT_EQ(t.dialogs.contentsSeen, L"old");
        EXPECT_FLOAT_EQ(t.dialogs.heightSeen, c.height);
        EXPECT_EQ(t.dialogs.fontSeen.lfHeight, -16);
        ASSERT_EQ(t.draw.GetNumEntities(), 3u);
        EXPECT_EQ(text->GetContents(), L"A");
        EXPECT_EQ(text->GetColor(), 0x00FF00u);
        const auto* b = static_cast<CDxfText*>(t.draw.GetEntity(1));
        const auto* cText = static_cast<CDxfText*>(t.draw.GetEntity(2));
        EXPECT_EQ(b->GetContents(), L"B");
        EXPECT_EQ(cText->GetContents(), L"C");
        ExpectNear(b->GetPosition(), c.second, 1e-6f);
        const Vector3f step = c.second - Vector3f(10, 5, 0);
        // The third line lies two steps from the first: the dropped empty line leaves no gap.
        ExpectNear(cText->GetPosition(), Vector3f(10, 5, 0) + step * 2.0f, 1e-6f);
        // New lines take the controller's colour, not the one chosen.
        EXPECT_EQ(b->GetColor(), 0x112233u);
        EXPECT_FLOAT_EQ(b->GetHeight(), c.height);
        EXPECT_FLOAT_EQ(b->GetAngle(), c.angle);
        // The contents are held just for the command, so the next one does not start with old
        // text.
        EXPECT_TRUE(t.handler.m_strTextContents.empty());
    }
}

TEST(DrawHandlerCommands, TextStyleWithoutSelectionSetsTheCurrentFontAndColour)
{
    Commands t;
    // Starts from the current font, so that the face and the italic flag are the changes made.
    gdi::LOGFONTW chosen = t.handler.GetActFont();
    std::wcscpy(chosen.lfFaceName, L"Liberation Serif");
    chosen.lfItalic = 1;
    t.dialogs.fontAnswer = chosen;
    t.dialogs.colorAnswer = 0x0000FF;

    t.handler.SetTextStyle(nullptr);

    EXPECT_EQ(t.dialogs.calls, std::vector<std::string>{"TextStyle"});
    EXPECT_EQ(std::wstring(t.handler.GetActFont().lfFaceName), L"Liberation Serif");
    EXPECT_EQ(t.handler.GetActFont().lfItalic, 1);
    EXPECT_EQ(t.handler.GetActColor(), 0x0000FFu);
}

TEST(DrawHandlerCommands, TextStyleOnAMixedSelectionOnlyKeepsTheTexts)
{
    Commands t;
    auto* text = t.Add(new CDxfText(Vector3f(0, 0, 0), L"T", 1.0f, 0.0f, 0));
    auto* line = t.Line(0, 0, 1, 1);
    // A colour to recognise: it must survive the first call, which narrows the selection and opens
    // no dialog.
    text->SetColor(5);

    t.handler.SetTextStyle(nullptr);

    EXPECT_TRUE(t.dialogs.calls.empty());
    EXPECT_TRUE(text->IsSelected());
    EXPECT_FALSE(line->IsSelected());
    EXPECT_EQ(text->GetColor(), 5u);

    // Called again, it works on the remaining text; a chosen layer is applied.
    util::ref_ptr<Layer> layer(new Layer(L"Texts"));
    t.draw.AddLayer(layer.get());
    t.dialogs.layerAnswer = layer.get();
    t.dialogs.heightAnswer = 2.5f;
    t.handler.SetTextStyle(nullptr);
    EXPECT_EQ(t.dialogs.calls, std::vector<std::string>{"TextStyle"});
    EXPECT_EQ(text->GetLayer(), layer.get());
    EXPECT_FLOAT_EQ(text->GetHeight(), 2.5f);
    // No new contents were answered, so the text stays while layer and height change.
    EXPECT_EQ(text->GetContents(), L"T");
}

// --- Extrusion ---

TEST(DrawHandlerCommands, ExtrudeMakesOneGroupOfSolidsPerEntity)
{
    Commands t;
    // Four corners of a closed line give four sides and so four solids. With the two original
    // entities that makes six; the single point below adds none.
    const Vector3f square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    auto* closed = t.Add(new CDxfLine(square, 4, true));
    closed->SetColor(7);
    closed->SetFillColor(9);
    closed->SetStyle(0x0004);
    const Vector3f single[1] = {{5, 5, 0}};
    t.Add(new CDxfLine(single, 1, false));
    t.dialogs.moveAnswer = Vector3f(0, 0, 1);

    t.handler.Extrude();

    // The dialog is used just to ask for a vector: it neither applies the move itself nor shows a
    // preview. The proposal is one unit up.
    EXPECT_EQ(t.dialogs.moveRequest.mode, 2);
    EXPECT_FALSE(t.dialogs.moveRequest.apply);
    EXPECT_FALSE(t.dialogs.moveRequest.preview);
    ASSERT_TRUE(t.dialogs.moveProposed);
    ExpectNear(*t.dialogs.moveProposed, Vector3f(0, 0, 1), 0.0f);
    // The closing copy of the square's first point counts; one point makes none.
    ASSERT_EQ(t.draw.GetNumEntities(), 6u);
    // The solids are appended behind the two source entities, so the first of them has index 2.
    const auto* first = static_cast<CDxfSolid*>(t.draw.GetEntity(2));
    const uint16_t group = first->GetGroupNr();
    EXPECT_NE(group, 0);
    // Each solid runs along its side from start to end and back along the shifted copy: two
    // corners on the ground, then the same two lifted by 1 in reverse order.
    const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) ExpectNear(first->GetPoint(i), corners[i], 0.0f);
    for (size_t i = 2; i < 6; ++i) {
        const auto* solid = dynamic_cast<CDxfSolid*>(t.draw.GetEntity(i));
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(solid->GetGroupNr(), group);
        EXPECT_EQ(solid->GetColor(), 7u);
        EXPECT_EQ(solid->GetFillColor(), 9u);
        // The line's style 0x0004 is kept and 0x1000 is added to it.
        EXPECT_EQ(solid->GetStyle(), 0x1004);
    }
    // The last side ends at the first corner again, which shows that the outline was closed.
    ExpectNear(static_cast<CDxfSolid*>(t.draw.GetEntity(5))->GetPoint(1), Vector3f(0, 0, 0), 0.0f);
    EXPECT_FALSE(t.draw.HasSelection());
}

TEST(DrawHandlerCommands, ExtrudeCancelledOrWithoutSelectionChangesNothing)
{
    Commands t;
    t.Line(0, 0, 1, 0, false);
    // With nothing selected the command returns before it opens the dialog.
    t.handler.Extrude();
    EXPECT_TRUE(t.dialogs.calls.empty());

    t.draw.SelectAll(0, 0);
    t.dialogs.ok = false;
    t.handler.Extrude();
    EXPECT_EQ(t.draw.GetNumEntities(), 1u);
    // A cancelled dialog keeps the selection, whereas a finished extrusion clears it.
    EXPECT_TRUE(t.draw.HasSelection());
}

// --- Blocks ---

// A drawing with block "B" holding one point, used by two references.
struct WithBlockB : Commands {
    // The two references are left unselected and the line is selected, so a new definition of the
    // block is made from the line alone.
    WithBlockB()
    {
        util::ref_ptr<Block> b(new Block(L"B"));
        const Vector3f p[2] = {{0, 0, 0}, {0, 1, 0}};
        b->AddEntity(util::ref_ptr<CDxfLine>(new CDxfLine(p, 2, false)).get());
        draw.AddBlock(b.get());
        // A plain pointer: the drawing's block table keeps the block alive once the local
        // reference is gone.
        block = b.get();
        for (double x : {10.0, 20.0})
            Add(new BlockRef(block, Vector3d(x, 0, 0), Vector3d(0, 0, 1), 0.0, 1.0, 1.0, 1.0), false);
        line = Line(3, 3, 4, 4);
    }
    Block* block;
    CDxfLine* line;
};

TEST(DrawHandlerCommands, RedefiningAUsedBlockAsksWithTheNumberOfReferences)
{
    WithBlockB t;
    ASSERT_EQ(t.block->GetReferenceCount(), 2);
    // The name, the new origin and the treatment. Treatment 1 moves the selection into the block
    // and puts a reference in its place.
    t.dialogs.blockMake = BlockMakeValues{L"B", Vector3d(1, 2, 0), 1};
    t.messages.service.answers = {fw::IDYES};

    t.handler.BMakeDlg(nullptr, 0);

    ASSERT_EQ(t.messages.service.shown.size(), 1u);
    const std::wstring& question = t.messages.service.shown[0].text;
    EXPECT_NE(question.find(L"B"), std::wstring::npos);
    EXPECT_NE(question.find(L"2"), std::wstring::npos);
    EXPECT_EQ(t.messages.service.shown[0].type & fw::MB_TYPEMASK, fw::MB_YESNO);
    // The line went into the block in place of its old contents; a reference
    // at the base point replaces it in the drawing.
    ASSERT_EQ(t.block->GetNumEntities(), 1u);
    // The same object, not a copy: the line itself has moved into the block.
    EXPECT_EQ(t.block->GetEntity(0), t.line);
    EXPECT_EQ(t.block->GetOrigin(), Vector3d(1, 2, 0));
    // The two old references remain and the new one takes the place of the line, so the drawing
    // still holds three entities.
    ASSERT_EQ(t.draw.GetNumEntities(), 3u);
    const auto* ref = dynamic_cast<BlockRef*>(t.draw.GetEntity(2));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetBlock(), t.block);
    EXPECT_EQ(t.block->GetReferenceCount(), 3);
    EXPECT_EQ(t.draw.GetBlock(L"B"), t.block);
}

TEST(DrawHandlerCommands, RedefineQuestionTakesOnlyTheConversionsItExpects)
{
    struct Case {
        const char* pattern;
        const wchar_t* question; // null: the built-in question
    };
    // A pattern is accepted when it uses the name first and the count second, as %s and %d, with
    // an l prefix, or as %1 and %2; %% stands for a percent sign. A third conversion, a swapped
    // order, a missing count or a lone % at the end brings back the built-in question, because a
    // conversion that does not fit its argument must not reach the formatting.
    const Case cases[] = {
        {"Block %s has %d references. Redefine?", L"Block B has 2 references. Redefine?"},
        {"%1 (%2) -- redefine?", L"B (2) -- redefine?"},
        {"100%% sure? %ls %ld", L"100% sure? B 2"},
        {"Block %s %s %n", nullptr},
        {"Block %d %s", nullptr},
        {"Block %s", nullptr},
        {"Block %s %d%", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        test_support::TempFolder folder;
        // One line of the language file: the string number, a tab and the pattern.
        test_support::WriteFile(folder / "q.lng", std::string("40745\t") + c.pattern + "\n");
        KZVLib::KZVResourceHandler resources;
        resources.SetLangDir(folder.Wide() + L"/");
        // The name passed ends in .dll, while the strings come from the .lng file of the same base
        // name.
        ASSERT_EQ(resources.SetLangFile(L"q.dll"), 1);
        WithBlockB t;
        t.dialogs.blockMake = BlockMakeValues{L"B", Vector3d(0, 0, 0), 1};
        // Declined, because the wording of the question is all that matters here.
        t.messages.service.answers = {fw::IDNO};

        t.handler.BMakeDlg(nullptr, 0);

        ASSERT_EQ(t.messages.service.shown.size(), 1u);
        const std::wstring& shown = t.messages.service.shown[0].text;
        if (c.question) {
            EXPECT_EQ(shown, c.question);
        } else {
            EXPECT_NE(shown.find(L"The block B is used by 2 references."), std::wstring::npos);
        }
    }
}

TEST(DrawHandlerCommands, DecliningTheRedefinitionChangesNothing)
{
    WithBlockB t;
    // Treatment 2 would take the line out of the drawing, so a command that went ahead despite the
    // refusal would show in the counts below.
    t.dialogs.blockMake = BlockMakeValues{L"B", Vector3d(1, 2, 0), 2};
    t.messages.service.answers = {fw::IDNO};
    // Kept for comparison: the block must still hold this very entity, not merely one entity.
    const Entity* old = t.block->GetEntity(0);

    t.handler.BMakeDlg(nullptr, 0);

    EXPECT_EQ(t.messages.service.shown.size(), 1u);
    ASSERT_EQ(t.block->GetNumEntities(), 1u);
    EXPECT_EQ(t.block->GetEntity(0), old);
    EXPECT_EQ(t.block->GetOrigin(), Vector3d(0, 0, 0));
    EXPECT_EQ(t.draw.GetNumEntities(), 3u);
    EXPECT_TRUE(t.line->IsSelected());
}

TEST(DrawHandlerCommands, AnUnusedBlockIsRedefinedAfterTheQuestionWithoutACount)
{
    Commands t;
    util::ref_ptr<Block> b(new Block(L"B"));
    b->AddEntity(
        util::ref_ptr<CDxfLine>(new CDxfLine(Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), 0)).get());
    t.draw.AddBlock(b.get());
    CDxfLine* line = t.Line(3, 3, 4, 4);
    t.dialogs.blockMake = BlockMakeValues{L"B", Vector3d(0, 0, 0), 2};
    t.messages.service.answers = {fw::IDYES};

    t.handler.BMakeDlg(nullptr, 0);

    ASSERT_EQ(t.messages.service.shown.size(), 1u);
    // Without references the question names no count, so the whole text can be compared.
    EXPECT_EQ(t.messages.service.shown[0].text, L"The block B already exists.\nDo you want to redefine it?");
    ASSERT_EQ(b->GetNumEntities(), 1u);
    EXPECT_EQ(b->GetEntity(0), line);
    // Treatment 2 leaves no reference behind, so moving the only line empties the drawing.
    EXPECT_EQ(t.draw.GetNumEntities(), 0u);
}

TEST(DrawHandlerCommands, BlockTreatmentsKeepMoveOrReplaceButNeverTakeAReferenceToItself)
{
    struct Case {
        const char* name;
        int treatment;
        // Four entities to begin with. Copy leaves all four; insert takes the line and adds a
        // reference, four again; move takes the line and leaves three. The selected reference to B
        // stays in the drawing each time, as a block cannot contain itself.
        size_t drawingAfter; // entities left in the drawing
    };
    // The drawing: two unselected references to B, a selected reference to
    // B and a selected line; making "B" again.
    const Case cases[] = {
        {"copy", 0, 4},
        {"insert", 1, 4},
        {"move", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithBlockB t;
        // Selected along with the line, so the command has to leave it out by itself.
        t.Add(new BlockRef(t.block, Vector3d(30, 0, 0), Vector3d(0, 0, 1), 0.0, 1.0, 1.0, 1.0));
        t.dialogs.blockMake = BlockMakeValues{L"B", Vector3d(0, 0, 0), c.treatment};
        t.messages.service.answers = {fw::IDYES};

        t.handler.BMakeDlg(nullptr, 0);

        ASSERT_EQ(t.block->GetNumEntities(), 1u);
        const Entity* inBlock = t.block->GetEntity(0);
        EXPECT_TRUE(dynamic_cast<const CDxfLine*>(inBlock));
        // Copy puts a duplicate into the block, while the other two treatments put the line itself
        // there.
        EXPECT_EQ(inBlock == t.line, c.treatment != 0);
        EXPECT_EQ(t.draw.GetNumEntities(), c.drawingAfter);
        EXPECT_EQ(t.draw.GetEntityIndex(t.line) >= 0, c.treatment == 0);
    }
}

TEST(DrawHandlerCommands, NewBlockGoesIntoTheTableAndCancelOrNoSelectionMakesNone)
{
    Commands t;
    t.Line(0, 0, 1, 0);
    t.dialogs.blockMake = BlockMakeValues{L"NEW", Vector3d(0, 0, 0), 2};
    const uint64_t blocks = t.draw.GetNumBlocks();

    t.dialogs.ok = false;
    // The number passed to the command reaches the dialog, as the recorded "BMake 3" shows.
    t.handler.BMakeDlg(nullptr, 3);
    EXPECT_EQ(t.dialogs.calls, std::vector<std::string>{"BMake 3"});
    EXPECT_EQ(t.draw.GetNumBlocks(), blocks);

    t.dialogs.ok = true;
    // The answers are now in order, so a missing selection is the one thing that can stop the
    // block being made.
    t.draw.SelectNone();
    t.handler.BMakeDlg(nullptr, 0);
    EXPECT_EQ(t.draw.GetNumBlocks(), blocks);

    t.draw.SelectAll(0, 0);
    t.handler.BMakeDlg(nullptr, 0);
    // The name is not in use yet, so no question is asked.
    EXPECT_TRUE(t.messages.service.shown.empty());
    ASSERT_NE(t.draw.GetBlock(L"NEW"), nullptr);
    EXPECT_EQ(t.draw.GetBlock(L"NEW")->GetNumEntities(), 1u);
    EXPECT_EQ(t.draw.GetNumEntities(), 0u);
}

// --- Property grid ---

TEST(DrawHandlerCommands, PropertyItemsExchangeTheCurrentSettings)
{
    Commands t;
    gdi::LOGFONTW font = t.handler.GetActFont();
    struct FontCase {
        int32_t weight;
        uint8_t italic;
        const wchar_t* text;
    };
    // Weight 700 is reported as bold, but 800 is not.
    for (const FontCase& c :
         {FontCase{800, 0, L"Arial"}, FontCase{700, 1, L"Arial; bold; italic"}, FontCase{400, 1, L"Arial; italic"}}) {
        font.lfWeight = c.weight;
        font.lfItalic = c.italic;
        t.handler.SetActFont(font);
        PropertyItem item(2701);
        t.handler.GetProperty(item);
        EXPECT_EQ(item.GetText(), c.text);
    }

    // A global setting, put back once the height has been checked.
    const int units = g_LibSettings.m_nUnitSystem;
    g_LibSettings.m_nUnitSystem = 1;
    PropertyItem height(2004);
    t.handler.SetActDimTextHeight(0.2f);
    t.handler.GetProperty(height);
    // Unit system 1 exchanges feet while the controller keeps metres: 0.2 / 0.3048 is 0.656168.
    // The other way round, 3.28084 feet are stored as 1.0.
    EXPECT_NEAR(height.GetDouble(), 0.656168, 1e-6);
    height.SetDouble(3.280839895013123);
    t.handler.SetProperty(height);
    EXPECT_FLOAT_EQ(t.handler.GetActDimTextHeight(), 1.0f);
    g_LibSettings.m_nUnitSystem = units;

    t.handler.SetActSplineMode(2);
    // Spline mode and style are kept in step: mode 2 sets the bit 0x0200 and mode 0 clears it
    // again.
    ASSERT_TRUE(t.handler.GetActStyle() & 0x0200);
    PropertyItem spline(2220);
    t.handler.GetProperty(spline);
    EXPECT_EQ(spline.GetIndex(), 2);
    spline.SetIndex(0);
    t.handler.SetProperty(spline);
    EXPECT_EQ(t.handler.GetActSplineMode(), 0);
    EXPECT_FALSE(t.handler.GetActStyle() & 0x0200);

    PropertyItem fill(2001);
    fill.SetIndex(3);
    t.handler.SetProperty(fill);
    EXPECT_EQ(t.handler.GetActFillStyleEx(), 3);

    // A layer by its index in the drawing's table; an index it lacks is left alone.
    util::ref_ptr<Layer> layer(new Layer(L"L1"));
    const int index = t.draw.AddLayer(layer.get());
    PropertyItem layerItem(1001);
    layerItem.SetIndex(index);
    t.handler.SetProperty(layerItem);
    EXPECT_EQ(t.draw.GetLayers()->GetActiveIndex(), index);
    // The table has no such index, so the active layer stays the one set before.
    layerItem.SetIndex(999);
    t.handler.SetProperty(layerItem);
    EXPECT_EQ(t.draw.GetLayers()->GetActiveIndex(), index);

    // The controller does not fill this id: the item keeps the 7.0 it came with.
    PropertyItem unknown(2705);
    unknown.SetDouble(7.0);
    t.handler.GetProperty(unknown);
    EXPECT_EQ(unknown.GetDouble(), 7.0);
}

// --- Transformation dialogs ---

TEST(DrawHandlerCommands, DialogsWithoutADrawingKeepOrEndTheToolAsTheirTableSays)
{
    Commands t;
    t.dialogs.moveAnswer = Vector3f(0.1f, -2.0f, 3.5f);

    // One tool runs through the first two dialogs, which leave it in place. The scale and rotation
    // dialogs end it, so it is started anew before the rotation.
    RecordingTool* tool = t.StartTool();
    Vector3f dim(1, 2, 3);
    EXPECT_TRUE(t.handler.MoveSel3DDlgDimWODxf(nullptr, dim));
    EXPECT_EQ(t.dialogs.moveRequest.mode, 3);
    EXPECT_FALSE(t.dialogs.moveRequest.apply);
    EXPECT_FALSE(t.dialogs.moveRequest.preview);
    ASSERT_TRUE(t.dialogs.moveProposed);
    EXPECT_EQ(*t.dialogs.moveProposed, Vector3f(1, 2, 3));
    EXPECT_EQ(dim, Vector3f(0.1f, -2.0f, 3.5f));
    EXPECT_EQ(t.handler.GetAction(), tool);

    Vector3d move(9, 9, 9);
    EXPECT_TRUE(t.handler.MoveSel3DDlgWODxf(nullptr, move));
    EXPECT_EQ(t.dialogs.moveRequest.mode, 5);
    EXPECT_FALSE(t.dialogs.moveProposed);
    // The single-precision value, widened.
    EXPECT_EQ(move.x, 0.10000000149011612);
    EXPECT_EQ(t.handler.GetAction(), tool);

    Vector3d scale(0, 0, 0);
    EXPECT_TRUE(t.handler.ScaleSel3DDlgWODxf(nullptr, scale));
    EXPECT_EQ(t.dialogs.moveRequest.mode, 4);
    // The tool is already gone when the dialog opens, not just after it closes.
    EXPECT_EQ(t.dialogs.toolWhenShown, nullptr);
    EXPECT_EQ(t.handler.GetAction(), nullptr);
    EXPECT_EQ(t.handler.GetCurrDrawAction(), 0);
    EXPECT_EQ(scale.z, 3.5);

    t.StartTool();
    t.dialogs.rotAnswer = Vector3d(0.5, 0.25, 0.125);
    Vector3d angles(0, 0, 0);
    EXPECT_TRUE(t.handler.RotSel3DDlgWODxf(nullptr, angles));
    EXPECT_EQ(angles, Vector3d(0.5, 0.25, 0.125));
    EXPECT_EQ(t.handler.GetAction(), nullptr);

    // Cancel leaves the vector as it was.
    t.dialogs.ok = false;
    Vector3d kept(4, 5, 6);
    EXPECT_FALSE(t.handler.MoveSel3DDlgWODxf(nullptr, kept));
    EXPECT_FALSE(t.handler.RotSel3DDlgWODxf(nullptr, kept));
    EXPECT_EQ(kept, Vector3d(4, 5, 6));
}

TEST(DrawHandlerCommands, SelectionDialogsEndTheToolFirst)
{
    using Command = void (DrawHandler::*)(void*);
    struct Case {
        Command command;
        const char* call;
    };
    const Case cases[] = {
        {&DrawHandler::MoveSel3DDlg, "Move 1"},
        {&DrawHandler::ScaleSel3DDlg, "Move 0"},
        {&DrawHandler::RotSel3DDlg, "Rot applied"},
        {&DrawHandler::ZoomSelDlg, "Zoom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Commands t;
        t.StartTool();
        // A marker that is never dereferenced: if it turns null, the dialog was shown and found no
        // tool.
        t.dialogs.toolWhenShown = reinterpret_cast<DrawAction*>(&t);
        (t.handler.*c.command)(nullptr);
        EXPECT_EQ(t.dialogs.calls, std::vector<std::string>{c.call});
        // The first three commands end the tool before their dialog opens. With the zoom dialog
        // the recorded pointer does not turn null, yet the tool has ended by the time the command
        // returns.
        EXPECT_EQ(t.dialogs.toolWhenShown == nullptr, c.call[0] != 'Z');
        EXPECT_EQ(t.handler.GetAction(), nullptr);
        // Picks the move and scale rows, which share one dialog and so are the two that fill the
        // move request.
        if (c.call[0] == 'M') {
            EXPECT_TRUE(t.dialogs.moveRequest.apply);
            EXPECT_FALSE(t.dialogs.moveProposed);
        }
    }
}

// --- Options ---

TEST(DrawHandlerCommands, OptionsDialogWritesBackOnOkOnly)
{
    Commands t;
    // Every value set here differs from the answer prepared below, so a wrongly accepted Cancel
    // would be noticed.
    t.handler.EnableSnapGrid(true);
    t.handler.SetSnapUnit(0.25f);
    t.handler.SetPickAdd(false);
    t.handler.SetHighlight(true);

    t.dialogs.ok = false;
    DxfOptionsValues changed;
    changed.objectSnap = true;
    changed.snapUnit = 2.0f;
    changed.notPickAdd = false;
    t.dialogs.optionsAnswer = changed;
    t.handler.OptionsDlg(nullptr);
    EXPECT_FALSE(t.dialogs.optionsSeen.objectSnap);
    EXPECT_TRUE(t.dialogs.optionsSeen.gridSnap);
    EXPECT_EQ(t.dialogs.optionsSeen.snapUnit, 0.25f);
    // The dialog holds this option the other way round: pick-add off in the controller appears as
    // true here.
    EXPECT_TRUE(t.dialogs.optionsSeen.notPickAdd);
    EXPECT_TRUE(t.dialogs.optionsSeen.highlight);
    EXPECT_EQ(t.handler.GetSnapFlags(), 1u);
    EXPECT_EQ(t.handler.GetSnapUnit(), 0.25f);
    EXPECT_FALSE(t.handler.GetPickAdd());

    // The grip colour and the minimum distance are global, so they are saved before OK writes them
    // and put back at the end.
    const uint32_t handles = GetUnselectedGripColor();
    const float minDist = g_LibSettings.m_fMinTriangDist;
    changed.handleColor = 0x010203;
    changed.minTriangulationDistance = 0.5f;
    t.dialogs.optionsAnswer = changed;
    t.dialogs.ok = true;
    t.handler.OptionsDlg(nullptr);
    // Bit 1 stands for the grid and bit 2 for objects. The answer has object snap on and grid snap
    // off, so 1 turns into 2.
    EXPECT_EQ(t.handler.GetSnapFlags(), 2u);
    EXPECT_EQ(t.handler.GetSnapUnit(), 2.0f);
    EXPECT_TRUE(t.handler.GetPickAdd());
    EXPECT_FALSE(t.handler.GetHighlight());
    EXPECT_EQ(GetUnselectedGripColor(), 0x010203u);
    EXPECT_EQ(g_LibSettings.m_fMinTriangDist, 0.5f);
    SetUnselectedGripColor(handles);
    g_LibSettings.m_fMinTriangDist = minDist;
}

// --- Saving, sheets, properties, line style ---

TEST(DrawHandlerCommands, SaveWritesTheSelectionAndReportsAFileItCouldNotWrite)
{
    test_support::TempFolder folder;
    Commands t;
    t.Line(0, 0, 1, 0);
    t.dialogs.savePath = folder.Wide("part.dxf");

    t.handler.SaveDxfDlg(nullptr);

    EXPECT_EQ(t.dialogs.saveRequest.defaultExt, L".dxf");
    EXPECT_EQ(t.dialogs.saveRequest.fileName, L"*.dxf;*.idf");
    EXPECT_EQ(t.dialogs.saveRequest.flags, 0x800006u);
    EXPECT_TRUE(std::filesystem::file_size(folder / "part.dxf") > 0);
    EXPECT_TRUE(t.messages.service.shown.empty());

    // The folder does not exist, so writing fails, and the message must name the path.
    t.dialogs.savePath = folder.Wide("missing/part.dxf");
    t.handler.SaveDxfDlg(nullptr);
    ASSERT_EQ(t.messages.service.shown.size(), 1u);
    EXPECT_NE(t.messages.service.shown[0].text.find(L"missing/part.dxf"), std::wstring::npos);
    // The exchange file alike.
    t.dialogs.savePath = folder.Wide("part.idf");
    t.handler.SaveDxfDlg(nullptr);
    EXPECT_TRUE(std::filesystem::file_size(folder / "part.idf") > 0);
    t.dialogs.savePath = folder.Wide("missing/part.idf");
    t.handler.SaveDxfDlg(nullptr);
    ASSERT_EQ(t.messages.service.shown.size(), 2u);
    EXPECT_NE(t.messages.service.shown[1].text.find(L"missing/part.idf"), std::wstring::npos);

    // Without a drawing none of the four commands below may open a dialog.
    t.handler.SetDxfPointer(nullptr);
    t.dialogs.calls.clear();
    t.handler.SaveDxfDlg(nullptr);
    t.handler.PropertiesDlg(nullptr);
    t.handler.SetLineStyle(nullptr, 1, 1);
    t.handler.SetTextStyle(nullptr);
    EXPECT_TRUE(t.dialogs.calls.empty());
}

// Entities whose own attribute dialog replaces the general one, known by
// their class names.
class CMesh4Object : public CDxfPoint {
    FW_DECLARE_DYNAMIC(CMesh4Object)
};
FW_IMPLEMENT_DYNAMIC(CMesh4Object, CDxfPoint)

class CLimitMethodObject : public CDxfPoint {
    FW_DECLARE_DYNAMIC(CLimitMethodObject)
};
FW_IMPLEMENT_DYNAMIC(CLimitMethodObject, CDxfPoint)

TEST(DrawHandlerCommands, OnlyASingleSurveyObjectOpensItsOwnDialog)
{
    Commands t;
    auto* mesh = t.Add(new CMesh4Object);
    t.handler.PropertiesDlg(nullptr);
    EXPECT_EQ(t.dialogs.attributesOf, mesh);
    // With two objects selected the general properties dialog opens, even though both are of a
    // class with its own dialog.
    t.Add(new CMesh4Object);
    t.handler.PropertiesDlg(nullptr);
    // Clears the selection, so that the next object is selected alone.
    t.draw.SelectNone();
    auto* limit = t.Add(new CLimitMethodObject);
    t.handler.PropertiesDlg(nullptr);
    EXPECT_EQ(t.dialogs.attributesOf, limit);
    EXPECT_EQ(t.dialogs.calls, (std::vector<std::string>{"ObjectAttributes", "Properties", "ObjectAttributes"}));
}

// The least a road needs here: it reports itself as a crossing and has no profile record to give.
struct Crossing : RoadProps {
    int GetKind() const override { return KindCross; }
    int16_t GetProRecord(float*) const override { return 0; }
};

TEST(DrawHandlerCommands, RoadSheetsByKindOrByTheRoadsOwnProperties)
{
    Commands t;
    // Kind 2 has no sheet, so nothing opens; 0 gives the street and 1 the crossing.
    t.handler.OpenRoadPage(nullptr, 2, 0);
    EXPECT_TRUE(t.dialogs.calls.empty());

    t.handler.OpenRoadPage(nullptr, 0, 0);
    t.handler.OpenRoadPage(nullptr, 1, 0);
    EXPECT_EQ(t.dialogs.sheetProps, nullptr);
    // A road of the group decides the kind, whatever was asked.
    util::ref_ptr<Crossing> props(new Crossing);
    DrawHandlerCommandsTestAccess::AddRoadProps(t.draw, 32001, props.get());
    // Kind 0 asks for a street, but group 32001 holds a crossing, so the crossing sheet opens with
    // its properties.
    t.handler.OpenRoadPage(nullptr, 0, 32001);
    EXPECT_EQ(t.dialogs.sheetProps, props.get());
    EXPECT_EQ(t.dialogs.calls, (std::vector<std::string>{"Street 0", "Cross 0", "Cross 32001"}));

    t.handler.PropertiesDlg(nullptr);
    t.handler.SetLineStyle(nullptr, 1, 0);
    EXPECT_EQ(t.dialogs.calls.back(), "LineStyle 1 0");
    // Entry 3 follows the three sheets and belongs to the PropertiesDlg call.
    EXPECT_EQ(t.dialogs.calls[3], "Properties");
}

// --- Tools started directly and the viewport list ---

TEST(DrawHandlerCommands, DirectToolsRestartAndNeedTheirInputControl)
{
    // Static, so that the factories below can use it without a capture. It is cleared because it
    // would keep its entries if the test ran twice in one process.
    static Log s_log;
    s_log.clear();
    // The real tools fill these rows: they come back afterwards.
    const DrawHandler::ToolFactory explode = DrawHandler::GetToolFactory(67);
    // The vertex number goes into the tool's name, so the log shows which call started it.
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolChamferPoint, [](DrawHandler& h, CDxfLine*, int vertex) {
        return static_cast<DrawAction*>(new RecordingTool(&h, "chamfer" + std::to_string(vertex), &s_log));
    });
    DrawHandler::SetToolFactory(
        67, [](DrawHandler& h) { return static_cast<DrawAction*>(new RecordingTool(&h, "explode", &s_log)); });
    {
        // The inner block ends the controller and its tools before the real factories are put
        // back.
        Commands t;
        // No input control is connected yet, so the tool is not started.
        t.handler.ChamferPoint(nullptr, 2);
        EXPECT_EQ(t.handler.GetAction(), nullptr);

        Log barLog;
        tool_test::RecordingBar bar(&barLog);
        // Hidden at first, so the test can see that starting the tool shows the bar.
        struct Bar : DrawInputBar {
            bool IsBarVisible() const override { return shown; }
            void ShowBar() override { shown = true; }
            bool shown = false;
        } toolbar;
        t.handler.SetInputBar(&toolbar, &bar);
        t.handler.ChamferPoint(nullptr, 2);
        EXPECT_TRUE(toolbar.shown);
        // The chamfer tool has no command number and reports -1, while explode reports its own 67.
        EXPECT_EQ(t.handler.GetCurrDrawAction(), -1);
        t.handler.ChamferPoint(nullptr, 3);
        t.handler.Explode();
        EXPECT_EQ(t.handler.GetCurrDrawAction(), 67);
        // The bar's own calls aside, each start replaces the tool before.
        Log starts;
        for (const std::string& e : s_log)
            if (e.ends_with(".Execute") || e.ends_with(".Deactivate")) starts.push_back(e);
        EXPECT_EQ(starts, (Log{"chamfer2.Execute", "chamfer2.Deactivate", "chamfer3.Execute", "chamfer3.Deactivate",
                               "explode.Execute"}));
        // The bar and the toolbar are declared after the controller and so go before it: the tool
        // must end and the controller must let go of both first.
        t.handler.EndAction();
        t.handler.SetInputBar(nullptr, nullptr);
    }
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolChamferPoint, &ChamferPointAction::Create);
    DrawHandler::SetToolFactory(67, explode);
}

TEST(DrawHandlerCommands, ViewportIteratorWalksTheListFromItsHead)
{
    DrawHandler handler;
    DrawContextGDI dc;
    EXPECT_TRUE(handler.GetViewports().IsDone());
    // A viewport enters itself in the controller's list on construction, at the head, so the later
    // one comes first in the walk.
    Viewport a(dc, handler);
    Viewport b(dc, handler);
    std::vector<Viewport*> seen;
    ViewportIterator it = handler.GetViewports();
    for (; !it.IsDone(); it.Next()) seen.push_back(it.CurrentItem());
    EXPECT_EQ(seen, (std::vector<Viewport*>{&b, &a}));
    // The walk has run off the end of the list; First takes the same iterator back to the head.
    it.First();
    EXPECT_EQ(it.CurrentItem(), &b);
}

} // namespace
