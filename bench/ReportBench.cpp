// The value report's sections over 32 vehicles and 100 stored collisions into
// a recording sink, beside a plain loop that formats as many pair lines with
// snprintf; and its variables on that project, beside a plain map lookup.
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/RichTextRtf.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kCars = 32;
constexpr int kCollisions = 100;

// A language file in which text n reads "Text n", as the real one gives every label.
KZVLib::CKZVWinApp& App()
{
    static KZVLib::CKZVWinApp app;
    static bool loaded = false;
    if (!loaded) {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "colvex-report-bench";
        std::filesystem::create_directories(dir);
        std::ofstream lng(dir / "bench.lng");
        for (int id = 2000; id <= 2120; ++id) lng << id << "\tText " << id << "\n";
        for (int id : {108, 129, 290, 291, 6302, 40220}) lng << id << "\tText " << id << "\n";
        for (int id = 2911; id <= 2915; ++id) lng << id << "\tText " << id << " %.2f\n";
        for (int id = 41000; id <= 41014; ++id) lng << id << "\tText " << id << "\n";
        lng << "3231\tText 3231\n";
        for (int id : {5136, 5137, 5138, 5145, 5146, 1143, 1147, 2645, 40054, 40216})
            lng << id << "\tText " << id << "\n";
        for (int id : {6206, 1141, 1142, 6213, 6214, 6215, 6216, 6217, 6218, 1144, 1155,
                       6219, 6207, 6208, 600,  601,  602,  603,  604,  605,  606,  607})
            lng << id << "\tText " << id << " %.2f\n";
        lng << "40076\tText 40076:\n40077\tText 40077:\n";
        lng << "menu\t187\n\tpopup\t&Add\n\t\titem\t125\t&Reaction\n\t\titem\t110\t&Braking\n"
               "\t\titem\t251\t&Wet friction\n\tend\nend\n";
        lng.close();
        app.GetResourceHandler().SetLangDir(dir.wstring());
        loaded = app.GetResourceHandler().SetLangFile(L"bench.dll") == 1;
    }
    return app;
}

void MakeCars()
{
    App();
    if (g_nCars == kCars) return;
    for (int i = 0; i < kCars; ++i) {
        CCar& car = g_Cars[i];
        car.SetDefaultValues();
        car.m_strName = L"Vehicle " + std::to_wstring(i);
        car.m_AxleData.axles = 2 + i % 3;
        car.m_Rurov3.count = 8;
        for (double t : {0.0, 2.5}) {
            CDataSet* set = car.CreateDataSet();
            set->time = t;
            set->way = 10 * t;
            set->vel = {10 - t, 1, 0};
            car.AddDataSetAtEnd(set);
        }
    }
    g_nCars = kCars;
    // Each pair in turn, at the vehicles' first data sets.
    for (int n = 0; n < kCollisions; ++n) {
        CRurovData r;
        r.car1 = n % kCars;
        r.car2 = (n + 1) % kCars;
        r.contactPlaneDir[0] = 0.8, r.contactPlaneDir[1] = 0.6;
        r.impactPoint[0] = n, r.impactPoint[1] = 1, r.impactPoint[2] = 0.5;
        r.impulse[0] = 5000, r.impulse[1] = 1000 + n, r.impulse[2] = 100;
        r.preVel1[0] = 15, r.postVel1[0] = 8;
        r.deltaV1 = 7, r.deltaV2 = 5;
        r.ees1 = 6, r.ees2 = 5;
        r.deformation1 = 0.4, r.deformation2 = 0.3;
        r.deformationEnergy = 40000;
        r.dataSet1 = g_Cars[r.car1].GetFirstPos();
        r.dataSet2 = g_Cars[r.car2].GetFirstPos();
        r.dataSetSerial1 = r.dataSet1->serial.Get();
        r.dataSetSerial2 = r.dataSet2->serial.Get();
        g_RurovList.SetRurov(n, &r, 0);
    }
    g_LastRurovNo = kCollisions - 1;
    g_ImpactImpulse[0] = 5000, g_ImpactImpulse[1] = 1000;
}

void WriteSections()
{
    g_ValuesWnd.WriteHeader();
    for (int a = 0; a < kCars; a += 2) {
        const int b = a + 1 < kCars ? a + 1 : -1;
        g_ValuesWnd.WriteVehicleData(a, b);
        const CDataSet* sb = b >= 0 ? g_Cars[b].GetFirstPos() : nullptr;
        g_ValuesWnd.WriteStateValues(a, b, g_Cars[a].GetFirstPos(), sb, 56);
        g_ValuesWnd.WriteStateValues(a, b, g_Cars[a].GetLastPos(), b >= 0 ? g_Cars[b].GetLastPos() : nullptr, 57);
    }
    g_ValuesWnd.WritePathSummary();
    for (int i = 0; i < kCars; ++i) g_ValuesWnd.WriteRurov3Data(i);
}

// Every stored collision with the states at and after it, the current
// impact and the total EES.
void WriteCollisionSections()
{
    for (int n = 0; n < kCollisions; ++n) {
        CRurovData r;
        if (!g_RurovList.GetRurov(n, &r)) continue;
        g_ValuesWnd.WriteCollision(n);
        g_ValuesWnd.WriteStateValues(r.car1, r.car2, r.dataSet1, r.dataSet2, 60);
        g_ValuesWnd.WriteStateValues(r.car1, r.car2, r.dataSet1->next, r.dataSet2->next, 61);
    }
    g_ValuesWnd.WriteCurrentImpact(0, 1);
    g_ValuesWnd.WriteTotalEES();
}

// The text of the sections one writer gives.
std::wstring WrittenText(void (*write)())
{
    RecordingReportSink sink;
    g_ValuesWnd.SetSink(&sink);
    write();
    g_ValuesWnd.SetSink(nullptr);
    return sink.Text();
}

size_t LineCount(const std::wstring& text)
{
    size_t lines = 0;
    for (size_t p = 0; (p = text.find(L"\r\n", p)) != std::wstring::npos; p += 2) ++lines;
    return lines;
}

// As many lines as the text has, each a label and two numbers.
std::wstring PlainLines(size_t lines)
{
    std::wstring out;
    char buffer[64];
    for (size_t i = 0; i < lines; ++i) {
        const int n = std::snprintf(buffer, sizeof buffer, "Label %zu \t%.2f \t%.2f\r\n", i, i * 0.5, i * 0.25);
        out.append(buffer, buffer + n);
    }
    return out;
}

void BM_VehicleSections(benchmark::State& state)
{
    MakeCars();
    size_t chars = 0;
    for (auto _ : state) {
        RecordingReportSink sink;
        g_ValuesWnd.SetSink(&sink);
        WriteSections();
        g_ValuesWnd.SetSink(nullptr);
        chars = sink.Text().size();
        benchmark::DoNotOptimize(sink.groups.data());
    }
    state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_VehicleSections)->Unit(benchmark::kMillisecond);

// As many lines as the sections write, each a label and two numbers.
void BM_PlainPairLines(benchmark::State& state)
{
    MakeCars();
    const size_t lines = LineCount(WrittenText(WriteSections));
    for (auto _ : state) {
        std::wstring out = PlainLines(lines);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_PlainPairLines)->Unit(benchmark::kMillisecond);

void BM_CollisionSections(benchmark::State& state)
{
    MakeCars();
    size_t chars = 0;
    for (auto _ : state) {
        RecordingReportSink sink;
        g_ValuesWnd.SetSink(&sink);
        WriteCollisionSections();
        g_ValuesWnd.SetSink(nullptr);
        chars = sink.Text().size();
        benchmark::DoNotOptimize(sink.groups.data());
    }
    state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_CollisionSections)->Unit(benchmark::kMillisecond);

void BM_PlainCollisionLines(benchmark::State& state)
{
    MakeCars();
    const size_t lines = LineCount(WrittenText(WriteCollisionSections));
    for (auto _ : state) {
        std::wstring out = PlainLines(lines);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_PlainCollisionLines)->Unit(benchmark::kMillisecond);

} // namespace

// ---- report variables ----
// The same project with a multibody body, and a mix of references over every
// family, each vehicle in turn.

namespace {

void MakeProject()
{
    MakeCars();
    if (g_pMBSystem && g_pMBSystem->BodyCount() == 0) {
        CMultiBodyElement& body = *g_pMBSystem->AddBody();
        CMBBodyState s;
        body.m_History.push_back(s);
        s.m_dTime = 2.5;
        s.m_Vel = {3, 4, 0};
        body.m_History.push_back(s);
    }
}

std::vector<std::wstring> References()
{
    static const wchar_t* const kNames[] = {
        L"NAME",      L"TOTALMASS", L"KIN_PED_VR", L"KIN_COLL_V",    L"KIN_PREIMPACT_VB", L"KIN_AST_T", L"START_V",
        L"END_PHI3",  L"CUR_V",     L"CUR_X",      L"CUR_AX",        L"MBCUR_V",          L"LENGTH",    L"COGPOS",
        L"ELAST_RR2", L"IMP_REST",  L"IMP_TIME1",  L"IMP_DEFENERGY", L"IMP_IMPFORCE_PHI", L"TEMP3",
    };
    std::vector<std::wstring> refs;
    for (int n = 1; n <= kCars; ++n)
        for (const wchar_t* name : kNames) refs.push_back(L"<<" + std::to_wstring(n) + name + L">>");
    return refs;
}

void BM_GetVariable(benchmark::State& state)
{
    MakeProject();
    const std::vector<std::wstring> refs = References();
    size_t chars = 0;
    for (auto _ : state) {
        for (const std::wstring& ref : refs) {
            const std::wstring answer = g_ValuesWnd.GetVariable(ref);
            chars += answer.size();
            benchmark::DoNotOptimize(answer.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * refs.size()));
    state.counters["per_reference"] = benchmark::Counter(
        static_cast<double>(refs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_GetVariable)->Unit(benchmark::kMicrosecond);

// The same references answered from a ready map of name to number, formatted
// with swprintf: what a lookup and one number's text cost at the least.
void BM_PlainMapLookup(benchmark::State& state)
{
    MakeProject();
    const std::vector<std::wstring> refs = References();
    std::unordered_map<std::wstring, double> values;
    for (size_t i = 0; i < refs.size(); ++i) values.emplace(refs[i], i * 0.25);
    for (auto _ : state) {
        for (const std::wstring& ref : refs) {
            wchar_t buffer[64];
            const auto it = values.find(ref);
            const int n = std::swprintf(buffer, 64, L"%.2lf", it == values.end() ? 0.0 : it->second);
            const std::wstring answer(buffer, buffer + (n > 0 ? n : 0));
            benchmark::DoNotOptimize(answer.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * refs.size()));
    state.counters["per_reference"] = benchmark::Counter(
        static_cast<double>(refs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainMapLookup)->Unit(benchmark::kMicrosecond);

// Each vehicle's programme: reaction, braking before the start, start point,
// braking after it, wet friction; 0 to 2.5 s of motion in 0.1 s rows.
void AddPhases()
{
    MakeCars();
    static CRefreshParams refresh;
    refresh.m_dTIncr = 0.1;
    for (int i = 0; i < kCars; ++i) {
        CCar& car = g_Cars[i];
        if (car.GetNrOfSequences() > 0) continue;
        car.m_nWheels = static_cast<uint8_t>(2 * car.m_AxleData.axles);
        for (const int16_t type :
             {SeqType::Reaction, SeqType::Braking, SeqType::StartPoint, SeqType::Braking, SeqType::WetFriction}) {
            CNewSeq50 p;
            p.type = type;
            p.values[0] = p.values[1] = 60;
            p.values[26] = 0.2;
            p.values[28] = type == SeqType::Braking ? 10 : 0.5;
            p.tLast = 1.0;
            p.wayLast = 5.0;
            p.velLast = {8, 0, 0};
            p.isPreStart = car.GetNrOfSequences() < 2;
            car.AddSequence(car.GetNrOfSequences(), p);
        }
    }
}

void WriteDrivingSections()
{
    g_ValuesWnd.WriteManoeuvres();
    g_ValuesWnd.WritePhaseTable(0x20 | 0x40);
    g_ValuesWnd.WriteTrajectories();
}

void BM_ManoeuvreSections(benchmark::State& state)
{
    AddPhases();
    size_t chars = 0;
    for (auto _ : state) {
        RecordingReportSink sink;
        g_ValuesWnd.SetSink(&sink);
        WriteDrivingSections();
        g_ValuesWnd.SetSink(nullptr);
        chars = sink.Text().size();
        benchmark::DoNotOptimize(sink.groups.data());
    }
    state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_ManoeuvreSections)->Unit(benchmark::kMillisecond);

// The same lines plainly: a time and nine numbers for each trajectory row, a
// label and two numbers for each other line.
void BM_PlainTrajectoryRows(benchmark::State& state)
{
    AddPhases();
    RecordingReportSink sink;
    g_ValuesWnd.SetSink(&sink);
    WriteDrivingSections();
    g_ValuesWnd.SetSink(nullptr);
    const std::wstring text = sink.Text();
    size_t rows = 0, others = 0;
    for (size_t b = 0, e; (e = text.find(L"\r\n", b)) != std::wstring::npos; b = e + 2)
        ++(e - b > 8 && text.compare(b + 5, 3, L"  \t") == 0 ? rows : others);
    for (auto _ : state) {
        std::wstring out;
        char buffer[160];
        for (size_t i = 0; i < rows; ++i) {
            const double v = i * 0.25;
            const int n =
                std::snprintf(buffer, sizeof buffer, "%.3f  \t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\r\n",
                              i * 0.1, v, v, v, v, v, v, v, v, v);
            out.append(buffer, buffer + n);
        }
        for (size_t i = 0; i < others; ++i) {
            const int n = std::snprintf(buffer, sizeof buffer, "Label %zu \t%.2f \t%.2f\r\n", i, i * 0.5, i * 0.25);
            out.append(buffer, buffer + n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["lines"] = static_cast<double>(rows + others);
}
BENCHMARK(BM_PlainTrajectoryRows)->Unit(benchmark::kMillisecond);

} // namespace

// The values text as RTF: 40,000 report lines (about 2 MB) written and read,
// beside encoding the same text to Windows-1252 and a loop that scans the
// RTF bytes for the characters the reader acts on.
namespace {

const RichTextDocument& BigReport()
{
    static const RichTextDocument document = [] {
        RichTextDocument d;
        const std::vector<int32_t> pair = {3685, 5102};
        for (int i = 0; i < 40000; ++i) {
            const std::wstring line =
                L"Geschwindigkeit vor Sto\u00df [km/h] \t" + std::to_wstring(i) + L".25 \t\u20ac 48.00 {x}\r\n";
            d.AppendGroup(pair, line, i % 10 == 0);
        }
        return d;
    }();
    return document;
}

void BM_WriteRtf(benchmark::State& state)
{
    const RichTextDocument& d = BigReport();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string rtf = rich_text::WriteRtf(d);
        bytes += rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

void BM_PlainEncode1252(benchmark::State& state)
{
    const std::wstring text = BigReport().PlainText();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = fw::EncodeCodePage(text, fw::kCodePage1252);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PlainEncode1252)->Unit(benchmark::kMillisecond);

void BM_ReadRtf(benchmark::State& state)
{
    const std::string rtf = rich_text::WriteRtf(BigReport());
    for (auto _ : state) {
        const RichTextDocument d = rich_text::ReadRtf(rtf);
        benchmark::DoNotOptimize(d.Paragraphs().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

void BM_PlainScanRtf(benchmark::State& state)
{
    const std::string rtf = rich_text::WriteRtf(BigReport());
    for (auto _ : state) {
        std::wstring text;
        text.reserve(rtf.size());
        for (const char c : rtf)
            if (c != '\\' && c != '{' && c != '}') text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_PlainScanRtf)->Unit(benchmark::kMillisecond);

} // namespace

// A 1 MB template holding 10,000 variable references, filled, beside a loop
// that finds the same tokens and puts a fixed text in their place.
namespace {

const std::wstring& BigTemplate()
{
    static const std::wstring templ = [] {
        std::wstring t = L"{\\rtf1\\ansi ";
        const wchar_t* refs[] = {L"<<2NAME>>", L"<<TOTALMASS>>", L"<<#2#>><<+>><<#3#>>", L"<<TEMP1>>"};
        for (int i = 0; i < 10000; ++i) {
            t += refs[i % 4];
            t += std::wstring(100, L'x') + L"\\par ";
        }
        t += L"}";
        return t;
    }();
    return templ;
}

void BM_ProcessTemplate(benchmark::State& state)
{
    MakeCars();
    const std::wstring& templ = BigTemplate();
    std::wstring out;
    for (auto _ : state) {
        g_ValuesWnd.ProcessTemplate(templ, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * templ.size()));
}
BENCHMARK(BM_ProcessTemplate)->Unit(benchmark::kMillisecond);

void BM_PlainTokenReplace(benchmark::State& state)
{
    const std::wstring& templ = BigTemplate();
    for (auto _ : state) {
        std::wstring out;
        size_t pos = 0;
        for (size_t start; (start = templ.find(L"<<", pos)) != std::wstring::npos;) {
            const size_t end = templ.find(L">>", start);
            if (end == std::wstring::npos) break;
            out.append(templ, pos, start - pos);
            out += L"12.34";
            pos = end + 2;
        }
        out.append(templ, pos, std::wstring::npos);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * templ.size()));
}
BENCHMARK(BM_PlainTokenReplace)->Unit(benchmark::kMillisecond);

} // namespace

// The vehicle table with every row group over the 32 vehicles, as a refresh
// after each stored run step writes it, beside a plain loop that formats as
// many cells with snprintf.

namespace {

void AllRowGroups(bool on)
{
    for (int* group : {&g_ValuesWnd.m_bTimeRows, &g_ValuesWnd.m_bWheelRowsA, &g_ValuesWnd.m_bWheelRowsB,
                       &g_ValuesWnd.m_bWheelRowsC, &g_ValuesWnd.m_bEnergyRows, &g_ValuesWnd.m_bFrictionRows,
                       &g_ValuesWnd.m_bSpeedRows, &g_ValuesWnd.m_bAccelRows})
        *group = on;
}

void WheeledCars()
{
    MakeCars();
    for (int i = 0; i < kCars; ++i) g_Cars[i].m_nWheels = static_cast<uint8_t>(2 * g_Cars[i].m_AxleData.axles);
}

void BM_RefreshVehicleTable(benchmark::State& state)
{
    WheeledCars();
    AllRowGroups(true);
    size_t chars = 0;
    for (auto _ : state) {
        RecordingReportSink sink;
        g_ValuesWnd.SetSink(&sink);
        g_ValuesWnd.Refresh(0);
        g_ValuesWnd.SetSink(nullptr);
        chars = sink.groups.empty() ? 0 : sink.groups.back().text.size();
        benchmark::DoNotOptimize(sink.groups.data());
    }
    AllRowGroups(false);
    state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_RefreshVehicleTable)->Unit(benchmark::kMillisecond);

// One "\t%.2f " cell for each vehicle in as many rows as the table has.
void BM_PlainTableCells(benchmark::State& state)
{
    WheeledCars();
    AllRowGroups(true);
    RecordingReportSink sink;
    g_ValuesWnd.SetSink(&sink);
    g_ValuesWnd.Refresh(0);
    g_ValuesWnd.SetSink(nullptr);
    AllRowGroups(false);
    const size_t rows = LineCount(sink.Text());
    for (auto _ : state) {
        std::wstring out;
        char buffer[32];
        for (size_t r = 0; r < rows; ++r) {
            out += L"\r\nLabel";
            for (int i = 0; i < kCars; ++i) {
                const int n = std::snprintf(buffer, sizeof buffer, "\t%.2f ", r * 0.5 + i);
                out.append(buffer, buffer + n);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlainTableCells)->Unit(benchmark::kMillisecond);

} // namespace
