// Files written by an independent DXF library (tests/data/dxf/README.md).
#include "zeichna/interchange/DxfReader.h"

#include "tests/support/TempFolder.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

using namespace Zeichna;

namespace {

struct Fixture {
    const char* name;
    bool hasMText; // the older release has no MTEXT
};
constexpr Fixture kFiles[] = {{"checks_r12.dxf", false}, {"checks_r2000.dxf", true}};

std::wstring DataFile(const char* name)
{
    return (std::filesystem::path(COLVEX_TEST_DATA_DIR) / "dxf" / name).wstring();
}

class DxfReaderFilesTest : public ::testing::Test {
protected:
    // Entities of each kind per layer name.
    template <class T>
    static std::map<std::wstring, std::vector<T*>> ByLayer(const CDxfDraw& d)
    {
        std::map<std::wstring, std::vector<T*>> out;
        for (size_t i = 0; i < d.GetNumEntities(); ++i)
            if (auto* e = dynamic_cast<T*>(d.GetEntity(i)))
                out[e->GetLayer() ? e->GetLayer()->GetName() : L""].push_back(e);
        return out;
    }
    template <class T>
    static size_t Count(const CDxfDraw& d)
    {
        size_t n = 0;
        for (size_t i = 0; i < d.GetNumEntities(); ++i) n += dynamic_cast<T*>(d.GetEntity(i)) != nullptr;
        return n;
    }

    test_support::TempFolder m_folder;
    std::filesystem::path m_dir = m_folder / "config";
    test_support::ScopedEnv m_configDir{"COLVEX_CONFIG_DIR", m_dir.c_str()};
};

} // namespace

TEST_F(DxfReaderFilesTest, ExplodedFilesGiveTheDocumentedValues)
{
    for (const Fixture& f : kFiles) {
        SCOPED_TRACE(f.name);
        CDxfDraw d;
        const uint16_t group = d.GetNextGroupNr();
        ASSERT_EQ(ReadDXF(DataFile(f.name), &d, DxfReader::ExplodeInserts | DxfReader::MeshesAsFaces), 1);

        Layer* off = d.GetLayer(L"OFF3");
        ASSERT_NE(off, nullptr);
        EXPECT_TRUE(off->IsOff());
        EXPECT_EQ(off->GetColor(), GetColormod(3));

        // 3 x 4 points: closed both ways 3 x 4 quads, open 2 x 3.
        auto solids = ByLayer<CDxfSolid>(d);
        EXPECT_EQ(solids[L"CLOSED"].size(), 12u);
        EXPECT_EQ(solids[L"OPEN"].size(), 6u);
        EXPECT_EQ(Count<DxfPolyline>(d), 0u);

        // OUTER at (10, 20) holds a line up from its origin and INNER at (5, 0).
        EXPECT_EQ(Count<BlockRef>(d), 0u);
        EXPECT_EQ(d.GetBlock(L"OUTER"), nullptr);
        EXPECT_EQ(d.GetBlock(L"INNER"), nullptr);
        std::vector<CDxfLine*> lines;
        for (size_t i = 0; i < d.GetNumEntities(); ++i)
            if (auto* l = dynamic_cast<CDxfLine*>(d.GetEntity(i))) lines.push_back(l);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]->GetGroupNr(), lines[1]->GetGroupNr());
        EXPECT_GE(lines[0]->GetGroupNr(), group);
        std::vector<std::pair<float, float>> starts;
        for (CDxfLine* l : lines) starts.emplace_back(l->GetPoint(0).x, l->GetPoint(0).y);
        std::sort(starts.begin(), starts.end());
        EXPECT_EQ(starts, (std::vector<std::pair<float, float>>{{10, 20}, {15, 20}}));

        auto texts = ByLayer<CDxfText>(d)[L"NOTE"];
        if (!f.hasMText) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        // Line step: height 2 x 1.66 x the spacing factor (1, then 1.5).
        ASSERT_EQ(texts.size(), 4u);
        std::map<float, std::vector<float>> columns;
        for (CDxfText* t : texts) columns[t->GetPosition().x].push_back(t->GetPosition().y);
        ASSERT_EQ(columns.size(), 2u);
        const std::vector<float>& one = columns[1.0f];
        const std::vector<float>& wide = columns[30.0f];
        ASSERT_EQ(one.size(), 2u);
        ASSERT_EQ(wide.size(), 2u);
        EXPECT_NEAR(one[1] - one[0], -3.32, 1e-5);
        EXPECT_NEAR(wide[1] - wide[0], -4.98, 1e-5);
        EXPECT_EQ(texts[0]->GetContents(), L"first");
        EXPECT_EQ(texts[1]->GetContents(), L"second");
    }
}

TEST_F(DxfReaderFilesTest, WithoutFlagsMeshesAndReferencesStay)
{
    for (const Fixture& f : kFiles) {
        SCOPED_TRACE(f.name);
        CDxfDraw d;
        ASSERT_EQ(ReadDXF(DataFile(f.name), &d, 0), 1);
        EXPECT_EQ(Count<DxfPolyline>(d), 2u);
        EXPECT_EQ(Count<CDxfSolid>(d), 0u);
        ASSERT_EQ(Count<BlockRef>(d), 1u);
        Block* outer = d.GetBlock(L"OUTER");
        ASSERT_NE(outer, nullptr);
        EXPECT_NE(d.GetBlock(L"INNER"), nullptr);
        for (size_t i = 0; i < d.GetNumEntities(); ++i)
            if (auto* ref = dynamic_cast<BlockRef*>(d.GetEntity(i))) {
                EXPECT_EQ(ref->GetBlock(), outer);
            }
    }
}
