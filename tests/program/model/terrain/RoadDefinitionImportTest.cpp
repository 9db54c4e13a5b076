/*
 * Exports a road's definition as text, cuts or edits that text, writes it to a temporary folder
 * and imports it into a fresh road. The fixture supplies the application profile, the list that
 * live roads join, and a recorder for messages, so a test sees the values, leftover roads and
 * messages an import causes. Intact files must round-trip exactly, damaged ones must leave the
 * definition untouched and show one message, and a missing one shows none. The last test calls the
 * stream reader directly.
 */
#include "program/model/terrain/RoadDefinitionImport.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RoadImport : public ::testing::Test {
protected:
    // Roads read their defaults from the application profile, so it must be set before a test
    // creates its first road. The destructor clears the pointer while m_profile still exists.
    RoadImport() { fw::SetAppProfile(&m_profile); }
    ~RoadImport() override { fw::SetAppProfile(nullptr); }

    util::ref_ptr<CRoadParams> DefaultRoad()
    {
        util::ref_ptr<CRoadParams> road(new CRoadParams);
        road->InitDefaultProfiles();
        return road;
    }
    // The exported text serves as a fingerprint: equal strings mean two roads agree in what the
    // format writes, but say nothing of other fields such as the road id.
    static std::string Definition(const CRoadParams& road)
    {
        test_support::CFile f(std::tmpfile());
        road.WriteDefinitionFile(f.get());
        return test_support::StreamContents(f.get());
    }
    // A road 150 m long and 6 m wide with a hill, as another project exported it.
    std::string OtherRoadFile()
    {
        util::ref_ptr<CRoadParams> other = DefaultRoad();
        other->SetTotalLength(150.0f);
        other->SetWidth(6.0f);
        util::PodVector<Tensa::Vector3f> hill;
        // Sixteen points at 0, 10, ..., 150. Only x = 70, index 7, is raised, so a shifted or lost
        // point shows up after the import.
        for (int x = 0; x <= 150; x += 10) hill.PushBack(Tensa::Vector3f(float(x), x == 70 ? 2.5f : 0.0f, 0.0f));
        other->GetElevationCurve()->SetPoints(hill, SlopeCurve::ConvertNone);
        return Definition(*other);
    }
    // Changes the first match only. A pattern that is not found fails the test, as the case would
    // otherwise run on an undamaged file.
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }

    fw::Profile m_profile;
    RoadList m_roads;
    KZVLib::CKZVWinApp m_app{L"Colvex"};
    fw::ScopedRecordingMessages m_messages;
    test_support::TempFolder m_folder;
};

} // namespace

TEST_F(RoadImport, AWholeFileGivesTheRoadItsDefinitionAndKeepsTheRest)
{
    const std::string text = OtherRoadFile();
    // Written on Windows: line ends of two bytes.
    std::string windows;
    for (char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& bytes : {text, windows}) {
        util::ref_ptr<CRoadParams> road = DefaultRoad();
        road->m_nRoadId = 32003;
        road->m_nLaneCount = 3;
        m_folder.Write("road.txt", bytes);
        ASSERT_TRUE(ImportDefinitionPath(*road, m_folder.Wide("road.txt")));
        EXPECT_EQ(road->m_fTotalLength, 150.0f);
        EXPECT_EQ(road->m_fWidth, 6.0f);
        // The width of 6 m reaches the width curve as a half width, 6 / 2 = 3.
        EXPECT_EQ(road->GetWidthCurve(1)->GetPoint(0).y, 3.0f);
        ASSERT_EQ(road->GetElevationCurve()->GetNumPoints(), 16);
        EXPECT_EQ(road->GetElevationCurve()->GetPoint(7).y, 2.5f);
        // What the file does not hold stays the road's.
        EXPECT_EQ(road->m_nRoadId, 32003);
        EXPECT_EQ(road->m_nLaneCount, 3);
        // The second pass also compares with the text of one-byte line ends, so no carriage return
        // may survive in the road.
        EXPECT_EQ(Definition(*road), text);
    }
    EXPECT_TRUE(m_messages.service.shown.empty());
    // The copy read into has left the road list.
    EXPECT_EQ(m_roads.GetCount(), 0u);
}

TEST_F(RoadImport, ADamagedFileIsReportedByNameAndChangesNothing)
{
    const std::string good = OtherRoadFile();
    const size_t elevation = good.find("Dist [m]\tElev [m]");
    const size_t widthFlag = good.find("WidthLEquR");
    // Without this stop, npos + 40 would wrap round to 39 and the first case would cut the file
    // near its start instead of inside the curve.
    ASSERT_NE(elevation, std::string::npos);
    // The 16 before the column titles is the elevation curve's point count. The binary case gives
    // its length, 9 characters plus 3 bytes = 12, because a string built from the bare literal
    // would end at the zero byte.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut inside a curve", good.substr(0, elevation + 40)},
        {"cut between two blocks", good.substr(0, widthFlag)},
        {"nan width", Replace(good, "Width       6.000000 m", "Width       nan m")},
        {"inf length", Replace(good, "TotalLength 150.000000 m", "TotalLength inf m")},
        {"inf height in a curve", Replace(good, "70.000000 \t2.500000", "70.000000 \tinf")},
        {"width -3", Replace(good, "Width       6.000000 m", "Width       -3.000000 m")},
        {"point count 10^9", Replace(good, "16\nDist [m]\tElev [m]", "1000000000\nDist [m]\tElev [m]")},
        {"wrong magic line", Replace(good, "3D_ROADOBJ_DEFINITION", "3D_ROADOBJ_DEFINITON")},
        {"binary bytes", Replace(good, "Straight 0", std::string("Straight \x01\x00\xfe", 12))},
        {"more after the end", good + "TotalLength 5 m\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        util::ref_ptr<CRoadParams> road = DefaultRoad();
        const std::string before = Definition(*road);
        m_folder.Write("damaged.txt", c.bytes);
        // The recorder lives for the whole test, so it is emptied here to let the count of 1 below
        // apply to this case alone.
        m_messages.service.shown.clear();
        EXPECT_FALSE(ImportDefinitionPath(*road, m_folder.Wide("damaged.txt")));
        EXPECT_EQ(Definition(*road), before);
        EXPECT_EQ(road->m_fTotalLength, 100.0f);
        ASSERT_EQ(m_messages.service.shown.size(), 1u);
        EXPECT_NE(m_messages.service.shown[0].text.find(m_folder.Wide("damaged.txt")), std::wstring::npos);
        // The one road counted is the test's own; a second would be a copy that outlived the
        // failed import.
        EXPECT_EQ(m_roads.GetCount(), 1u);
    }
}

TEST_F(RoadImport, AFileThatCannotBeOpenedIsPassedOverInSilence)
{
    util::ref_ptr<CRoadParams> road = DefaultRoad();
    const std::string before = Definition(*road);
    EXPECT_FALSE(ImportDefinitionPath(*road, m_folder.Wide("missing.txt")));
    EXPECT_EQ(Definition(*road), before);
    EXPECT_TRUE(m_messages.service.shown.empty());
}

TEST_F(RoadImport, TheReaderTellsAWholeFileFromAShortOne)
{
    util::ref_ptr<CRoadParams> road = DefaultRoad();
    const std::string text = Definition(*road);
    // The whole text is the only length that may give true. The other two end at a third of the
    // text and just before the RotLEquR entry, where the part already read is well formed.
    for (size_t cut : {text.size(), text.size() / 3, text.find("RotLEquR")}) {
        SCOPED_TRACE(cut);
        test_support::CFile f = test_support::StreamOf(text.substr(0, cut));
        util::ref_ptr<CRoadParams> back = DefaultRoad();
        EXPECT_EQ(back->ReadDefinitionFile(f.get()), cut == text.size());
    }
}
