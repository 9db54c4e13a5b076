/*
 * Feeds hand-built byte strings to ReadOldCarTaggedRecord and checks the CDataSet it fills.
 * FileWithRecord puts a head and its length in front of a chain of items, each a tag byte followed
 * by that item's data; Read writes the bytes to a temporary file and runs the reader on it. A
 * result of 0 means the record was taken. A result of 2 goes with one shown message and an
 * unchanged data set.
 */
#include "program/model/vehicle/OldCarTaggedRecord.h"

#include "tests/program/app/AppTestSupport.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinInputFile.h"

#include <string>

namespace {

using test_support::Bytes;
using test_support::Le16;
using test_support::LeFloat;

// A record at position 4 of a file: head with the length, then the items.
std::string FileWithRecord(const std::string& items, int extraLength = 0)
{
    // The length counts the 12 head bytes too: tag 6 with three floats is 13 bytes, giving 25.
    // extraLength makes the stored length disagree with the bytes present.
    const auto length = static_cast<uint16_t>(12 + items.size() + extraLength);
    return std::string(4, '\x77') + std::string(8, '\x11') + Le16(length) + std::string(2, '\x22') + items;
}

std::string Floats(std::initializer_list<float> values)
{
    std::string s;
    for (float v : values) s += LeFloat(v);
    return s;
}

class OldCarTaggedRecord : public AppTest {
protected:
    // The default position 4 skips the filler bytes that FileWithRecord puts in front of the
    // record.
    int Read(const std::string& bytes, CDataSet& image, int32_t position = 4)
    {
        folder.Write("old.pro", bytes);
        Zeichna::CBinInputFile in;
        EXPECT_TRUE(in.Open(folder.Wide("old.pro")));
        return ReadOldCarTaggedRecord(&in, position, image);
    }
    test_support::TempFolder folder;
};

TEST_F(OldCarTaggedRecord, HeadOnlyRecordSetsOnlyThePosition)
{
    CDataSet image;
    // A preset value shows that a field without an item keeps what it held, rather than being
    // zeroed.
    image.time = 7.0;
    EXPECT_EQ(Read(FileWithRecord(""), image), 0);
    EXPECT_EQ(image.storedIndex, 4);
    EXPECT_EQ(image.time, 7.0);
    EXPECT_EQ(image.wheels, 0);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(OldCarTaggedRecord, TakesOnlyTheItemsPresent)
{
    // Item 2 carries three bytes, of which the second is the car flag and the third the wheel
    // count. Items 1, 3 to 5, 7 and 8 are left out, so their fields must keep their defaults.
    const std::string items =
        Bytes({2, 0, 3, 4}) + Bytes({6}) + Floats({2.5f, 30.0f, 9.0f}) + Bytes({9}) + Floats({-1.0f, 2.0f, 0.5f});
    CDataSet image;
    ASSERT_EQ(Read(FileWithRecord(items), image), 0);
    EXPECT_EQ(image.carFlag, 3);
    EXPECT_EQ(image.wheels, 4);
    EXPECT_EQ(image.time, 2.5);
    EXPECT_EQ(image.way, 30.0);
    EXPECT_EQ(image.dissEnergy, 9.0);
    EXPECT_EQ(image.acc, Tensa::Vector3d(-1, 2, 0.5));
    EXPECT_EQ(image.pos, Tensa::Vector3d());
    EXPECT_EQ(image.phaseBoundary, 0);
    EXPECT_EQ(image.mu[0], 0.0);
    EXPECT_EQ(image.wheelState[0].fz, 0.0);
    EXPECT_EQ(image.aacc, Tensa::Vector3d());
}

TEST_F(OldCarTaggedRecord, MapsEveryItemOntoTheDataSet)
{
    // The wheel count 4 from item 2 has to be known before items 5 and 8, whose arrays store six
    // wheels whatever the count.
    std::string items = Bytes({1}) + Le16(1) + Bytes({2, 0, 5, 4}) + Bytes({3}) + Le16(0x402) + Bytes({4});
    // Position, velocity, angles, angular velocity as the file orders them.
    for (int k = 1; k <= 12; ++k) items += LeFloat(static_cast<float>(k));
    items += Bytes({5});
    // Arrays A, B, C, D: wheel i of array a holds 10a + i.
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 6; ++i) items += LeFloat(static_cast<float>(10 * a + i));
    // 0xFFFE is read as a signed 16-bit number and gives -2.
    items += Bytes({6}) + Floats({1, 2, 3}) + Bytes({7}) + Le16(0xFFFE) + Bytes({8});
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 6; ++i) items += LeFloat(static_cast<float>(100 + 10 * a + i));
    // The first three floats of item 10 are the angular acceleration; the other three go into both
    // hitch forces.
    items += Bytes({9}) + Floats({4, 5, 6}) + Bytes({10}) + Floats({7, 8, 9, 10, 11, 12});

    CDataSet image;
    // Filled with 99 so that the zeros expected from wheel 4 on can only come from the reader
    // clearing them.
    for (double& v : image.mu) v = 99.0;
    ASSERT_EQ(Read(FileWithRecord(items), image), 0);
    EXPECT_EQ(image.phaseBoundary, 1);
    EXPECT_EQ(image.carFlag, 5);
    EXPECT_EQ(image.forceMode, 0x402);
    EXPECT_EQ(image.stateValue, -2);
    EXPECT_EQ(image.pos, Tensa::Vector3d(1, 2, 3));
    EXPECT_EQ(image.vel, Tensa::Vector3d(4, 5, 6));
    EXPECT_EQ(image.phi, Tensa::Vector3d(7, 8, 9));
    EXPECT_EQ(image.avel, Tensa::Vector3d(10, 11, 12));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.mu[i], i);         // A
        EXPECT_EQ(image.steer[i], 10 + i); // B
        EXPECT_EQ(image.level[i], 20 + i); // C
        EXPECT_EQ(image.wheelState[i].travel, 30 + i);
        // The three arrays of item 8 are stored in the order fy, fx, fz.
        EXPECT_EQ(image.wheelState[i].fy, 100 + i);
        EXPECT_EQ(image.wheelState[i].fx, 110 + i);
        EXPECT_EQ(image.wheelState[i].fz, 120 + i);
    }
    // Wheels from the wheel count on are cleared by item 5, not set by item 8.
    EXPECT_EQ(image.mu[4], 0.0);
    EXPECT_EQ(image.mu[39], 0.0);
    EXPECT_EQ(image.wheelState[4].fy, 0.0);
    EXPECT_EQ(image.time, 1.0);
    EXPECT_EQ(image.acc, Tensa::Vector3d(4, 5, 6));
    EXPECT_EQ(image.aacc, Tensa::Vector3d(7, 8, 9));
    EXPECT_EQ(image.hitchForceTrailer, Tensa::Vector3d(10, 11, 12));
    EXPECT_EQ(image.hitchForceTowing, Tensa::Vector3d(10, 11, 12));
}

TEST_F(OldCarTaggedRecord, WheelCountAboveFortyStaysWithinTheFortyWheels)
{
    // The count byte 200 is limited to 40, the size of the wheel arrays. Without that limit the
    // clearing and copying loops would run beyond them.
    std::string items = Bytes({2, 0, 0, 200}) + Bytes({5});
    for (int k = 0; k < 24; ++k) items += LeFloat(1.0f);
    items += Bytes({8});
    for (int k = 0; k < 18; ++k) items += LeFloat(2.0f);
    CDataSet image;
    ASSERT_EQ(Read(FileWithRecord(items), image), 0);
    EXPECT_EQ(image.wheels, 40);
    EXPECT_EQ(image.mu[5], 1.0);
    EXPECT_EQ(image.wheelState[5].fz, 2.0);
    // Six wheels per array are stored: wheels 6 and on have no values.
    EXPECT_EQ(image.mu[6], 0.0);
    EXPECT_EQ(image.wheelState[39].fy, 0.0);
}

TEST_F(OldCarTaggedRecord, DamagedRecordsChangeNothing)
{
    struct Case {
        const char* what;
        std::string file;
        int32_t position;
        uint32_t message;
    };
    // Message 1127 goes with a position outside the file, 1117 with a record that does not fit.
    // For item 6 the true length is 25: adding 40 makes it 65, more than the file holds, and
    // taking 4 away makes it 21, which cuts the third float. Item 4 needs twelve floats but has
    // two.
    const Case cases[] = {
        {"head cut short", std::string(4, '\0') + std::string(6, '\x11'), 4, 1117},
        {"length below the head", std::string(4, '\0') + std::string(8, '\0') + Le16(5) + Le16(0), 4, 1117},
        {"length past the end", FileWithRecord(Bytes({6}) + Floats({1, 2, 3}), 40), 4, 1117},
        {"item past the record", FileWithRecord(Bytes({4}) + Floats({1, 2})), 4, 1117},
        {"item cut by the length", FileWithRecord(Bytes({6}) + Floats({1, 2, 3}), -4), 4, 1117},
        {"position behind the end", FileWithRecord(""), 400, 1127},
        {"negative position", FileWithRecord(""), -8, 1127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.service.shown.clear();
        CDataSet image;
        // Item 6 would set the time to 1 in some of these cases. Finding 7 afterwards shows that
        // items read before the damage was noticed are not kept.
        image.time = 7.0;
        EXPECT_EQ(Read(c.file, image, c.position), 2);
        EXPECT_EQ(image.storedIndex, 0);
        EXPECT_EQ(image.time, 7.0);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, Str(c.message));
    }
}

} // namespace
