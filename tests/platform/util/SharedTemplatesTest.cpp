/*
 * Checks the shared containers and the reference counting under them, down to exact capacities,
 * bucket counts and iteration order. The element types count their live objects, so a reference
 * lost or released twice shows up once a test's inner block has closed. Hash and ordered maps are
 * also run against std::map with long random sequences. The random generators have fixed seeds, so
 * a failure repeats.
 */
#include "platform/util/BlockPool.h"
#include "platform/util/CopyOp.h"
#include "platform/util/HashMap.h"
#include "platform/util/OrderedMap.h"
#include "platform/util/PodVector.h"
#include "platform/util/RefBase.h"
#include "platform/util/RefVector.h"
#include "platform/util/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Counts live objects so that leaks and double deletes show.
struct Counted : util::RefBase {
    explicit Counted(int v = 0) : value(v) { ++alive; }
    // Copies count as well, since the destructor takes one off for them too.
    Counted(const Counted& other) : util::RefBase(other), value(other.value) { ++alive; }
    ~Counted() override { --alive; }
    // The copy operation is not needed here: there are no members that refer to other objects.
    util::RefBase* Clone(const util::CopyOp&) const override { return new Counted(*this); }
    int value;
    static int alive;
};
int Counted::alive = 0;

// A node whose children are copied through the copy operation.
struct Tree : util::RefBase {
    Tree() = default;
    // Copies the children through the operation, so that a child referred to several times becomes
    // one clone. memoSizes is not taken from the source: it starts empty and notes the memo's size
    // after each child, which shows the tests when entries come and go.
    Tree(const Tree& other, const util::CopyOp& op) : util::RefBase(other)
    {
        for (const auto& child : other.children) {
            children.push_back(util::ref_ptr<Counted>(op.Copy(child.get())));
            memoSizes.push_back(static_cast<const util::CopyOp&>(op).MemoSize());
        }
    }
    util::RefBase* Clone(const util::CopyOp& op) const override { return new Tree(*this, op); }
    std::vector<util::ref_ptr<Counted>> children;
    std::vector<size_t> memoSizes;
};

// 96 bytes, so that a later block of 960 bytes holds exactly 10 nodes.
struct alignas(8) Node96 {
    char bytes[96];
};

} // namespace

TEST(RefPtr, CountsReferencesAndSurvivesSelfAssignment)
{
    {
        util::ref_ptr<Counted> a(new Counted(1));
        EXPECT_EQ(a->GetRefCount(), 1);
        // Assigning the object it already holds: releasing the old reference before taking the new
        // one would bring the count from 1 to 0 and delete the object.
        a = a.get();
        ASSERT_EQ(Counted::alive, 1);
        EXPECT_EQ(a->GetRefCount(), 1);
        util::ref_ptr<Counted> b = a;
        EXPECT_EQ(a->GetRefCount(), 2);
        Counted copy(*a);
        // The count belongs to the object and is not copied, although the source has 2 here. The
        // copy lives on the stack and is not put under a ref_ptr, which would delete it.
        EXPECT_EQ(copy.GetRefCount(), 0);
        b = nullptr;
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(CopyOp, SharedObjectIsClonedOnceAndMemoEmptiesAgain)
{
    util::ref_ptr<Tree> source(new Tree);
    Counted* shared = new Counted(7);
    // The three references to this object all come from children of the one source, so the
    // operation meets all of them and can tell which copy is the last.
    for (int i = 0; i < 3; ++i) source->children.push_back(shared);
    source->children.push_back(new Counted(8));
    {
        util::CopyOp op;
        util::ref_ptr<Tree> copy(op.Copy(source.get()));
        ASSERT_EQ(copy->children.size(), 4u);
        Counted* clone = copy->children[0].get();
        EXPECT_NE(clone, shared);
        EXPECT_EQ(copy->children[1].get(), clone);
        EXPECT_EQ(copy->children[2].get(), clone);
        // One reference for each of the three children; the memo keeps none of its own.
        EXPECT_EQ(clone->GetRefCount(), 3);
        EXPECT_EQ(clone->value, 7);
        // Recorded after the first copy, dropped with the last; the object
        // referenced once never enters the memo.
        EXPECT_EQ(copy->memoSizes, (std::vector<size_t>{1, 1, 0, 0}));
        EXPECT_EQ(op.MemoSize(), 0u);
        EXPECT_NE(copy->children[3].get(), source->children[3].get());
    }
    // The copies went with the block above; this frees the originals, so the count can be checked
    // against zero.
    source = nullptr;
    EXPECT_EQ(Counted::alive, 0);
}

TEST(CopyOp, ObjectAlsoReferencedOutsideStaysInMemoUntilTheOperationEnds)
{
    util::ref_ptr<Counted> outside(new Counted(3));
    util::ref_ptr<Tree> source(new Tree);
    source->children.push_back(outside);
    // The object now has three references, but the copy passes through just two of them. The
    // operation still expects one more, so its memo entry remains.
    source->children.push_back(outside);
    {
        util::CopyOp op(-1);
        EXPECT_EQ(op.GetMode(), -1);
        util::ref_ptr<Tree> copy(op.Copy(source.get()));
        EXPECT_EQ(copy->children[0].get(), copy->children[1].get());
        EXPECT_EQ(op.MemoSize(), 1u);
    }
    // The clone is gone and the original is left, still with its three references.
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(outside->GetRefCount(), 3);
}

TEST(BlockPool, FirstBlockOfFourThenBlocksOf960Bytes)
{
    static_assert(util::BlockPool<Node96>::NodesPerLaterBlock() == 10);
    util::BlockPool<Node96> pool;
    EXPECT_EQ(pool.BlockCount(), 1u);
    EXPECT_EQ(pool.NodesInBlock(0), 4u);
    std::vector<void*> nodes;
    for (int i = 0; i < 5; ++i) nodes.push_back(pool.Allocate());
    // The first block's four nodes are used up, so the fifth request adds a block of 10. The
    // newest block has index 0. Of 4 + 10 nodes 5 are in use, which leaves 9 free.
    EXPECT_EQ(pool.BlockCount(), 2u);
    EXPECT_EQ(pool.NodesInBlock(0), 10u);
    EXPECT_EQ(pool.FreeCount(), 9u);
    // A freed node is the next one handed out.
    pool.Free(nodes[2]);
    EXPECT_EQ(pool.Allocate(), nodes[2]);
}

TEST(HashMap, BucketCountsFollowThePrimeTable)
{
    // The result is the smallest prime of the table that is not below the argument: 53 stays, 54
    // goes to 97 and 100 to 193. Past the last entry there is nothing larger, so the last one is
    // returned although it is below the argument.
    EXPECT_EQ(util::NextHashPrime(54), 97u);
    EXPECT_EQ(util::NextHashPrime(53), 53u);
    EXPECT_EQ(util::NextHashPrime(4294967291ull), 4294967291ull);
    EXPECT_EQ(util::NextHashPrime(4294967292ull), 4294967291ull);
    EXPECT_EQ(util::NextHashPrime(100), 193u);

    util::HashMap<uint16_t, int> map;
    // An empty map has no buckets; the first insert makes 53.
    EXPECT_EQ(map.BucketCount(), 0u);
    map.Insert(1, 10);
    EXPECT_EQ(map.BucketCount(), 53u);
    map.Rehash(53);
    EXPECT_EQ(map.BucketCount(), 53u);
    map.Rehash(54);
    EXPECT_EQ(map.BucketCount(), 97u);
    // 60 also leads to 97, which the map already has, so nothing changes.
    map.Rehash(60);
    EXPECT_EQ(map.BucketCount(), 97u);
    EXPECT_EQ(map.Find(1)->value, 10);
}

TEST(HashMap, EntriesLieBucketByBucketAndRehashRelinksFromTheBack)
{
    util::HashMap<uint16_t, int> map;
    auto keys = [&] {
        std::vector<int> k;
        for (auto& e : map) k.push_back(e.key);
        return k;
    };
    // 53 buckets: 1, 54 and 107 share bucket 1; each goes to its bucket's end.
    for (uint16_t k : {1, 54, 2, 107, 0}) map.Insert(k, k * 10);
    EXPECT_EQ(keys(), (std::vector<int>{0, 1, 54, 107, 2}));
    bool inserted = true;
    // The key is present, so the old value 540 stays and 999 is dropped. The flag starts as true
    // to show that Insert writes it in this case too.
    auto it = map.Insert(54, 999, &inserted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(it->value, 540);
    // 97 buckets: 0, 1, 2, 107 -> 10, 54.
    map.Rehash(54);
    EXPECT_EQ(keys(), (std::vector<int>{0, 1, 2, 107, 54}));

    // 3 and 5144 share a bucket under 53 and 97; relinking from the last entry
    // to the first puts them in the opposite order.
    util::HashMap<uint16_t, int> pair;
    pair.Insert(3, 0);
    // 5144 is 53 * 97 + 3, so it leaves the remainder 3 under both bucket counts.
    pair.Insert(5144, 0);
    EXPECT_EQ(pair.begin()->key, 3);
    pair.Rehash(97);
    EXPECT_EQ(pair.begin()->key, 5144);
}

TEST(HashMap, StaysConsistentUnderRandomInsertsAndErases)
{
    util::HashMap<uint16_t, int> map;
    std::map<uint16_t, int> model;
    std::mt19937 rng(5);
    for (int step = 0; step < 4000; ++step) {
        const uint16_t key = static_cast<uint16_t>(rng() % 700);
        // About one step in three erases. With 700 possible keys, many erases and inserts meet a
        // key that is absent or present already, and both maps must then leave things as they are.
        if (rng() % 3 == 0) {
            EXPECT_EQ(map.Erase(key), model.erase(key));
        } else {
            map.Insert(key, key + 1);
            model.emplace(key, key + 1);
        }
    }
    ASSERT_EQ(map.Size(), model.size());
    // There is at least one bucket for each entry, so the map must have grown along with its
    // contents.
    EXPECT_GE(map.BucketCount(), map.Size());
    // Every entry sits in the range of its own bucket, buckets ascending.
    size_t seen = 0;
    for (uint64_t j = 0; j < map.BucketCount(); ++j)
        for (auto it = map.BucketBegin(j); it != map.BucketEnd(j); ++it, ++seen) {
            EXPECT_EQ(it->key % map.BucketCount(), j);
            EXPECT_EQ(model.at(it->key), it->value);
        }
    // Walking bucket by bucket must meet as many entries as the model holds: fewer would mean one
    // is linked outside its bucket's range.
    EXPECT_EQ(seen, model.size());
    EXPECT_EQ(std::distance(map.begin(), map.end()), static_cast<long>(model.size()));
    for (uint16_t k = 0; k < 700; ++k) EXPECT_EQ(map.Find(k) != map.end(), model.count(k) == 1) << k;
}

TEST(RefHashMap, ErasingADuplicatedKeyReleasesBothValues)
{
    {
        util::RefHashMap<uint16_t, Counted> map;
        map.InsertMulti(4, util::ref_ptr<Counted>(new Counted(1)));
        // 57 leaves 4 when divided by 53 and so shares the bucket of key 4. The next insert must
        // go beside the first 4, not after the 57.
        map.InsertMulti(57, util::ref_ptr<Counted>(new Counted(2)));
        map.InsertMulti(4, util::ref_ptr<Counted>(new Counted(3)));
        EXPECT_EQ(Counted::alive, 3);
        // Equal keys lie together, the later one first.
        std::vector<int> values;
        for (auto& e : map) values.push_back(e.value->value);
        EXPECT_EQ(values, (std::vector<int>{3, 1, 2}));

        util::RefHashMap<uint16_t, Counted> copy(map);
        EXPECT_EQ(copy.BucketCount(), map.BucketCount());
        // Copying the map shares the values and does not clone them, so each map holds one
        // reference.
        EXPECT_EQ(copy.Find(57)->value->GetRefCount(), 2);

        EXPECT_EQ(map.Erase(4), 2u);
        EXPECT_EQ(map.Erase(4), 0u);
        EXPECT_EQ(map.Size(), 1u);
        EXPECT_EQ(Counted::alive, 3); // the copy still holds them
        // The copy held the last references to values 1 and 3, which die here; value 2 is still in
        // the other map. The buckets stay, so the map can be filled again without a rehash.
        copy.Clear();
        EXPECT_EQ(copy.BucketCount(), 53u);
        EXPECT_EQ(Counted::alive, 1);
        copy = map;
        EXPECT_EQ(copy.Find(57)->value->GetRefCount(), 2);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(HashMap, AssignmentTakesTheSourceBucketCountAndOrder)
{
    util::HashMap<uint16_t, int> big;
    big.Rehash(100);
    // With 193 buckets the remainders are 114, 7, 107 and 7, so 7 and 200 share a bucket and the
    // order is 7, 200, 300, 500.
    for (uint16_t k : {500, 7, 300, 200}) big.Insert(k, k);
    util::HashMap<uint16_t, int> small;
    small.Insert(1, 1);
    // Everything the target had goes: its key 1 and its 53 buckets. The insert below shows that it
    // still works on its own afterwards.
    small = big;
    EXPECT_EQ(small.BucketCount(), 193u);
    std::vector<int> a, b;
    for (auto& e : big) a.push_back(e.key);
    for (auto& e : small) b.push_back(e.key);
    EXPECT_EQ(a, b);
    EXPECT_EQ(small.Find(1), small.end());
    small.Insert(1, 1);
    EXPECT_EQ(small.Size(), 5u);
}

TEST(OrderedMap, MatchesAnOrderedModelUnderRandomOperations)
{
    util::OrderedMap<int, int> map;
    std::map<int, int> model;
    std::mt19937 rng(11);
    for (int step = 0; step < 5000; ++step) {
        const int key = static_cast<int>(rng() % 500);
        if (rng() % 2) {
            EXPECT_EQ(map.Erase(key), model.erase(key));
        } else {
            const bool made = map.Insert(key, key * 2).second;
            // Both must agree on whether the key was new; a key already present keeps its entry.
            EXPECT_EQ(made, model.emplace(key, key * 2).second);
        }
    }
    ASSERT_EQ(map.Size(), model.size());
    std::vector<int> forward, backward, expected;
    for (auto& e : map) forward.push_back(e.key);
    // Starts at the end, which holds no entry, so the iterator steps back before it is read.
    for (auto it = map.end(); it != map.begin();) backward.push_back((--it)->key);
    for (auto& [k, v] : model) expected.push_back(k);
    EXPECT_EQ(forward, expected);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);
    map.Clear();
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.begin(), map.end());
}

TEST(OrderedMap, PairKeysCompareInOrderAndNodesComeFromThePool)
{
    using Key = std::pair<uint32_t, uint32_t>;
    util::OrderedMap<Key, int> map;
    map[{2, 1}] = 1;
    map[{1, 9}] = 2;
    map[{1, 3}] = 3;
    std::vector<int> order;
    for (auto& e : map) order.push_back(e.value);
    // Pairs compare by their first part, then by the second: (1,3), (1,9), (2,1), whatever the
    // order of insertion.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(map.Pool().BlockCount(), 1u);
    // Three entries use three of the first block's four nodes. Erasing one gives its node back to
    // the pool, which then has two free.
    EXPECT_EQ(map.Pool().FreeCount(), 1u);
    map.Erase(map.Find({1, 9}));
    EXPECT_EQ(map.Pool().FreeCount(), 2u);
}

TEST(PodVector, GrowsFromExactlyOneElementByDoubling)
{
    struct Point {
        float x, y, z;
    };
    util::PodVector<Point> points;
    std::vector<size_t> capacities;
    for (int i = 0; i < 5; ++i) {
        points.PushBack(Point{float(i), 0, 0});
        capacities.push_back(points.CapacityBytes());
    }
    // A point takes 12 bytes, so these are room for 1, 2, 4, 4 and 8 points; the fourth point
    // still fits.
    EXPECT_EQ(capacities, (std::vector<size_t>{12, 24, 48, 48, 96}));
    EXPECT_EQ(points[4].x, 4.0f);

    // Grow by more than the used size: L + n.
    util::PodVector<double> d;
    d.PushBack(1.0);
    d.Grow(3 * sizeof(double));
    // Doubling one element would give 2, too few for 1 used and 3 more, so the sum 4 is taken.
    EXPECT_EQ(d.Capacity(), 4u);
    d.Reserve(3);
    EXPECT_EQ(d.Capacity(), 4u);
    d.Reserve(6);
    // Reserve goes to exactly the room asked for and does not double; a smaller request, as above,
    // does not shrink it.
    EXPECT_EQ(d.Capacity(), 6u);
    d.Resize(2);
    EXPECT_EQ(d.Size(), 2u);
    d.Resize(9);
    // Two are used and seven are added, more than doubling two would give, so the room becomes
    // exactly 9.
    EXPECT_EQ(d.Capacity(), 2u + 7u);
}

TEST(PodVector, AssignmentReusesRoomOrAllocatesExactly)
{
    util::PodVector<int> source;
    for (int i = 0; i < 3; ++i) source.PushBack(i); // capacity 4
    util::PodVector<int> target;
    target = source;
    // Room is made for the source's three elements, not for its capacity of 4.
    EXPECT_EQ(target.Capacity(), 3u);
    util::PodVector<int> roomy;
    roomy.Reserve(10);
    const int* storage = roomy.Data();
    roomy = source;
    // Ten places are enough for three elements, so the storage is kept and its address does not
    // change.
    EXPECT_EQ(roomy.Data(), storage);
    EXPECT_EQ(roomy.Capacity(), 10u);
    EXPECT_EQ(roomy[2], 2);

    util::PodVector<int> empty, none;
    none = empty;
    EXPECT_EQ(none.Data(), nullptr);

    util::PodVector<int> assigned;
    // The last argument is spare room in bytes: two ints on top of the three copied make a
    // capacity of 5.
    assigned.Assign(source.begin(), source.end(), 2 * sizeof(int));
    EXPECT_EQ(assigned.Size(), 3u);
    EXPECT_EQ(assigned.Capacity(), 5u);
    assigned.Assign(source.begin(), source.begin(), 0);
    EXPECT_EQ(assigned.Data(), nullptr);

    // From 0, 1, 2 this makes 0, 9, 1, 2, and erasing the first leaves 9, 1, 2.
    source.Insert(1, 9);
    source.Erase(0);
    EXPECT_EQ(std::vector<int>(source.begin(), source.end()), (std::vector<int>{9, 1, 2}));
    // Appending the vector's own elements survives the move of its storage.
    source.Append(source.Data(), 3);
    EXPECT_EQ(std::vector<int>(source.begin(), source.end()), (std::vector<int>{9, 1, 2, 9, 1, 2}));
}

TEST(RefVector, InsertIntoAFullVectorDoublesAndKeepsCountsRight)
{
    {
        std::vector<util::ref_ptr<Counted>> objects;
        for (int i = 0; i < 5; ++i) objects.emplace_back(new Counted(i));
        // Four elements and no spare room, so the vector is full and the next insert has to move
        // to new storage.
        util::RefVector<Counted> v(objects.begin(), objects.begin() + 4, 0);
        EXPECT_EQ(v.Capacity(), 4u);
        EXPECT_EQ(objects[0]->GetRefCount(), 2);
        auto at = v.Insert(v.begin() + 1, objects[4]);
        EXPECT_EQ(v.Capacity(), 8u);
        // The result has to point into the new storage, since the position passed in belonged to
        // the old one.
        EXPECT_EQ(at, v.begin() + 1);
        EXPECT_EQ((*at)->value, 4);
        // Each object is held by the list and by the vector. Any other count would mean that the
        // move lost or kept a reference.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(objects[i]->GetRefCount(), 2) << i;

        // With room: the opened slot keeps its old reference until assigned.
        auto slot = v.InsertSlots(v.begin(), 1);
        EXPECT_EQ(slot, v.begin());
        EXPECT_EQ(v[0].get(), objects[0].get());
        // Opening a slot at the front shifts the elements up and leaves the first in both places,
        // so object 0 is held by the list and by two slots. The caller has to assign the slot;
        // that releases the extra reference.
        EXPECT_EQ(objects[0]->GetRefCount(), 3);
        v[0] = objects[3];
        EXPECT_EQ(objects[0]->GetRefCount(), 2);

        v.Erase(v.begin());
        EXPECT_EQ(objects[3]->GetRefCount(), 2);
        EXPECT_EQ(v.Size(), 5u);
        v.Reserve(3);
        EXPECT_EQ(v.Capacity(), 8u);
        v.Clear();
        // Clear drops the references and keeps the storage; Reserve with a smaller number above
        // does not shrink it either.
        EXPECT_EQ(v.Capacity(), 8u);
        EXPECT_EQ(objects[0]->GetRefCount(), 1);

        // Two null references with room for three more.
        util::RefVector<Counted> nulls(2, 3);
        EXPECT_EQ(nulls.Size(), 2u);
        EXPECT_EQ(nulls.Capacity(), 5u);
        EXPECT_FALSE(nulls[1]);
        util::RefVector<Counted> nothing(0, 0);
        EXPECT_EQ(nothing.begin(), nullptr);
    }
    EXPECT_EQ(Counted::alive, 0);
}

namespace {
// An element whose copy constructor throws once copiesLeft is used up. Declaring the copy
// constructor leaves the type without a move, so growing a vector has to copy and can fail half
// way.
struct Fragile {
    Fragile() { ++alive; }
    explicit Fragile(int v) : value(v) { ++alive; }
    Fragile(const Fragile& other) : value(other.value)
    {
        // Tested before the object is counted: a constructor that throws gets no destructor call,
        // so counting first would leave alive one too high. With copiesLeft at 2, two copies
        // succeed and the third throws.
        if (copiesLeft-- == 0) throw std::runtime_error("copy");
        ++alive;
    }
    Fragile& operator=(const Fragile&) = default;
    ~Fragile() { --alive; }
    int value = 0;
    static int copiesLeft;
    static int alive;
};
int Fragile::copiesLeft = 1000;
int Fragile::alive = 0;
} // namespace

TEST(Vector, FailedCopyDuringGrowthLeavesTheVectorUnchanged)
{
    {
        util::Vector<Fragile> v;
        for (int i = 0; i < 4; ++i) v.PushBack(Fragile(i));
        EXPECT_EQ(v.Capacity(), 4u);
        Fragile::copiesLeft = 2;
        // The fifth element needs larger storage, and the copying into it fails at the third copy.
        // The copies made so far must be destroyed and the old storage kept.
        EXPECT_THROW(v.PushBack(Fragile(9)), std::runtime_error);
        // The failed copy left the counter at -1; it is set back so that the copies below succeed.
        Fragile::copiesLeft = 1000;
        ASSERT_EQ(v.Size(), 4u);
        EXPECT_EQ(v.Capacity(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i].value, i);

        v.Insert(v.begin() + 1, Fragile(7));
        EXPECT_EQ(v.Capacity(), 8u);
        // Five of eight places are used, so this insert shifts the elements within the storage
        // instead of moving to a new one.
        v.Insert(v.begin(), Fragile(8));
        std::vector<int> values;
        for (auto& f : v) values.push_back(f.value);
        EXPECT_EQ(values, (std::vector<int>{8, 0, 7, 1, 2, 3}));
        v.Erase(v.begin() + 2);
        // Erasing index 2 removed the 7, and the 1 after it moved down.
        EXPECT_EQ(v[2].value, 1);
    }
    // Covers the copies thrown away in the failed growth as well as the elements themselves.
    EXPECT_EQ(Fragile::alive, 0);
}
