/*
 * Checks how device result codes become exceptions and how names are hashed and looked up. A
 * failed HRESULT is raised as an engine error carrying its code and symbolic name, except for out
 * of memory, which has an error type of its own. Names are compared by hash and then by string,
 * and the map test plays through the create-by-name pattern built on that, including a
 * construction that fails halfway.
 */
#include "program/scene/DxError.h"
#include "program/scene/NameKey.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DxError, RaisesTheDeviceCodeWithItsName)
{
    try {
        dx::DxError::_Raise(D3DERR_DEVICELOST);
        FAIL() << "no throw";
    } catch (const dx::DxError& e) {
        EXPECT_EQ(e.GetErrorCode(), 0x88760868u);
        EXPECT_EQ(e.GetMessage(), L"D3DERR_DEVICELOST");
        EXPECT_STREQ(e.GetRuntimeClass()->m_lpszClassName, "DxError");
        EXPECT_TRUE(e.IsKindOf(Tavlin::SystemError::GetThisClass()));
    }
    try {
        // A failure code without a known name still raises the error, with a fixed text in place
        // of the name.
        dx::DxError::_Raise(HRESULT(0x80001234));
        FAIL() << "no throw";
    } catch (const dx::DxError& e) {
        EXPECT_EQ(e.GetMessage(), L"Unknown");
    }
    // Out of memory is the ready-made error, not an engine error.
    try {
        dx::DxError::_Raise(E_OUTOFMEMORY);
        FAIL() << "no throw";
    } catch (const dx::DxError&) {
        FAIL() << "an engine error";
    } catch (const Tavlin::OutOfMemoryError& e) {
        EXPECT_EQ(e.GetErrorCode(), Tavlin::OutOfMemoryError::kErrorCode);
    }
    // S_FALSE is a success code, as its sign bit is clear, so testing for anything other than S_OK
    // would throw here by mistake.
    EXPECT_NO_THROW(dx::ThrowIfFailed(S_FALSE));
}

TEST(NameKey, HashesNamesAsTheTableGivesThem)
{
    const struct {
        std::string name;
        uint32_t hash;
    } cases[] = {
        {"wheel_lf", 0xBDA57EA3},
        {"wheel_rf", 0xBDA57EC9},
        {"wheel_lr", 0xBDA57EB7},
        {"wheel_rr", 0xBDA57EDD},
        {"wheel_lr2", 0x98016C45},
        {"wheel_rr2", 0x9801630B},
        {"wheel_lr3", 0x98016C44},
        {"wheel_rr3", 0x9801630A},
        {"wheel_lr4", 0x98016C47},
        {"wheel_rr4", 0x9801630D},
        {"", 0},
        // A byte above 0x7F counts as negative: 0xE4 is -28, h = -60, then h ^ (h >> 16).
        {"\xE4", 0xFFFF003B},
    };
    // For the last row, -60 is 0xFFFFFFC4; shifted down by 16 as unsigned it is 0x0000FFFF, and
    // the exclusive or of the two is 0xFFFF003B.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dx::HashName(c.name), c.hash);
    }
    // The same rows serve as the expected wheel table, so they must stay in its order and ahead of
    // the two extra rows.
    for (int i = 0; i < dx::kWheelNodeNames; ++i) {
        EXPECT_EQ(dx::g_WheelNodeNames[i].GetName(), cases[i].name);
        EXPECT_EQ(dx::g_WheelNodeNames[i].GetHash(), cases[i].hash);
    }
}

// Counts its living instances, so a leak or a missed delete shows as a wrong total.
struct Resource {
    static int live;
    Resource() { ++live; }
    ~Resource() { --live; }
};
int Resource::live = 0;

TEST(NameMap, FindsByHashThenStringAndRemovesHalfMadeEntries)
{
    dx::NameMap<int> map(100);
    // Two names forced into one hash are told apart by the string.
    const dx::NameKey a("alpha", 7), b("beta", 7);
    map.FindOrInsert(a)->value = 1;
    map.FindOrInsert(b)->value = 2;
    EXPECT_EQ(map.Size(), 2u);
    EXPECT_EQ(map.Find(a)->value, 1);
    EXPECT_EQ(map.Find(b)->value, 2);
    // Shares the hash 7 with both entries, so just the string comparison can reject it.
    EXPECT_EQ(map.Find(dx::NameKey("gamma", 7)), map.end());

    bool inserted = false;
    map.FindOrInsert(std::string("wheel_lf"), &inserted);
    EXPECT_TRUE(inserted);
    map.FindOrInsert(std::string("wheel_lf"), &inserted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(map.Size(), 3u);
    const dx::NameMap<int> empty;
    EXPECT_EQ(empty.Find(a), empty.end());

    // The by-name rule of the resource managers: a construction that throws leaves no entry.
    dx::NameMap<Resource*> resources(100);
    auto createByName = [&](const std::string& name, bool fail) {
        auto entry = resources.FindOrInsert(name);
        // A new entry starts with a null value, which is how a first request is told from a
        // repeated one.
        if (entry->value) return entry->value;
        try {
            entry->value = new Resource;
            if (fail) throw std::runtime_error("loading failed");
        } catch (...) {
            // The resource is already stored when the failure comes, so this both deletes it and
            // removes the entry. A leftover entry would be handed out by the next request for the
            // name.
            resources.EraseAndDelete(entry);
            throw;
        }
        return entry->value;
    };
    Resource* first = createByName("tex", false);
    EXPECT_EQ(createByName("tex", false), first);
    EXPECT_THROW(createByName("broken", true), std::runtime_error);
    EXPECT_EQ(resources.Size(), 1u);
    EXPECT_EQ(Resource::live, 1);
    resources.EraseAndDelete(resources.Find(dx::NameKey("tex")));
    EXPECT_EQ(Resource::live, 0);
}

} // namespace
