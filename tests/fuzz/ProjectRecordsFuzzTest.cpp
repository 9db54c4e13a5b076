// The drawing blocks, the legacy vehicle record and the oldest time-step
// records of the project file.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/UseAccepted.h"

#include "platform/fw/MessageService.h"
#include "platform/gdi/TextTestSupport.h"
#include "program/project/LegacyVehicleRecord.h"
#include "program/model/vehicle/OldCarTaggedRecord.h"
#include "program/project/ProjectDrawing.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using V3 = Tensa::Vector3f;

// The local references end on return, so the entities live on only through those the drawing
// holds.
void FillDrawing(Zeichna::CDxfDraw& draw)
{
    // The line is told how many points there are, the trace is not: it gets the same array by
    // pointer alone, so the array must stay long enough for what its constructor reads.
    const V3 points[4] = {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 2, 0)};
    const util::ref_ptr<Zeichna::CDxfLine> line(new Zeichna::CDxfLine(points, 4, false));
    const util::ref_ptr<Zeichna::CDxfTrace> trace(new Zeichna::CDxfTrace(points, V3(0, 0, 1), 0.0f));
    const util::ref_ptr<Zeichna::CDxfText> text(new Zeichna::CDxfText(V3(2, 2, 0), L"A1", 0.5f, 0.0f, 0));
    draw.AddEntityImpl(line.get(), false);
    draw.AddEntityImpl(trace.get(), false);
    draw.AddEntityImpl(text.get(), false);
}

} // namespace

TEST(Fuzz, DrawingBlocks)
{
    test_support::TempFolder dir;
    // Of these five versions only 0x13131442 lies past the 0x13131421 limit tested below, so only
    // there must a drawing with a closed line survive the round trip; the other four let it off.
    // The trace and the run's name show the version in decimal, 0x131313a7 as 320017319.
    for (int32_t version : {0x131313a7, 0x131313b3, 0x13131400, 0x13131410, 0x13131442}) {
        SCOPED_TRACE(version);
        std::vector<std::string> valid;
        {
            Zeichna::CDxfDraw draw;
            FillDrawing(draw);
            Zeichna::CBinOutputFile out;
            out.Open(dir.Wide("valid.bin"));
            uint64_t end = 0;
            WriteDrawingToProFile(out, draw, end, version);
            out.Close();
            valid.push_back(test_support::ReadFile(dir.Path("valid.bin")));
        }
        // An empty string passes the case, other text names the fault. The reader's result is 0
        // for a block taken in and 2 for one refused, and another number is a fault in itself.
        const auto check = [&](const std::string& bytes) -> std::string {
            test_support::WriteFile(dir.Path("case.bin"), bytes);
            // Recording starts anew with each case, so the count of messages below belongs to this
            // block alone.
            fw::ScopedRecordingMessages messages;
            Zeichna::CBinInputFile in;
            if (!in.Open(dir.Wide("case.bin"))) return "cannot open the case";
            Zeichna::CDxfDraw draw;
            const int result = ReadDrawingFromProFile(in, draw, version, false);
            if (result != 0 && result != 2) return "result " + std::to_string(result);
            if (result == 2 && draw.GetNumEntities() != 0) return "a failed block left entities";
            if (result == 2 && messages.service.shown.size() != 1) return "not one message";
            if (result != 0) return {};
            if (std::string fault = fuzz::DrawAndPick(draw); !fault.empty()) return fault;
            // Where the block keeps a list of line segments (before 0x13131421),
            // its header counts a closed line's segments one short of what the
            // line writes, so such a block is not read back.
            if (version < 0x13131421)
                for (size_t i = 0; i < draw.GetNumEntities(); ++i)
                    if (const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(draw.GetEntity(i)))
                        if (line->IsClosed()) return {};
            const auto save = [&](const Zeichna::CDxfDraw& d) {
                Zeichna::CBinOutputFile out;
                out.Open(dir.Wide("again.bin"));
                uint64_t end = 0;
                WriteDrawingToProFile(out, d, end, version);
                out.Close();
                return test_support::ReadFile(dir.Path("again.bin"));
            };
            // The first save is kept as a string because the second one overwrites again.bin. The
            // saves are compared with each other and not with the case, whose bytes may spell the
            // same drawing in another way.
            const std::string saved = save(draw);
            Zeichna::CBinInputFile back;
            if (!back.Open(dir.Wide("again.bin"))) return "cannot open the saved block";
            Zeichna::CDxfDraw again;
            if (ReadDrawingFromProFile(back, again, version, false) != 0) return "its own save refused";
            if (save(again) != saved) return "read back, the block saves differently";
            return {};
        };
        fuzz::Run("drawing block " + std::to_string(version), valid, check, fuzz::SettingsFor(300));
    }
}

TEST(Fuzz, LegacyVehicleRecord)
{
    test_support::TempFolder dir;
    for (int32_t version : {0x131313a7, 0x13131442}) {
        SCOPED_TRACE(version);
        // The reader is given the number of wheel slots, while the writer gets the version alone.
        // Both must rest on the same version, or the two would disagree on the layout.
        const int n = LegacyWheelSlots(version);
        std::vector<std::string> valid;
        {
            auto car = std::make_unique<CCar>();
            car->m_nWheels = 4;
            car->m_AxleData.axles = 2;
            car->m_strText[2] = L"Kombi";
            Zeichna::CBinOutputFile out;
            out.Open(dir.Wide("valid.bin"));
            WriteLegacyVehicleRecord(out, *car, 0, version);
            out.Close();
            valid.push_back(test_support::ReadFile(dir.Path("valid.bin")));
        }
        const auto check = [&](const std::string& bytes) -> std::string {
            test_support::WriteFile(dir.Path("case.bin"), bytes);
            fw::ScopedRecordingMessages messages;
            Zeichna::CBinInputFile in;
            if (!in.Open(dir.Wide("case.bin"))) return "cannot open the case";
            auto car = std::make_unique<CCar>();
            // A mass of -1 marks the vehicle as untouched. After a refusal it must still stand, so
            // a reader may set the mass only once the record can no longer be refused.
            car->m_dMass = -1;
            const int result = ReadLegacyVehicleRecord(in, *car, 0, version, n);
            if (result != 0 && result != 2) return "result " + std::to_string(result);
            if (result == 2 && car->m_dMass != -1) return "a refused record changed the vehicle";
            // This holds for refused records too, as the test comes after both results. The limits
            // themselves are allowed: kMaxWheels wheels and 0 to kMaxAxles axles pass.
            if (car->m_nWheels > kMaxWheels || car->m_AxleData.axles < 0 || car->m_AxleData.axles > kMaxAxles)
                return "wheel or axle count outside the table";
            return {};
        };
        fuzz::Run("legacy vehicle record " + std::to_string(version), valid, check, fuzz::SettingsFor(300));
    }
}

TEST(Fuzz, OldTimeStepRecords)
{
    using namespace test_support;
    test_support::TempFolder dir;
    // The bytes 1 to 10 each open an item, in rising order, and what follows differs by item: a
    // 16-bit number after 1, 3 and 7, twelve floats after 4, twenty-four after 5, eighteen after
    // 8.
    std::string items = Bytes({1}) + Le16(1) + Bytes({2, 0, 1, 4}) + Bytes({3}) + Le16(2) + Bytes({4});
    for (int k = 0; k < 12; ++k) items += LeFloat(static_cast<float>(k));
    items += Bytes({5});
    for (int k = 0; k < 24; ++k) items += LeFloat(0.5f);
    items += Bytes({6}) + LeFloat(1) + LeFloat(2) + LeFloat(3) + Bytes({7}) + Le16(3) + Bytes({8});
    for (int k = 0; k < 18; ++k) items += LeFloat(100.0f);
    items += Bytes({9}) + LeFloat(4) + LeFloat(5) + LeFloat(6) + Bytes({10});
    for (int k = 0; k < 6; ++k) items += LeFloat(7.0f);
    // The header takes 12 bytes, eight zeros, the 16-bit length and two more zeros, and the length
    // counts the header too. Here the items come to 283 bytes, so the length is 295.
    const std::string valid =
        std::string(8, '\0') + Le16(static_cast<uint16_t>(12 + items.size())) + std::string(2, '\0') + items;
    const auto check = [&](const std::string& bytes) -> std::string {
        WriteFile(dir.Path("case.bin"), bytes);
        fw::ScopedRecordingMessages messages;
        Zeichna::CBinInputFile in;
        if (!in.Open(dir.Wide("case.bin"))) return "cannot open the case";
        CDataSet image;
        const int result = ReadOldCarTaggedRecord(&in, 0, image);
        if (result != 0 && result != 2) return "result " + std::to_string(result);
        if (image.wheels > kDataSetWheels) return "more wheels than the data set holds";
        // A new CDataSet has to start with storedIndex 0 for this to work; another value after a
        // refusal means the reader had already written to the data set.
        if (result == 2 && image.storedIndex != 0) return "a refused record changed the data set";
        return {};
    };
    fuzz::Run("old time-step record", {valid}, check, fuzz::SettingsFor(500));
}
