#include "tests/program/project/ProjectFileSupport.h"

#include "platform/fw/CodePage.h"
#include "program/project/ProjectPreview.h"
#include "program/model/vehicle/CarDynamics.h"
#include "rastex/Dib.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace {

// The program's saves carry a preview of the main frame: the damaged files
// here carry one too, a blank picture of a common screen's size.
class BlankFrame : public MainFrameCapture {
public:
    fw::HGLOBAL CaptureMainFrame() override
    {
        const std::vector<uint8_t> rgb(size_t(1280) * 1024 * 3, 255);
        return CreateDib24(1280, 1024, rgb.data());
    }
};

class ProjectFileDamage : public ProjectFileTest {
protected:
    ProjectFileDamage() { SetMainFrameCapture(&m_frame); }
    ~ProjectFileDamage() override { SetMainFrameCapture(nullptr); }

    BlankFrame m_frame;

    // A project of two vehicles whose scene drawing has a state word and a
    // main block name of its own, and whose unused block slots hold values
    // that the tagged blocks store.
    std::string SavedProject()
    {
        BuildProject(2, 25, 8);
        g_DxfDraw.m_nState = 2;
        g_DxfDraw.GetMainBlock()->SetName(L"SCENE");
        for (int i = 2; i < 4; ++i) {
            std::fill(std::begin(g_Cars[i].m_OldSeqLines), std::end(g_Cars[i].m_OldSeqLines), 40 + i);
            g_Cars[i].m_nOldSeqLines = 3;
            g_Cars[i].m_Sim.wetK = 0.25 * i;
            g_Cars[i].m_dTimeOffset = 1.5 * i;
        }
        EXPECT_EQ(SaveProject(Path("full.pro"), kProOpSave, 0), 0);
        return Bytes("full.pro");
    }

    // The state the dispatcher's reset leaves: the drawing cleared with state
    // word 1 and its usual main block, every slot emptied.
    void Reset()
    {
        ResetProject();
        g_DxfDraw.m_nState = 1;
        g_DxfDraw.GetMainBlock()->SetName(L"ENTITIES");
        for (CCar& car : g_Cars) {
            std::fill(std::begin(car.m_OldSeqLines), std::end(car.m_OldSeqLines), 0);
            car.m_Sim.wetK = car.m_Sim.wetN = 0.0;
        }
    }

    // The project with the four slots of the tagged blocks written as
    // vehicles, so that the slots beyond the vehicle count are compared too.
    std::string ResetState()
    {
        const int16_t cars = g_nCars;
        g_nCars = 4;
        std::string bytes = Fingerprint();
        g_nCars = cars;
        return bytes;
    }

    // Opens the bytes from the reset project: 0 for a whole open, else 2
    // with the project's message last and the reset project left as it was.
    void ExpectWholeOrNothing(const std::string& bytes, const std::string& reset, bool mustFail)
    {
        m_messages.service.shown.clear();
        Write("damaged.pro", bytes);
        const int result = OpenProject(Path("damaged.pro"));
        if (result == 0 && !mustFail) {
            EXPECT_LE(g_nCars, kMaxCars);
            Reset();
            return;
        }
        EXPECT_EQ(result, 2);
        const std::vector<std::wstring> shown = Shown();
        // The drawing library may report a damaged drawing before the project's own message.
        ASSERT_GE(shown.size(), 1u);
        static const std::set<std::wstring> allowed = {Text(kStrProReadFailed), Text(kStrProVersionUnsupported),
                                                       L"Incompatible project file format",
                                                       L"Invalid Project file V50r or V50s"};
        EXPECT_TRUE(allowed.count(shown.back())) << fw::ToUtf8(shown.back());
        if (mustFail) {
            EXPECT_TRUE(shown.back() == Text(kStrProReadFailed) || shown.back() == Text(kStrProVersionUnsupported));
        }
        EXPECT_EQ(g_DxfDraw.m_nState, 1);
        EXPECT_EQ(g_DxfDraw.GetMainBlock()->GetName(), L"ENTITIES");
        const std::string after = ResetState();
        if (after != reset) {
            size_t k = 0;
            while (k < after.size() && k < reset.size() && after[k] == reset[k]) ++k;
            ADD_FAILURE() << "state differs from the reset one at byte " << k << " of " << reset.size();
        }
        Reset();
    }
};

TEST_F(ProjectFileDamage, CutAnywhereOpensNothing)
{
    const std::string bytes = SavedProject();
    Reset();
    const std::string reset = ResetState();

    // Every byte of the header, the boundaries around the marker and the
    // second list, and a sample of everything else.
    std::set<size_t> cuts;
    for (size_t k = 0; k <= 64; ++k) cuts.insert(k);
    const size_t marker = bytes.find(std::string("\0\x40\xD3\x02", 4), 48);
    ASSERT_NE(marker, std::string::npos);
    const size_t second = bytes.find(std::string("\x70\x23\x01", 3), marker);
    ASSERT_NE(second, std::string::npos);
    for (const size_t at : {marker, second})
        for (size_t k = at - 4; k <= at + 4; ++k) cuts.insert(k);
    const size_t stride = std::max<size_t>(1, bytes.size() / 150);
    for (size_t k = 0; k < bytes.size(); k += stride) cuts.insert(k);
    for (size_t k = 1; k <= 16; ++k) cuts.insert(bytes.size() - k);
    // Inside every settings chunk: its header and its body. A file cut
    // between two chunks reads as one without the chunks behind the cut.
    std::set<size_t> between;
    uint32_t first = 0;
    std::memcpy(&first, bytes.data() + 12, 4);
    for (size_t at = first; at + 12 <= bytes.size();) {
        between.insert(at);
        int32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 8, 4);
        ASSERT_GE(size, 12);
        for (size_t k = 1; k <= 12; ++k) cuts.insert(at + k);
        cuts.insert(at + static_cast<size_t>(size) / 2);
        cuts.insert(at + static_cast<size_t>(size) - 1);
        at += static_cast<size_t>(size);
    }

    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        ExpectWholeOrNothing(bytes.substr(0, cut), reset, !between.count(cut));
        if (HasFatalFailure()) return;
    }
}

TEST_F(ProjectFileDamage, OverwrittenBytesOpenWholeOrNotAtAll)
{
    const std::string bytes = SavedProject();
    Reset();
    const std::string reset = ResetState();

    std::mt19937 random(20261214);
    const uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u, 41u, 33u};
    for (int round = 0; round < 150; ++round) {
        std::string damaged = bytes;
        const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 4)(random);
        uint32_t v = random();
        if (round % 2) v = values[std::uniform_int_distribution<size_t>(0, std::size(values) - 1)(random)];
        for (int k = 0; k < 4; ++k) damaged[at + k] = static_cast<char>(v >> (8 * k));
        SCOPED_TRACE(at);
        ExpectWholeOrNothing(damaged, reset, false);
        if (HasFatalFailure()) return;
    }
}

} // namespace
