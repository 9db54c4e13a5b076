/*
 * Exercises symbol tables and their layers and linetypes: order, lookup, activation, usage counts
 * and storage. A table has a head of fixed items followed by a tail sorted without regard to case,
 * and the number passed along with most table calls is the index where the tail starts. Listeners
 * write what they hear into lists, so the tests can compare the order of events as well as the
 * final state. The storage tests run Serialize on archives in memory and compare or hand-build the
 * bytes.
 */
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include "platform/fw/MessageService.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using namespace symbol_test;
using namespace test_support;

namespace {

// Puts the different callbacks into one list of strings such as "on ByBlock 1", which makes their
// order relative to each other testable.
struct TableLog : SymbolTableListener {
    void SymbolAdded(Symbol* s, int i) override { events.push_back("add " + Name(s) + " " + std::to_string(i)); }
    void SymbolRemoved(Symbol* s, int i) override { events.push_back("remove " + Name(s) + " " + std::to_string(i)); }
    void SymbolActivated(Symbol* s, int i, bool on) override
    {
        events.push_back((on ? "on " : "off ") + Name(s) + " " + std::to_string(i));
    }
    void SymbolTableSorted() override { events.push_back("sorted"); }
    // Narrows each wide character to one char, which suits the ASCII names used here.
    static std::string Name(Symbol* s) { return std::string(s->GetName().begin(), s->GetName().end()); }
    std::vector<std::string> events;
};

std::vector<std::wstring> Names(const SymbolTable& t)
{
    std::vector<std::wstring> names;
    for (const auto& item : t.GetItems()) names.push_back(item->GetName());
    return names;
}

// A linetype table with the drawing's head of three.
util::ref_ptr<SymbolTable> LinetypeTable()
{
    util::ref_ptr<SymbolTable> t(new SymbolTable);
    // InsertItem puts an item exactly where it is told, which the head needs: by name, ByBlock
    // would come before ByLayer.
    t->InsertItem(0, new Linetype(L"ByLayer"));
    t->InsertItem(1, new Linetype(L"ByBlock"));
    t->InsertItem(2, new Linetype(L"Continuous"));
    return t;
}

} // namespace

TEST(SymbolTable, AddItemKeepsTheTailSortedAndRefusesNamesDifferingOnlyInCase)
{
    auto t = LinetypeTable();
    EXPECT_EQ(t->AddItem(new Linetype(L"dot"), 3), 3);
    EXPECT_EQ(t->AddItem(new Linetype(L"Border"), 3), 3);
    EXPECT_EQ(t->AddItem(new Linetype(L"Center"), 3), 4);
    util::ref_ptr<Linetype> same(new Linetype(L"DOT"));
    // A refused name gives the complement of the index of the item that has it: dot has moved to
    // 5, so the result is -6. The complement is negative even for index 0, which a plain minus
    // sign would not be.
    EXPECT_EQ(t->AddItem(same.get(), 3), ~5);
    EXPECT_EQ(same->GetRefCount(), 1); // not taken
    util::ref_ptr<Linetype> late(new Linetype(L"x"));
    // A tail cannot start at 9 in a table of six items, so nothing is added.
    EXPECT_EQ(t->AddItem(late.get(), 9), -1);
    EXPECT_EQ(Names(*t),
              (std::vector<std::wstring>{L"ByLayer", L"ByBlock", L"Continuous", L"Border", L"Center", L"dot"}));
    EXPECT_EQ(t->FindItem(L"CENTER", 3), 4);
    EXPECT_EQ(t->FindItem(L"ByLayer", 3), -1); // the head is not searched
    EXPECT_EQ(t->FindItemAll(L"bylayer", 3), 0);
    // The search starts behind the last item, and dot at index 5 is no longer in its range.
    EXPECT_EQ(t->FindItem(L"dot", 6), -1);
}

TEST(SymbolTable, HeadSurvivesSortPurgeAndRemoveAll)
{
    auto t = LinetypeTable();
    t->AddItem(new Linetype(L"b"), 3);
    t->AddItem(new Linetype(L"c"), 3);
    util::ref_ptr<Linetype> used(new Linetype(L"a"));
    t->AddItem(used.get(), 3);
    // Counts as a use of the symbol, separate from the ref_ptr's hold on the object; it is what
    // makes Purge spare this item.
    used->AddReference();
    t->GetItem(1)->SetName(L"Zulu"); // a head item renamed stays in place
    t->GetItem(4)->SetName(L"A2");   // "b" renamed, not re-sorted until Sort
    t->Sort(3);
    EXPECT_EQ(Names(*t), (std::vector<std::wstring>{L"ByLayer", L"Zulu", L"Continuous", L"a", L"A2", L"c"}));
    // A2 and c; the unused items of the head are not counted.
    EXPECT_EQ(t->GetNumUnusedItems(3), 2u);
    t->Purge(3);
    EXPECT_EQ(Names(*t), (std::vector<std::wstring>{L"ByLayer", L"Zulu", L"Continuous", L"a"}));
    // Unlike Purge this also takes items in use, so "a" goes too.
    t->RemoveAllItems(3);
    EXPECT_EQ(Names(*t), (std::vector<std::wstring>{L"ByLayer", L"Zulu", L"Continuous"}));
    // The last item left is the active one, although nothing here called Activate.
    EXPECT_EQ(t->GetActiveIndex(), 2);
    // The local ref_ptr kept the linetype alive after the table dropped it, so its usage count can
    // still be brought back to 0.
    used->RemoveReference();
}

TEST(SymbolTable, ActivationFollowsInsertionsRemovalsAndSorting)
{
    auto t = LinetypeTable();
    TableLog log;
    t->AddListener(&log);
    t->Activate(1);
    // Inserting in front of the active item would shift its index, so it is deactivated first,
    // still under its old index 1, and the table is left without an active item.
    t->InsertItem(0, new Linetype(L"front"));
    EXPECT_EQ(t->GetActiveIndex(), -1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"on ByBlock 1", "off ByBlock 1", "add front 0"}));

    log.events.clear();
    t->Activate(2);
    t->RemoveItem(2); // the active ByBlock: the item moving into its place becomes active
    EXPECT_EQ(t->GetActiveIndex(), 2);
    EXPECT_EQ(t->GetActive()->GetName(), L"Continuous");
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"on ByBlock 2", "off ByBlock 2", "remove ByBlock 2", "on Continuous 2"}));

    t->RemoveItem(2); // the last item: the new last becomes active
    EXPECT_EQ(t->GetActiveIndex(), 1);

    // The table is down to front and ByLayer, so the tail now starts at 2; k sorts before m, which
    // puts m at 3.
    t->AddItem(new Linetype(L"m"), 2);
    t->AddItem(new Linetype(L"k"), 2);
    t->Activate(3); // "m"
    t->GetItem(3)->SetName(L"a");
    log.events.clear();
    // The renamed item moves from 3 to 2 and stays active, but no activation event tells of the
    // new index. A listener that keeps the index has to fetch it again when it hears of the
    // sorting.
    t->Sort(2);
    EXPECT_EQ(t->GetActiveIndex(), 2);
    EXPECT_EQ(t->GetActive()->GetName(), L"a");
    EXPECT_EQ(log.events, (std::vector<std::string>{"sorted"}));

    util::ref_ptr<SymbolTable> one(new SymbolTable);
    one->InsertItem(0, new Layer(L"only"));
    one->Activate(0);
    one->RemoveItem(0);
    EXPECT_EQ(one->GetActiveIndex(), -1);
    EXPECT_EQ(one->GetActive(), nullptr);
}

TEST(SymbolTable, UniqueNamesCountUpFromOne)
{
    CDxfDraw draw;
    SymbolTable* layers = draw.GetLayers();
    // Layer 0 is already in the new drawing, so a number is appended; a free name, as in the last
    // check, comes back unchanged.
    EXPECT_EQ(layers->GenerateUniqueName(L"0", 1), L"0(1)");
    layers->AddItem(new Layer(L"0(1)"), 1);
    EXPECT_EQ(layers->GenerateUniqueName(L"0", 1), L"0(2)");
    EXPECT_EQ(layers->GenerateUniqueName(L"new", 1), L"new");
}

TEST(Symbol, UsageCountingCallsSetLiveOnlyAtTheEdges)
{
    // A layer's liveness shows in its linetype's count.
    util::ref_ptr<Linetype> lt(new Linetype(L"lt"));
    util::ref_ptr<Layer> layer(new Layer(L"L"));
    layer->SetLinetype(lt.get());
    layer->AddReference();
    EXPECT_TRUE(layer->IsLive());
    EXPECT_EQ(lt->GetReferenceCount(), 1);
    layer->AddReference();
    // The layer's second use is not passed on: its count goes 1, 2, 1, 0 while the linetype's
    // stays at 1 until the final step.
    EXPECT_EQ(lt->GetReferenceCount(), 1);
    EXPECT_EQ(layer->GetReferenceCount(), 2);
    layer->RemoveReference();
    EXPECT_EQ(lt->GetReferenceCount(), 1);
    layer->RemoveReference();
    EXPECT_FALSE(layer->IsLive());
    EXPECT_EQ(lt->GetReferenceCount(), 0);
    // The layer still has its linetype set, but once it is not live the linetype no longer leads
    // to it.
    EXPECT_EQ(lt->GetFirstLayer(), nullptr);
}

TEST(Symbol, NameAndFlagsReportOnlyChanges)
{
    util::ref_ptr<Layer> layer(new Layer(L"a"));
    RecordingListener l;
    layer->Connect(SymbolPropName, &l, 0);
    layer->Connect(SymbolPropFlags, &l, 0);
    EXPECT_FALSE(layer->SetName(L"a"));
    // Names are compared exactly here, so a change of case alone is reported, although a table
    // treats both spellings as the same name.
    EXPECT_TRUE(layer->SetName(L"A"));
    layer->SetFlags(0);
    layer->SetFlags(5);
    EXPECT_EQ(l.Ids(), (std::vector<int>{100, 101}));
    // The recorded source is a void pointer, so the cast matters: it picks the address of the
    // Symbol part, which can differ from that of the whole Layer.
    EXPECT_EQ(l.heard[0].source, static_cast<Symbol*>(layer.get()));
}

TEST(SymbolStorage, TaggedListInAnyOrder)
{
    util::ref_ptr<Layer> layer(new Layer(L"ab"));
    // Flags 0 write no tag 2; a layer of defaults adds only its end tag.
    EXPECT_EQ(Store([&](fw::CArchive& ar) { layer->Serialize(ar); }), Bytes({1}) + WideString("ab") + Bytes({0, 0}));

    // Two lists follow each other, each closed by a 0 and each with its own tag numbers: tag 1 is
    // the name in the symbol's list and the colour in the layer's. The flags take two bytes, low
    // byte first, so 5, 0 is 5.
    const std::string reversed =
        Bytes({2, 5, 0, 1}) + WideString("xy") + Bytes({0}) + Bytes({1}) + Le32(0x00FF00) + Bytes({4, 7, 3, 1, 0});
    util::ref_ptr<Layer> read(new Layer);
    Load(reversed, [&](fw::CArchive& ar) { read->Serialize(ar); });
    EXPECT_EQ(read->GetName(), L"xy");
    EXPECT_EQ(read->GetFlags(), 5);
    EXPECT_TRUE(read->IsFrozen());
    EXPECT_TRUE(read->IsLocked());
    EXPECT_EQ(read->GetColor(), 0x00FF00u);
    EXPECT_TRUE(read->IsOff());
    EXPECT_TRUE(read->IsNotPrinted());
}

TEST(SymbolStorage, UnknownTagsAndRunawayCountsFailWithTheGenericCause)
{
    // Gives the cause of the archive exception, or -1 if loading succeeds. The object from make()
    // lives until the end of the full expression, so it outlasts its Serialize call.
    const auto cause = [](const std::string& bytes, auto make) {
        try {
            Load(bytes, [&](fw::CArchive& ar) { make()->Serialize(ar); });
        } catch (const fw::ArchiveException& e) {
            return e.m_cause;
        }
        return -1;
    };
    const auto layer = [] { return util::ref_ptr<Layer>(new Layer); };
    const auto table = [] { return util::ref_ptr<SymbolTable>(new SymbolTable); };
    const auto linetype = [] { return util::ref_ptr<Linetype>(new Linetype); };
    EXPECT_EQ(cause(Bytes({3, 0}), layer), fw::ArchiveException::genericException);
    // The 0 closes the symbol's list, so the unknown tag 9 is met in the layer's own.
    EXPECT_EQ(cause(Bytes({0, 9, 0}), layer), fw::ArchiveException::genericException);
    // A count far beyond the bytes left is refused before any room is taken.
    EXPECT_EQ(cause(Bytes({1}) + Le32(0x7FFFFFFF) + Bytes({0, 0}), table), fw::ArchiveException::genericException);
    EXPECT_EQ(cause(Bytes({1}) + Le32(0xFFFFFFFF), table), fw::ArchiveException::genericException);
    // Claims 1000 elements with only 16 bytes behind the count.
    EXPECT_EQ(cause(Bytes({0, 2}) + Le32(1000) + std::string(16, '\0'), linetype),
              fw::ArchiveException::genericException);
}

TEST(SymbolStorage, TableRoundTripRestoresItemsByClassAndClampsTheActiveIndex)
{
    CDxfDraw draw;
    Layer* red = draw.GetOrCreateLayer(L"red");
    red->SetColor(0x0000FF);
    red->SetLinetype(draw.GetDefaultLinetype());
    draw.GetLayers()->Activate(1);

    // Both tables go through one archive, linetypes first, so that the layer's link to its
    // linetype can be restored as the same object; reading has to keep this order.
    const std::string bytes = Store([&](fw::CArchive& ar) {
        ar.WriteObject(draw.GetLinetypes());
        ar.WriteObject(draw.GetLayers());
    });
    util::ref_ptr<SymbolTable> linetypes;
    util::ref_ptr<SymbolTable> layers;
    Load(bytes, [&](fw::CArchive& ar) {
        linetypes = ar.ReadObjectOf<SymbolTable>();
        layers = ar.ReadObjectOf<SymbolTable>();
    });
    ASSERT_EQ(layers->GetNumItems(), 2u);
    EXPECT_EQ(layers->GetActiveIndex(), 1);
    auto* readRed = dynamic_cast<Layer*>(layers->GetItem(1));
    ASSERT_NE(readRed, nullptr);
    EXPECT_EQ(readRed->GetColor(), 0x0000FFu);
    // The layer's linetype is the object read with the linetype table.
    EXPECT_EQ(readRed->GetLinetype(), linetypes->GetItem(2));
    // Being in a table and read from storage does not count as a use.
    EXPECT_FALSE(readRed->IsLive());

    // An empty table reads back without an active item; an index beyond the
    // items is limited to the last.
    util::ref_ptr<SymbolTable> empty(new SymbolTable);
    // Count 0 under tag 1, then active index 3 under tag 2: limited to the last of no items, it
    // becomes -1.
    Load(Bytes({1}) + Le32(0) + Bytes({2}) + Le32(3) + Bytes({0}), [&](fw::CArchive& ar) { empty->Serialize(ar); });
    EXPECT_EQ(empty->GetActiveIndex(), -1);
}

TEST(SymbolStorage, ItemsOfAForeignClassAreRefused)
{
    // A table whose item is a stored table, not a symbol.
    util::ref_ptr<SymbolTable> inner(new SymbolTable);
    const std::string bytes = Store([&](fw::CArchive& ar) {
        // The casts fix the stored widths: one byte for the tag, four for the count.
        ar << static_cast<uint8_t>(1) << static_cast<int32_t>(1);
        ar.WriteObject(inner.get());
        ar << static_cast<uint8_t>(0);
    });
    util::ref_ptr<SymbolTable> t(new SymbolTable);
    EXPECT_THROW(Load(bytes, [&](fw::CArchive& ar) { t->Serialize(ar); }), fw::ArchiveException);
}
