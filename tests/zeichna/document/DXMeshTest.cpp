/*
 * Checks the stored form of a mesh's colour tree and the registration of the render device. A tree
 * is written to bytes and compared value by value, then read back into an item that already holds
 * other data. Damaged byte strings must end in an ArchiveException. The device test relies on no
 * other device being alive when it starts.
 */
#include "zeichna/document/DXMesh.h"

#include "platform/fw/Archive.h"
#include "zeichna/document/DXRenderDevice.h"

#include "tests/support/Bytes.h"
#include "tests/zeichna/document/SymbolTestSupport.h"
#include "tests/zeichna/entities/FakeModelDevice.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using namespace symbol_test;
using test_support::Le32;

TEST(DXMeshColorTree, StoredFormKeepsColoursAndShapeButNotNames)
{
    CDXMesh::ColorItem root;
    root.name = L"car";
    root.colors = {0x0000FF, 0x00FF00};
    root.children.resize(2);
    root.children[1].colors = {0xFF0000};
    root.children[1].children.resize(1);
    root.children[1].children[0].name = L"rim";
    root.children[1].children[0].colors = {0x123456};

    const std::string bytes = Store([&](fw::CArchive& ar) { WriteColorItem(ar, root); });
    // An item is its colour count, its colours, its child count and then its children, depth
    // first. The empty first child is therefore two zeros, and the names leave no bytes.
    EXPECT_EQ(bytes, Le32(2) + Le32(0x0000FF) + Le32(0x00FF00) + Le32(2) + Le32(0) + Le32(0) + Le32(1) +
                         Le32(0xFF0000) + Le32(1) + Le32(1) + Le32(0x123456) + Le32(0));

    CDXMesh::ColorItem back;
    // Filled beforehand to show that reading replaces: three colours must become two, and five
    // children two.
    back.colors = {7, 7, 7};
    back.children.resize(5);
    Load(bytes, [&](fw::CArchive& ar) { ReadColorItem(ar, back); });
    EXPECT_TRUE(back.name.empty());
    EXPECT_EQ(back.colors, root.colors);
    ASSERT_EQ(back.children.size(), 2u);
    EXPECT_TRUE(back.children[0].colors.empty());
    EXPECT_EQ(back.children[1].children[0].colors, root.children[1].children[0].colors);
    EXPECT_TRUE(back.children[1].children[0].name.empty());
}

TEST(DXMeshColorTree, CountsBeyondTheArchiveAndEndlessNestingAreRefused)
{
    std::string deep;
    // Each round adds an item without colours and with one child. The leaf added after the loop
    // completes the tree, so only its 300 levels can be the reason for refusal.
    for (int i = 0; i < 300; ++i) deep += Le32(0) + Le32(1);
    deep += Le32(0) + Le32(0);
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"colour count past the end", Le32(3) + Le32(1)},
        {"huge colour count", Le32(0xFFFFFFFF)},
        {"child count past the end", Le32(0) + Le32(2) + Le32(0) + Le32(0)},
        {"cut in a child", Le32(0) + Le32(1) + Le32(0)},
        {"nested deeper than any model", deep},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        CDXMesh::ColorItem item;
        EXPECT_THROW(Load(c.bytes, [&](fw::CArchive& ar) { ReadColorItem(ar, item); }), fw::ArchiveException);
    }
}

TEST(DXRenderDevice, IsRegisteredWhileItLives)
{
    EXPECT_EQ(CDXRenderDevice::Get(), nullptr);
    {
        model_test::FakeModelDevice device;
        EXPECT_EQ(CDXRenderDevice::Get(), &device);
    }
    EXPECT_EQ(CDXRenderDevice::Get(), nullptr);
}
