/*
 * Exercises fw::CArchive over fw::CMemFile by comparing stored bytes with layouts spelled out by
 * hand, then reading them back into objects, strings and numbers. The small serialisable classes
 * at the top supply the objects; each one alive is counted in the shared g_live, which the fixture
 * zeroes before a test and expects to be zero after it. Classes and objects take numbers from one
 * running sequence starting at 1, and a later tag in the stream refers back to those numbers, so
 * the byte strings depend on the order of writes. Bad streams must end in an ArchiveException with
 * a given cause, also without leaving objects behind.
 */
#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "platform/fw/CodePage.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace archive_test {

// Counts stack objects as well as those the archive makes. A test that checks it midway must allow
// for its own locals.
int g_live = 0;

// Counted like the drawing's objects: the archive's hold is one reference,
// a test that keeps an object takes another.
class Counted : public fw::CObject {
public:
    Counted() { ++g_live; }
    ~Counted() override { --g_live; }
    void ArchiveAddRef() override { ++refs; }
    // Deletes the object on the step from 1 to 0. A release on an object whose refs is still 0
    // goes to -1 and deletes nothing, so holds must be taken before they are dropped.
    void ArchiveRelease() override
    {
        if (--refs == 0) delete this;
    }
    // Giving up an object costs one reference, as a release does, so an object with no other
    // holder is deleted here.
    void ArchiveAbandon() override { ArchiveRelease(); }
    // Starts at 0, meaning nobody holds the new object yet. Tests that archive stack objects may
    // set it to 1 first, so that a balanced add and release cannot bring it to 0 and delete a
    // local.
    int refs = 0;
};

// A record that can nest: four bytes of value, then the child as an object of its own, which may
// be null, new or a back-reference. The child pointer is not a hold. The destructor leaves it
// alone, so a loaded child lives as long as the archive or someone else holds it.
class SymbolTable : public Counted {
    FW_DECLARE_SERIAL(SymbolTable)
public:
    void Serialize(fw::CArchive& ar) override
    {
        // Both branches must keep the same order, value then child, because the stream has no
        // field marks to resynchronise on.
        if (ar.IsStoring()) {
            ar << value << child;
        } else {
            ar >> value;
            // Reading the child enters this method again for a new table, so a chain of tables
            // uses one level of call stack per link. A child of another class raises an exception
            // instead of being assigned.
            child = ar.ReadObjectOf<SymbolTable>();
        }
    }
    int32_t value = 0;
    SymbolTable* child = nullptr;
};
// The stored schema is the plain number 0, seen as 00 00 in the expected bytes; the
// VERSIONABLE_SCHEMA flag does not reach the stream.
FW_IMPLEMENT_SERIAL(SymbolTable, fw::CObject, fw::VERSIONABLE_SCHEMA | 0)

class Fixed : public Counted {
    FW_DECLARE_SERIAL(Fixed)
public:
    // Has no payload, so in the expected bytes the next tag follows straight after the class name.
    // The schema is asked for here, while the object is being read; after the read the archive
    // answers 0xFFFFFFFF.
    void Serialize(fw::CArchive& ar) override { schemaSeen = ar.IsLoading() ? ar.GetObjectSchema() : 0; }
    uint32_t schemaSeen = 0;
};
// Without VERSIONABLE_SCHEMA the stored schema must be exactly 2; a stream that says 3 is refused
// with badSchema.
FW_IMPLEMENT_SERIAL(Fixed, fw::CObject, 2)

class Versioned : public Counted {
    FW_DECLARE_SERIAL(Versioned)
public:
    void Serialize(fw::CArchive& ar) override
    {
        if (ar.IsLoading()) schemaSeen = ar.GetObjectSchema();
    }
    uint32_t schemaSeen = 0;
};
// Own schema 1, but with the flag a stream carrying another number, such as 5, is still read, and
// Serialize has to look at the number itself.
FW_IMPLEMENT_SERIAL(Versioned, fw::CObject, fw::VERSIONABLE_SCHEMA | 1)

// A plain record: one byte of payload.
class Tiny : public Counted {
    FW_DECLARE_SERIAL(Tiny)
public:
    void Serialize(fw::CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << b;
        else
            ar >> b;
    }
    uint8_t b = 0;
};
FW_IMPLEMENT_SERIAL(Tiny, fw::CObject, 0)

} // namespace archive_test

namespace {

using archive_test::Fixed;
using archive_test::SymbolTable;
using archive_test::Tiny;
using archive_test::Versioned;

using test_support::Bytes;
using test_support::Le32;

// Two tables (values 7 and 9, no children) and a null, as the archive lays them out.
std::string TwoTablesAndNull()
{
    // FF FF announces a new class, followed by schema 0, name length 0x000B = 11 and the name. The
    // class becomes number 1 and the first table number 2. The second table needs only 01 80,
    // which is 0x8001: class number 1 with the top bit set to say "new object of this class". A
    // tag of 00 00 is null, used both for the children and for the last object.
    return Bytes({0xFF, 0xFF, 0x00, 0x00, 0x0B, 0x00}) + "SymbolTable" + Le32(7) + Bytes({0, 0}) + Bytes({0x01, 0x80}) +
           Le32(9) + Bytes({0, 0}) + Bytes({0x00, 0x00});
}

// Runs f once and checks the cause it throws. FAIL() returns from the enclosing function, which
// therefore has to return void. Exceptions of other types pass through to the test framework. An
// archive created inside f is already destroyed when the cause is compared, so the caller can
// check g_live right afterwards.
template <class F>
void ExpectArchiveError(int cause, F&& f)
{
    try {
        f();
        FAIL() << "no archive exception";
    } catch (const fw::ArchiveException& e) {
        EXPECT_EQ(cause, e.m_cause);
    }
}

class ArchiveTest : public ::testing::Test {
protected:
    // Starts from zero so that a leak in one test is not reported again by the next.
    void SetUp() override { archive_test::g_live = 0; }
    // Runs after the test body has returned, so its local objects and archives are gone and what
    // is left in the count is a real leak. A negative count would mean too many deletions.
    void TearDown() override { EXPECT_EQ(0, archive_test::g_live) << "objects leaked or lost"; }
};

TEST_F(ArchiveTest, ReadsNewClassKnownClassAndNull)
{
    fw::CMemFile file(TwoTablesAndNull());
    fw::CArchive ar(&file, fw::CArchive::load);
    auto* a = dynamic_cast<SymbolTable*>(ar.ReadObject(SymbolTable::GetThisClass()));
    auto* b = ar.ReadObjectOf<SymbolTable>();
    fw::CObject* c = ar.ReadObject(SymbolTable::GetThisClass());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(7, a->value);
    EXPECT_EQ(9, b->value);
    EXPECT_EQ(nullptr, c);
    // Must come before Close, which drops the archive's hold: refs goes 1 to 2 here, back to 1 in
    // Close, and to 0 in the release at the end. Without it the pointer would dangle after Close.
    a->ArchiveAddRef();
    ar.Close();
    // The archive let go of what it made; the one kept survives.
    EXPECT_EQ(1, archive_test::g_live);
    a->ArchiveRelease();
}

TEST_F(ArchiveTest, WriteReproducesTheLayoutAndReadsBack)
{
    SymbolTable a, b;
    a.value = 7;
    b.value = 9;
    // These tables live on the stack, so they start with one reference that is never given up.
    a.refs = b.refs = 1;
    fw::CMemFile file;
    {
        fw::CArchive ar(&file, fw::CArchive::store);
        ar.WriteObject(&a);
        ar.WriteObject(&b);
        ar.WriteObject(nullptr);
        ar.Close();
    }
    // Compared only after Close, when the archive has passed its bytes on to the file.
    EXPECT_EQ(TwoTablesAndNull(), file.GetData());
}

TEST_F(ArchiveTest, BackReferencesShareOneObjectAndRoundTrip)
{
    SymbolTable shared, first, second;
    shared.value = 3;
    first.child = &shared;
    second.child = &shared;
    shared.refs = first.refs = second.refs = 1;
    fw::CMemFile file;
    {
        fw::CArchive ar(&file, fw::CArchive::store);
        ar << static_cast<const fw::CObject*>(&first) << static_cast<const fw::CObject*>(&second);
        ar.Close();
    }
    // first (class 1, object 2) holds shared (object 3); second (object 4) refers back to 3.
    const std::string expected = Bytes({0xFF, 0xFF, 0, 0, 0x0B, 0}) + "SymbolTable" + Le32(0) + Bytes({0x01, 0x80}) +
                                 Le32(3) + Bytes({0, 0}) + Bytes({0x01, 0x80}) + Le32(0) + Bytes({0x03, 0x00});
    EXPECT_EQ(expected, file.GetData());

    // Storing left the file position at the end, so it has to go back before the load.
    file.SeekToBegin();
    fw::CArchive in(&file, fw::CArchive::load);
    auto* r1 = in.ReadObjectOf<SymbolTable>();
    auto* r2 = in.ReadObjectOf<SymbolTable>();
    ASSERT_TRUE(r1 && r2 && r1->child);
    // Compares addresses: the 03 00 in the second table must give the very object made while
    // reading the first, not another table that also holds 3.
    EXPECT_EQ(r1->child, r2->child);
    EXPECT_EQ(3, r1->child->value);
    in.Close();
}

TEST_F(ArchiveTest, RefusesDamagedObjectStreams)
{
    // Defines class number 1; the table that follows it is object number 2.
    const std::string header = Bytes({0xFF, 0xFF, 0, 0, 0x0B, 0}) + "SymbolTable";
    // One object is read per case, so whatever follows header and a value sits in the child slot.
    // There 01 00 refers to number 1, a class, and 02 80 asks for a new object of number 2, which
    // is the table itself. FF 7F says a 32-bit tag follows, with the class mark moved to bit 31:
    // 05 00 00 80 is class 5. In the schema case Fixed is not the class asked for either, yet
    // badSchema is expected, so the schema has to be checked first.
    struct Case {
        const char* what;
        std::string bytes;
        int cause;
    } cases[] = {
        {"unregistered class", Bytes({0xFF, 0xFF, 0, 0, 7, 0}) + "Unknown" + Le32(1), fw::ArchiveException::badClass},
        {"reference beyond the map", Bytes({0x05, 0x00}), fw::ArchiveException::badIndex},
        {"reference to a class", header + Le32(1) + Bytes({0x01, 0x00}), fw::ArchiveException::badIndex},
        {"class tag naming an object", header + Le32(1) + Bytes({0x02, 0x80}), fw::ArchiveException::badIndex},
        {"class index 0", Bytes({0x00, 0x80}), fw::ArchiveException::badIndex},
        {"big reference beyond the map", Bytes({0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}), fw::ArchiveException::badIndex},
        {"big class tag beyond the map", Bytes({0xFF, 0x7F, 0x05, 0x00, 0x00, 0x80}), fw::ArchiveException::badIndex},
        {"big reference to a class", header + Le32(1) + Bytes({0xFF, 0x7F, 0x01, 0, 0, 0}),
         fw::ArchiveException::badIndex},
        {"cut inside the body", header + Bytes({1, 0}), fw::ArchiveException::endOfFile},
        {"cut inside the child", header + Le32(1) + Bytes({0x01}), fw::ArchiveException::endOfFile},
        {"class name longer than the file", Bytes({0xFF, 0xFF, 0, 0, 0xFF, 0x7F, 'S'}),
         fw::ArchiveException::endOfFile},
        {"fixed schema mismatch", Bytes({0xFF, 0xFF, 3, 0, 5, 0}) + "Fixed", fw::ArchiveException::badSchema},
        {"wrong class asked for", Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "Tiny" + Bytes({1}),
         fw::ArchiveException::badClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fw::CMemFile file(c.bytes);
        ExpectArchiveError(c.cause, [&] {
            // Built inside the lambda so that the exception destroys it without a Close. That path
            // too has to release tables that were only half read.
            fw::CArchive ar(&file, fw::CArchive::load);
            ar.ReadObject(SymbolTable::GetThisClass());
        });
        // Checked per case, so that a leak is reported under the case that caused it.
        EXPECT_EQ(0, archive_test::g_live);
    }
}

TEST_F(ArchiveTest, DeepNestingIsRefusedWithoutLeaks)
{
    // Each level is a table whose child is the next new table.
    std::string bytes = Bytes({0xFF, 0xFF, 0, 0, 0x0B, 0}) + "SymbolTable" + Le32(0);
    // Gives 5001 nested tables with the first one. The stream is well formed and ends in a null
    // child, so depth is the one thing left to refuse. The archive has to stop by itself before
    // the recursion through Serialize uses up the call stack; the test relies on its limit being
    // below 5001.
    for (int i = 0; i < 5000; ++i) bytes += Bytes({0x01, 0x80}) + Le32(i);
    bytes += Bytes({0, 0});
    fw::CMemFile file(bytes);
    ExpectArchiveError(fw::ArchiveException::genericException, [&] {
        fw::CArchive ar(&file, fw::CArchive::load);
        ar.ReadObject(SymbolTable::GetThisClass());
    });
}

TEST_F(ArchiveTest, BackReferenceOfWrongClassIsRefused)
{
    // Tiny is class 1 and its object number 2, so the closing 02 00 is a valid reference. Only the
    // class asked for is wrong, and that must be checked for objects already read as well as for
    // new ones.
    const std::string bytes = Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "Tiny" + Bytes({5}) + Bytes({0x02, 0x00});
    fw::CMemFile file(bytes);
    fw::CArchive ar(&file, fw::CArchive::load);
    EXPECT_NE(nullptr, ar.ReadObject(Tiny::GetThisClass()));
    ExpectArchiveError(fw::ArchiveException::badClass, [&] { ar.ReadObject(SymbolTable::GetThisClass()); });
}

TEST_F(ArchiveTest, SchemasAreCheckedOrHandedToTheObject)
{
    // Versioned accepts schema 5 and sees it; Fixed accepts only its own 2.
    const std::string bytes = Bytes({0xFF, 0xFF, 5, 0, 9, 0}) + "Versioned" + Bytes({0xFF, 0xFF, 2, 0, 5, 0}) + "Fixed";
    fw::CMemFile file(bytes);
    fw::CArchive ar(&file, fw::CArchive::load);
    auto* v = ar.ReadObjectOf<Versioned>();
    auto* f = ar.ReadObjectOf<Fixed>();
    ASSERT_TRUE(v && f);
    EXPECT_EQ(5u, v->schemaSeen);
    EXPECT_EQ(2u, f->schemaSeen);
    // No object is being read any more, so there is no schema to report.
    EXPECT_EQ(0xFFFFFFFFu, ar.GetObjectSchema());
}

TEST_F(ArchiveTest, ManyObjectsUseTheWideIndexForms)
{
    // Index 1 is the class; objects take 2 .. 0x8001, so the last ones pass 0x7FFE.
    constexpr int kCount = 0x8000;
    std::vector<std::unique_ptr<Tiny>> objects;
    for (int i = 0; i < kCount; ++i) {
        // The unique_ptr owns the object and deletes it directly, whatever refs says.
        objects.push_back(std::make_unique<Tiny>());
        objects.back()->b = static_cast<uint8_t>(i);
    }
    Fixed late, later;
    fw::CMemFile file;
    {
        fw::CArchive ar(&file, fw::CArchive::store);
        for (const auto& o : objects) ar.WriteObject(o.get());
        // objects[i] has number i + 2, hence 0x7FFC + 2 = 0x7FFE. The next number, 0x7FFF, cannot
        // be written short because that value marks the wide form.
        ar.WriteObject(objects[0x7FFC].get()); // index 0x7FFE: last short form
        ar.WriteObject(objects[0x7FFD].get()); // index 0x7FFF: wide form
        ar.WriteObject(&late);                 // class index 0x8002
        ar.WriteObject(&late);                 // object index 0x8003
        ar.WriteObject(&later);                // known class 0x8002, wide form
        ar.Close();
    }
    const std::string& data = file.GetData();
    // The first object takes 10 bytes before its payload: tag, schema and name length at 2 each,
    // plus 4 for "Tiny". Each of the others has a 2-byte class tag, which stays short because the
    // class is number 1, however high the object numbers go. With one payload byte per object that
    // makes 10 + 32768 + 65534 = 98312.
    const size_t tail = 10 + kCount + (kCount - 1) * 2;
    ASSERT_GE(data.size(), tail);
    // In the wide form FF 7F is followed by four bytes, low byte first. 03 80 00 00 is object
    // 0x8003, and 02 80 00 80 is 0x80008002: class 0x8002 with bit 31 set for a new object.
    const std::string expectedTail = Bytes({0xFE, 0x7F}) + Bytes({0xFF, 0x7F, 0xFF, 0x7F, 0, 0}) +
                                     Bytes({0xFF, 0xFF, 2, 0, 5, 0}) + "Fixed" + Bytes({0xFF, 0x7F, 0x03, 0x80, 0, 0}) +
                                     Bytes({0xFF, 0x7F, 0x02, 0x80, 0, 0x80});
    EXPECT_EQ(expectedTail, data.substr(tail));

    file.SeekToBegin();
    fw::CArchive in(&file, fw::CArchive::load);
    std::vector<fw::CObject*> read;
    // A null class accepts an object of whatever class the stream names.
    for (int i = 0; i < kCount; ++i) read.push_back(in.ReadObject(nullptr));
    EXPECT_EQ(read[0x7FFC], in.ReadObject(nullptr));
    EXPECT_EQ(read[0x7FFD], in.ReadObject(nullptr));
    fw::CObject* f = in.ReadObject(Fixed::GetThisClass());
    EXPECT_EQ(f, in.ReadObject(Fixed::GetThisClass()));
    fw::CObject* g = in.ReadObject(Fixed::GetThisClass());
    EXPECT_NE(nullptr, g);
    EXPECT_NE(f, g);
    // The payload is the low byte of the index, so 0x7FFD comes back as 0xFD. This has to happen
    // before Close, which drops the archive's hold on the objects read.
    EXPECT_EQ(static_cast<uint8_t>(0x7FFD), dynamic_cast<Tiny*>(read[0x7FFD])->b);
    in.Close();
    for (auto& o : objects) o.reset();
}

TEST_F(ArchiveTest, OwnedObjectsGiveTheSameBytesAndNumbers)
{
    // Owned objects take their numbers unremembered: what follows them is
    // numbered as if they had gone through WriteObject, past the wide forms.
    constexpr int kCount = 0x8000;
    std::vector<std::unique_ptr<Tiny>> objects;
    for (int i = 0; i < kCount; ++i) {
        objects.push_back(std::make_unique<Tiny>());
        objects.back()->b = static_cast<uint8_t>(i);
    }
    SymbolTable shared, holder;
    holder.child = &shared;
    Fixed late;
    // Stores the same objects in the same order into a fresh file each time; the flag changes only
    // which call is used for the Tiny objects and for shared.
    const auto write = [&](bool owned) {
        fw::CMemFile file;
        fw::CArchive ar(&file, fw::CArchive::store);
        // Comes first so that shared gets number 3 as the child of holder, and the later writes of
        // shared are references.
        ar.WriteObject(&holder);
        for (const auto& o : objects) {
            if (owned)
                ar.WriteOwnedObject(o.get());
            else
                ar.WriteObject(o.get());
        }
        // Written before through WriteObject: a back-reference either way.
        if (owned)
            ar.WriteOwnedObject(&shared);
        else
            ar.WriteObject(&shared);
        ar.WriteObject(&late);
        ar.WriteObject(&late);
        ar.WriteObject(&shared);
        ar.WriteOwnedObject(nullptr);
        ar.Close();
        return file.GetData();
    };
    const std::string plain = write(false);
    EXPECT_EQ(plain, write(true));
    // holder 2, shared 3, class Tiny 4, objects 5 .. 0x8004, class Fixed 0x8005, late 0x8006.
    const std::string expectedTail = Bytes({0x03, 0x00}) + Bytes({0xFF, 0xFF, 2, 0, 5, 0}) + "Fixed" +
                                     Bytes({0xFF, 0x7F, 0x06, 0x80, 0, 0}) + Bytes({0x03, 0x00, 0x00, 0x00});
    ASSERT_GE(plain.size(), expectedTail.size());
    // Equality of the two runs would not notice if both were wrong, so the end is also compared
    // with literal bytes. Had the Tiny objects taken no numbers, the second write of late would be
    // the short 06 00 instead of the wide 0x8006.
    EXPECT_EQ(expectedTail, plain.substr(plain.size() - expectedTail.size()));
}

TEST_F(ArchiveTest, OwnedObjectsAreNumberedButNotKept)
{
    // Table 2 holding table 3; Tiny (class 4) objects 5 and 6, read as owned.
    const std::string head = Bytes({0xFF, 0xFF, 0, 0, 0x0B, 0}) + "SymbolTable" + Le32(1) + Bytes({0x01, 0x80}) +
                             Le32(2) + Bytes({0, 0}) + Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "Tiny" + Bytes({5}) +
                             Bytes({0x04, 0x80, 6});
    {
        // Then a reference to 3, and table 7 whose child is 3 again.
        fw::CMemFile file(head + Bytes({0x03, 0x00}) + Bytes({0x01, 0x80}) + Le32(3) + Bytes({0x03, 0x00}));
        fw::CArchive ar(&file, fw::CArchive::load);
        auto* holder = ar.ReadObjectOf<SymbolTable>();
        Tiny* first = ar.ReadOwnedObjectOf<Tiny>();
        Tiny* second = ar.ReadOwnedObjectOf<Tiny>();
        ASSERT_TRUE(holder && holder->child && first && second);
        EXPECT_EQ(5, first->b);
        EXPECT_EQ(6, second->b);
        // Reading owned objects in between must not disturb the numbers of tables the archive
        // still holds.
        EXPECT_EQ(holder->child, ar.ReadObject(SymbolTable::GetThisClass()));
        auto* late = ar.ReadObjectOf<SymbolTable>();
        ASSERT_TRUE(late);
        EXPECT_EQ(3, late->value);
        EXPECT_EQ(holder->child, late->child);
        ar.Close();
        // The archive let go of the three tables; the owned objects are the caller's.
        EXPECT_EQ(2, archive_test::g_live);
        // The single reference is the caller's own; both owned objects have to be released by hand
        // or TearDown would count them.
        EXPECT_EQ(1, first->refs);
        first->ArchiveRelease();
        second->ArchiveRelease();
    }
    {
        fw::CMemFile file(head + Bytes({0x03, 0x00}));
        fw::CArchive ar(&file, fw::CArchive::load);
        ar.ReadObject(nullptr);
        // Released at once, which deletes the object while the archive is still reading. The
        // archive must not touch it afterwards, not even in Close.
        ar.ReadOwnedObject(nullptr)->ArchiveRelease();
        ar.ReadOwnedObject(nullptr)->ArchiveRelease();
        // A reference read as owned gives the caller a hold of its own.
        fw::CObject* shared = ar.ReadOwnedObject(nullptr);
        ASSERT_NE(nullptr, shared);
        // One reference belongs to the archive, which made the table as a child, and one to the
        // caller.
        EXPECT_EQ(2, static_cast<SymbolTable*>(shared)->refs);
        shared->ArchiveRelease();
        ar.Close();
    }
    // The number of an owned object is no object to refer to: the archive
    // no longer knows whether it still exists.
    for (const char* what : {"plain", "owned"}) {
        SCOPED_TRACE(what);
        fw::CMemFile file(head + Bytes({0x05, 0x00}));
        ExpectArchiveError(fw::ArchiveException::badIndex, [&] {
            fw::CArchive ar(&file, fw::CArchive::load);
            ar.ReadObject(nullptr);
            ar.ReadOwnedObject(nullptr)->ArchiveRelease();
            ar.ReadOwnedObject(nullptr)->ArchiveRelease();
            // Number 5 is the first Tiny, already deleted at this point, so both kinds of read
            // must refuse it instead of returning a stale pointer.
            if (what[0] == 'p')
                ar.ReadObject(nullptr);
            else
                ar.ReadOwnedObject(nullptr);
        });
        EXPECT_EQ(0, archive_test::g_live);
    }
    // An owned object of the wrong class is refused before it is made.
    fw::CMemFile file(Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "Tiny" + Bytes({1}));
    ExpectArchiveError(fw::ArchiveException::badClass, [&] {
        fw::CArchive ar(&file, fw::CArchive::load);
        ar.ReadOwnedObjectOf<SymbolTable>();
    });
}

// The typed reads take a short way for a class tag or an object number met
// before; the untyped ones always take the full way. Both must give the same
// objects and refuse the same streams.
TEST_F(ArchiveTest, RepeatedTagsGiveWhatTheFullWayGives)
{
    // Plain steps leave the hold with the archive, owned steps hand one to the caller; the second
    // half of each name is the class asked for.
    enum Step { PlainTiny, PlainTable, OwnedTiny, OwnedTable };
    // Keeps failures apart from object numbers, which are 0 or more: the sum stays negative for
    // causes below 100.
    constexpr int kError = -100; // added to the archive error's cause
    // For each read the object's number in the order met (0 for null), or
    // kError + cause for the read that failed.
    const auto outcome = [](const std::string& bytes, const std::vector<Step>& steps, bool typed) {
        std::vector<int> seen;
        // Used for comparing addresses only and never dereferenced, since it may outlast the
        // objects.
        std::vector<const fw::CObject*> met;
        // Owned objects are kept until the reading is over. If they were released earlier, a new
        // object could get the same address and be taken for one already met. Being declared
        // outside the try block, they are released after a failed read too.
        std::vector<fw::CObject*> holds;
        fw::CMemFile file(bytes);
        try {
            fw::CArchive ar(&file, fw::CArchive::load);
            for (const Step step : steps) {
                const bool owned = step == OwnedTiny || step == OwnedTable;
                const fw::CRuntimeClass* cls =
                    step == PlainTiny || step == OwnedTiny ? Tiny::GetThisClass() : SymbolTable::GetThisClass();
                fw::CObject* obj = nullptr;
                if (!typed)
                    obj = owned ? ar.ReadOwnedObject(cls) : ar.ReadObject(cls);
                else if (step == PlainTiny)
                    obj = ar.ReadObjectOf<Tiny>();
                else if (step == PlainTable)
                    obj = ar.ReadObjectOf<SymbolTable>();
                else if (step == OwnedTiny)
                    obj = ar.ReadOwnedObjectOf<Tiny>();
                else
                    obj = ar.ReadOwnedObjectOf<SymbolTable>();
                // An object read as owned twice is entered twice, because each such read gave a
                // hold that needs its own release.
                if (owned && obj) holds.push_back(obj);
                const auto at = std::find(met.begin(), met.end(), obj);
                if (obj && at == met.end()) met.push_back(obj);
                // Position in met plus one, so the first object counts as 1 here although its
                // number in the stream is 2.
                seen.push_back(obj ? static_cast<int>(std::find(met.begin(), met.end(), obj) - met.begin()) + 1 : 0);
            }
            ar.Close();
        } catch (const fw::ArchiveException& e) {
            seen.push_back(kError + e.m_cause);
        }
        for (fw::CObject* obj : holds) obj->ArchiveRelease();
        return seen;
    };
    // Tiny is class 1; objects are numbered from 2.
    const std::string tiny = Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "Tiny" + Bytes({5});
    const std::string again = Bytes({0x01, 0x80, 6});
    // Several cases first repeat a read that succeeds and then change one thing. After object 2
    // has been accepted as a Tiny, asking for it as a table must still fail, so an earlier check
    // may not carry over to another class. In the owned case, 02 00 is the plain object and works,
    // while 03 00 is the owned one and gives badIndex.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Step> steps;
        std::vector<int> expected;
    } cases[] = {
        {"new objects of a known class and references read over and over",
         tiny + again + again + Bytes({2, 0, 2, 0, 2, 0}),
         {PlainTiny, OwnedTiny, OwnedTiny, PlainTiny, PlainTiny, OwnedTiny},
         {1, 2, 3, 1, 1, 1}},
        {"a checked reference asked for as another class",
         tiny + Bytes({2, 0, 2, 0}),
         {PlainTiny, PlainTiny, PlainTable},
         {1, 1, kError + fw::ArchiveException::badClass}},
        {"a known class asked for as another class",
         tiny + again + again,
         {PlainTiny, OwnedTiny, OwnedTable},
         {1, 2, kError + fw::ArchiveException::badClass}},
        {"a known class at the very end",
         tiny + again + Bytes({0x01, 0x80}),
         {PlainTiny, OwnedTiny, OwnedTiny},
         {1, 2, kError + fw::ArchiveException::endOfFile}},
        {"a tag cut in half",
         tiny + again + Bytes({0x01}),
         {PlainTiny, OwnedTiny, OwnedTiny},
         {1, 2, kError + fw::ArchiveException::endOfFile}},
        {"the number of an owned object",
         tiny + again + Bytes({2, 0, 3, 0}),
         {PlainTiny, OwnedTiny, PlainTiny, PlainTiny},
         {1, 2, 1, kError + fw::ArchiveException::badIndex}},
        {"nulls", Bytes({0, 0, 0, 0, 0, 0}), {PlainTiny, OwnedTiny, PlainTiny}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The full way is held to the same expected list first, so a failure shows which of the
        // two ways is off.
        EXPECT_EQ(outcome(c.bytes, c.steps, false), c.expected);
        EXPECT_EQ(archive_test::g_live, 0);
        EXPECT_EQ(outcome(c.bytes, c.steps, true), c.expected);
        EXPECT_EQ(archive_test::g_live, 0);
    }
}

TEST_F(ArchiveTest, StringForms)
{
    // The wide form is FF FE FF, a length in UTF-16 units, then the units low byte first. The
    // narrow form is a length and the bytes. U+1F600 needs the surrogates D83D DE00 and so counts
    // as 2 units, while Windows-1252 has no such character and gets a single '?'. The euro sign is
    // 0x80 there.
    struct Case {
        std::wstring text;
        std::string wide;
        std::string narrow;
    } cases[] = {
        {L"", Bytes({0xFF, 0xFE, 0xFF, 0x00}), Bytes({0x00})},
        {L"ab", Bytes({0xFF, 0xFE, 0xFF, 2, 'a', 0, 'b', 0}), Bytes({2, 'a', 'b'})},
        {L"\u20AC", Bytes({0xFF, 0xFE, 0xFF, 1, 0xAC, 0x20}), Bytes({1, 0x80})},
        {L"\U0001F600", Bytes({0xFF, 0xFE, 0xFF, 2, 0x3D, 0xD8, 0x00, 0xDE}), Bytes({1, '?'})},
    };
    for (const auto& c : cases) {
        fw::CMemFile file;
        {
            fw::CArchive ar(&file, fw::CArchive::store);
            ar << c.text << fw::EncodeCodePage(c.text, fw::kCodePage1252);
            ar.Close();
        }
        EXPECT_EQ(c.wide + c.narrow, file.GetData());
        file.SeekToBegin();
        fw::CArchive in(&file, fw::CArchive::load);
        std::wstring w;
        std::string n;
        in >> w >> n;
        EXPECT_EQ(c.text, w);
        // Skips the length, which is one byte for strings this short.
        EXPECT_EQ(c.narrow.substr(1), n);
    }
    {
        fw::CMemFile file;
        fw::CArchive ar(&file, fw::CArchive::store);
        // Literals must be stored as strings of their own width, wide for the first and 8-bit for
        // the second.
        ar << L"a" << "b";
        ar.Close();
        EXPECT_EQ(Bytes({0xFF, 0xFE, 0xFF, 1, 'a', 0, 1, 'b'}), file.GetData());
    }
    // The 8-bit form reads into a wide string through Windows-1252, and back.
    fw::CMemFile file(Bytes({2, 0x80, 0x81}) + Bytes({0xFF, 0xFE, 0xFF, 1, 0xAC, 0x20}));
    fw::CArchive in(&file, fw::CArchive::load);
    std::wstring w;
    std::string n;
    in >> w >> n;
    // 0x80 becomes the euro sign, and 0x81, to which Windows-1252 assigns no character, becomes
    // U+0081. The second string goes the other way, from a stored U+20AC to the byte 0x80.
    EXPECT_EQ(L"\u20AC\u0081", w);
    EXPECT_EQ(Bytes({0x80}), n);
}

TEST_F(ArchiveTest, LongStringPrefixes)
{
    // Lengths on both sides of each change of form. 254 is the byte FE, 255 is FF FF 00 and 0xFFFD
    // is FF FD FF. 0xFFFE already needs the 32-bit form, because FF FE FF would be read as the
    // start of a wide string. 70000 is 0x00011170, stored as 70 11 01 00 after FF FF FF.
    for (size_t length : {254u, 255u, 0xFFFDu, 0xFFFEu, 70000u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'x');
        fw::CMemFile file;
        {
            fw::CArchive ar(&file, fw::CArchive::store);
            ar << text;
            ar.Close();
        }
        std::string prefix;
        if (length < 255)
            prefix = Bytes({static_cast<int>(length)});
        else if (length < 0xFFFE)
            prefix = Bytes({0xFF, static_cast<int>(length & 0xFF), static_cast<int>(length >> 8)});
        else
            prefix = Bytes({0xFF, 0xFF, 0xFF}) + Le32(static_cast<int32_t>(length));
        EXPECT_EQ(prefix, file.GetData().substr(0, prefix.size()));
        file.SeekToBegin();
        fw::CArchive in(&file, fw::CArchive::load);
        std::string back;
        in >> back;
        EXPECT_EQ(text, back);
    }
}

TEST_F(ArchiveTest, StringLengthsAreBoundedByTheRestOfTheFile)
{
    // Each length promises more than the file holds: 200 bytes with 2 present, or 3 wide units (6
    // bytes) with 4 bytes present. The last one claims 0xFFFFFFFE wide units, whose size in bytes
    // no longer fits in 32 bits. The length has to be compared with what remains before memory is
    // reserved for it.
    const std::string cases[] = {
        Bytes({200, 'a', 'b'}),
        Bytes({0xFF, 0xFE, 0xFF, 3, 'a', 0, 'b', 0}),
        Bytes({0xFF, 0xFF, 0xFF}) + Le32(0x7FFFFFFF),
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}) + Le32(-2),
    };
    for (const auto& bytes : cases) {
        fw::CMemFile file(bytes);
        // Each stored form is read into both string types, so the converting reads are bounded as
        // well.
        for (int asWide = 0; asWide < 2; ++asWide) {
            file.SeekToBegin();
            fw::CArchive in(&file, fw::CArchive::load);
            std::wstring w = L"kept";
            std::string n = "kept";
            ExpectArchiveError(fw::ArchiveException::endOfFile, [&] {
                if (asWide)
                    in >> w;
                else
                    in >> n;
            });
            // A failed read leaves the target as it was, so the text may be assigned only once it
            // has been read completely.
            EXPECT_EQ(L"kept", w);
            EXPECT_EQ("kept", n);
        }
    }
}

TEST_F(ArchiveTest, CloseHandsUnreadBytesBack)
{
    fw::CMemFile file(TwoTablesAndNull() + "rest");
    {
        fw::CArchive ar(&file, fw::CArchive::load);
        ar.ReadObject(nullptr);
        ar.ReadObject(nullptr);
        ar.ReadObject(nullptr);
        ar.Close();
    }
    char rest[8] = {};
    // The archive may have read ahead, so Close has to put the file position back to the first
    // byte it did not use. Asking for 8 bytes yields just the 4 left, and the zeros already in the
    // buffer end the string.
    EXPECT_EQ(4u, file.Read(rest, 8));
    EXPECT_EQ(std::string("rest"), rest);
}

TEST_F(ArchiveTest, DirectionIsEnforced)
{
    fw::CMemFile file;
    fw::CArchive out(&file, fw::CArchive::store);
    int32_t v = 0;
    // The cause names what the archive is, not what was tried: reading from a storing archive
    // gives writeOnly, writing to a loading one gives readOnly.
    ExpectArchiveError(fw::ArchiveException::writeOnly, [&] { out >> v; });
    ExpectArchiveError(fw::ArchiveException::writeOnly, [&] { out.ReadObject(nullptr); });
    fw::CArchive in(&file, fw::CArchive::load);
    ExpectArchiveError(fw::ArchiveException::readOnly, [&] { in << v; });
    ExpectArchiveError(fw::ArchiveException::readOnly, [&] { in.WriteObject(nullptr); });
    // The direction is right here, but nothing was ever stored, so the file is empty.
    ExpectArchiveError(fw::ArchiveException::endOfFile, [&] { in >> v; });
}

TEST_F(ArchiveTest, ScalarsAndVectorsAreLittleEndian)
{
    fw::CMemFile file;
    {
        fw::CArchive ar(&file, fw::CArchive::store);
        // The braces fix the type of each integer and with it the number of bytes stored. Vectors
        // go out as their components in turn, without count or padding: 8 bytes for Vector2f, 12
        // for Vector3f, 24 for Vector3d.
        ar << uint8_t{0x12} << int16_t{-2} << uint32_t{0x01020304} << 1.0f << -2.0 << Tensa::Vector2f(1.0f, 2.0f)
           << Tensa::Vector3f(1.0f, -1.0f, 0.5f) << Tensa::Vector3d(0.0, 1.0, 2.0);
        ar.Close();
    }
    // Floats: 1.0f = 00 00 80 3F, 2.0f = 00 00 00 40, -1.0f = 00 00 80 BF, 0.5f = 00 00 00 3F;
    // doubles: -2.0 = .. 00 C0, 1.0 = .. F0 3F, 2.0 = .. 00 40.
    const std::string expected = Bytes({0x12, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0, 0, 0x80, 0x3F}) +
                                 Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0}) + Bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}) +
                                 Bytes({0, 0, 0x80, 0x3F, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x3F}) + std::string(8, '\0') +
                                 Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) + Bytes({0, 0, 0, 0, 0, 0, 0, 0x40});
    EXPECT_EQ(expected, file.GetData());

    file.SeekToBegin();
    fw::CArchive in(&file, fw::CArchive::load);
    // Scalars carry no type mark in the stream, so the types and their order must repeat those of
    // the store exactly.
    uint8_t b;
    int16_t s;
    uint32_t u;
    float f;
    double d;
    Tensa::Vector2f v2;
    Tensa::Vector3f v3;
    Tensa::Vector3d vd;
    in >> b >> s >> u >> f >> d >> v2 >> v3 >> vd;
    EXPECT_EQ(-2, s);
    EXPECT_EQ(0x01020304u, u);
    EXPECT_EQ(2.0f, v2.y);
    EXPECT_EQ(-1.0f, v3.y);
    // The last 8 of 63 bytes, so a wrong width in a read before it would shift this value.
    EXPECT_EQ(2.0, vd.z);
}

} // namespace
