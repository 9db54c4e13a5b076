#include "platform/util/SmallPodVector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct P3 {
    float x, y, z;
    bool operator==(const P3&) const = default;
};
using Small = util::SmallPodVector<P3, 2>;

std::vector<P3> Items(const Small& v)
{
    return std::vector<P3>(v.begin(), v.end());
}

P3 At(int i)
{
    return P3{static_cast<float>(i), static_cast<float>(-i), 0.5f};
}

TEST(SmallPodVector, MovesBetweenInlineAndHeapStorage)
{
    Small v;
    EXPECT_TRUE(v.IsInline());
    v.PushBack(At(0));
    v.PushBack(At(1));
    EXPECT_TRUE(v.IsInline());
    EXPECT_EQ(v.Capacity(), 2u);
    // A full vector pushing one of its own elements keeps the value while it moves.
    v.PushBack(v[0]);
    EXPECT_FALSE(v.IsInline());
    EXPECT_EQ(v.Capacity(), 4u); // doubled as PodVector grows
    EXPECT_EQ(Items(v), (std::vector<P3>{At(0), At(1), At(0)}));

    // Copies own their elements, inline when they fit.
    Small copy(v);
    copy[0] = At(9);
    EXPECT_EQ(v[0], At(0));
    Small two;
    two.PushBack(At(5));
    two.PushBack(At(6));
    Small inlineCopy = two;
    EXPECT_TRUE(inlineCopy.IsInline());
    EXPECT_EQ(Items(inlineCopy), Items(two));
    // Assigning something smaller keeps the heap block and its contents right.
    copy = two;
    EXPECT_FALSE(copy.IsInline());
    EXPECT_EQ(Items(copy), Items(two));

    // A move takes the heap block or copies the inline elements; the source
    // is left empty and inline either way.
    Small heapMoved(std::move(v));
    EXPECT_EQ(Items(heapMoved), (std::vector<P3>{At(0), At(1), At(0)}));
    EXPECT_TRUE(v.Empty());
    EXPECT_TRUE(v.IsInline());
    Small inlineMoved;
    inlineMoved = std::move(two);
    EXPECT_TRUE(inlineMoved.IsInline());
    EXPECT_EQ(Items(inlineMoved), (std::vector<P3>{At(5), At(6)}));
    EXPECT_TRUE(two.Empty());
    EXPECT_TRUE(two.IsInline());

    // Swap across the two kinds of storage.
    heapMoved.Swap(inlineMoved);
    EXPECT_EQ(Items(inlineMoved), (std::vector<P3>{At(0), At(1), At(0)}));
    EXPECT_EQ(Items(heapMoved), (std::vector<P3>{At(5), At(6)}));
    EXPECT_TRUE(heapMoved.IsInline());

    // Free gives the heap block back and the vector is usable inline again.
    inlineMoved.Free();
    EXPECT_TRUE(inlineMoved.IsInline());
    EXPECT_TRUE(inlineMoved.Empty());
    inlineMoved.PushBack(At(7));
    EXPECT_EQ(Items(inlineMoved), std::vector<P3>{At(7)});

    // Assigning a part of the vector's own elements.
    Small self;
    for (int i = 0; i < 5; ++i) self.PushBack(At(i));
    self.Assign(self.begin() + 2, self.end());
    EXPECT_EQ(Items(self), (std::vector<P3>{At(2), At(3), At(4)}));
    self.Append(self.begin(), 2);
    EXPECT_EQ(Items(self), (std::vector<P3>{At(2), At(3), At(4), At(2), At(3)}));
}

// Random edits applied to the vector and to std::vector must agree at every
// step, across the inline and heap storage and through copies and moves.
TEST(SmallPodVector, AgreesWithStdVectorUnderRandomEdits)
{
    std::mt19937 random(1234);
    Small v;
    std::vector<P3> model;
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const int op = static_cast<int>(random() % 9);
        const size_t size = model.size();
        const P3 value = At(step);
        switch (op) {
        case 0:
        case 1:
            v.PushBack(value);
            model.push_back(value);
            break;
        case 2: {
            const size_t at = random() % (size + 1);
            v.Insert(at, value);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), value);
            break;
        }
        case 3:
            if (size) {
                const size_t at = random() % size;
                const size_t n = 1 + random() % (size - at);
                v.Erase(at, n);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                            model.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            break;
        case 4: {
            // Shrinking only: grown elements are left uninitialised.
            const size_t n = size ? random() % size : 0;
            v.Resize(n);
            model.resize(n);
            break;
        }
        case 5: {
            Small copy(v);
            v = std::move(copy);
            break;
        }
        case 6: {
            Small copy;
            copy = v;
            v.Free();
            EXPECT_TRUE(v.IsInline());
            v = std::move(copy);
            break;
        }
        case 7:
            if (size) {
                const size_t from = random() % size;
                v.Append(v.Data() + from, size - from);
                model.insert(model.end(), model.begin() + static_cast<std::ptrdiff_t>(from), model.end());
            }
            break;
        case 8:
            if (random() % 8 == 0) {
                v.Clear();
                model.clear();
            }
            break;
        }
        ASSERT_EQ(Items(v), model);
        ASSERT_GE(v.Capacity(), v.Size());
    }
}

} // namespace
