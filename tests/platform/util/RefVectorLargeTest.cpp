#include "platform/util/RefBase.h"
#include "platform/util/RefVector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Item : util::RefBase {
    explicit Item(size_t v) : value(v) { ++alive; }
    ~Item() override { --alive; }
    size_t value;
    static int64_t alive;
};
int64_t Item::alive = 0;

// Arrays of a few megabytes take another kind of storage than small ones:
// growing across that size, copying, erasing and freeing must keep every
// element and reference right (the address sanitizer checks the storage is
// given back the way it was taken).
TEST(RefVector, ElementsSurviveTheMoveToLargeStorage)
{
    // Past the 2 MiB of pointers where the storage changes.
    const size_t n = (size_t{2} << 20) / sizeof(util::ref_ptr<Item>) + 1000;
    {
        util::RefVector<Item> items;
        for (size_t i = 0; i < n; ++i) items.PushBack(util::ref_ptr<Item>(new Item(i)));
        ASSERT_EQ(items.Size(), n);
        EXPECT_EQ(Item::alive, static_cast<int64_t>(n));
        for (size_t i = 0; i < n; i += 4099) ASSERT_EQ(items[i]->value, i);

        util::RefVector<Item> copy(items);
        EXPECT_EQ(items[n - 1]->GetRefCount(), 2);
        items.Erase(items.begin());
        EXPECT_EQ(items[0]->value, 1u);
        EXPECT_EQ(copy[0]->value, 0u);
        copy.Free();
        EXPECT_EQ(Item::alive, static_cast<int64_t>(n - 1));

        // Reserving exactly a large size, then back to small storage.
        util::RefVector<Item> reserved;
        reserved.Reserve(n);
        EXPECT_EQ(reserved.Capacity(), n);
        reserved.PushBack(items[5]);
        EXPECT_EQ(reserved[0]->value, 6u);
        reserved = util::RefVector<Item>(2);
        EXPECT_EQ(reserved.Size(), 2u);
        EXPECT_EQ(reserved[0].get(), nullptr);
    }
    EXPECT_EQ(Item::alive, 0);
}

} // namespace
