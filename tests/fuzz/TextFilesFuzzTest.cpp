// Fuzzy rule files, language files, the profile and older vehicle files.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/UseAccepted.h"

#include "fuzzy/ExpertSystem.h"
#include "kzvlib/ResourceModule.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/model/vehicle/VehicleTextFile.h"
#include "program/model/vehicle/Car.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <new>
#include <utility>
#include "tests/support/SourcePaths.h"

// The seed comes from the expert system's own writer, so it is in the form the reader expects. The
// check reports a fault as a text and a pass as an empty text, a convention shared by the other
// tests here.
TEST(Fuzz, FuzzyRuleFiles)
{
    test_support::TempFolder dir;
    std::vector<std::string> valid;
    {
        fw::ScopedRecordingMessages messages;
        ExpertSystem es;
        // The inputs set in the check are chosen against these numbers: 7 lies between 5 and 10,
        // which near and far share, and 50 lies between the 20 and 90 of fast.
        es.AddMSFkt(L"dist", L"near", 0, 0, 5, 10, 0, 1, 1, 0);
        es.AddMSFkt(L"dist", L"far", 5, 10, 50, 60, 0, 1, 1, 0);
        es.AddMSFkt(L"speed", L"slow", -1, 0, 10, 20, 0, 1, 1, 0);
        es.AddMSFkt(L"speed", L"fast", 10, 20, 90, 100, 0, 1, 1, 0);
        es.AddMSFkt(L"brake", L"soft", 0, 1, 2, 3, 0, 1, 1, 0);
        es.AddMSFkt(L"brake", L"hard", 2, 3, 8, 9, 0, 1, 1, 0);
        // BRAKE stands only in conclusions and DIST and SPEED only in conditions, which is why the
        // check sets two inputs and asks for one output.
        es.AddRule(L"1", L"if dist = near and speed = fast then brake = hard");
        es.AddRule(L"2", L"if dist = far then brake = soft");
        es.AddRule(L"3", L"if speed = slow then brake = soft");
        es.WriteToFile(dir.Wide("valid.fzy"));
        valid.push_back(test_support::ReadFile(dir.Path("valid.fzy")));
    }
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.fzy"), bytes);
        fw::ScopedRecordingMessages messages;
        // A new system for each case, so that sets and rules of an earlier case cannot take part
        // in this one.
        ExpertSystem es;
        const int result = es.ReadFromFile(dir.Wide("case.fzy"));
        // Both results go on to the steps below, so a system whose file was refused with 0 must
        // also stand inference and writing.
        if (result != 0 && result != 1) return "result " + std::to_string(result);
        // What was read must infer and store again.
        es.SetInput(L"DIST", 7);
        es.SetInput(L"SPEED", 50);
        es.Infere();
        double out = 0;
        // A changed file may no longer define these names, so the output value and the call's
        // result are not judged; the calls just have to come to an end.
        es.GetOutput(L"BRAKE", &out);
        es.WriteToFile(dir.Wide("again.fzy"));
        return {};
    };
    fuzz::Run("fuzzy rules", valid, check, fuzz::SettingsFor(600));
}

TEST(Fuzz, LanguageFiles)
{
    std::vector<std::string> valid;
    for (const char* name : {"eng64.lng", "ger64.lng"})
        valid.push_back(test_support::ReadFile(test_support::SourceDir() / "resources/lang" / name));
    // An empty seed would leave the parser with nothing to work on, so the test stops here instead
    // of passing without having tested anything.
    ASSERT_FALSE(valid[0].empty());
    const auto check = [](const std::string& bytes) -> std::string {
        std::wstring error;
        const auto module = KZVLib::LanguageModule::Parse(bytes, &error);
        // A refusal is allowed, but it must put a reason into error.
        if (!module && error.empty()) return "refused without saying why";
        if (module) {
            std::wstring text;
            // Looking up one string makes an accepted module use the tables it built from the
            // bytes. The result is ignored because a changed file may have lost that string.
            module->FindString(40001, text);
        }
        return {};
    };
    fuzz::Run("language", valid, check, fuzz::SettingsFor(1500));
}

TEST(Fuzz, Profile)
{
    test_support::TempFolder dir;
    // These are the five entries written into the seed below. The check reads them before and
    // after its own write, so an entry added to one place belongs in the other too.
    const std::pair<const wchar_t*, const wchar_t*> keys[] = {
        {L"PARAMETERS", L"LANGUAGE"}, {L"PARAMETERS", L"ANGVELUNIT"}, {L"DIRECTORIES", L"CARDATAPATH"},
        {L"DIRECTORIES", L"NOTE"},    {L"WINDOW", L"PLACEMENT"},
    };
    {
        fw::Profile p(dir.Path("valid.ini"));
        p.WriteString(L"PARAMETERS", L"LANGUAGE", L"ger64.dll");
        p.WriteInt(L"PARAMETERS", L"ANGVELUNIT", -2);
        p.WriteString(L"DIRECTORIES", L"CARDATAPATH", L"C:\\Daten\\Fahrzeuge\\ Ä");
        // A leading space, a trailing space and a line break are what a format of one entry per
        // line loses unless the writer encodes them.
        p.WriteString(L"DIRECTORIES", L"NOTE", L" two\nlines ");
        p.WriteString(L"WINDOW", L"PLACEMENT", L"0 0 1280 1024");
    }
    const std::vector<std::string> valid = {test_support::ReadFile(dir.Path("valid.ini"))};
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.ini"), bytes);
        std::vector<std::wstring> before;
        fw::Profile p(dir.Path("case.ini"));
        // The default holds a control character that ordinary values do not contain. A missing key
        // therefore looks different from a key with an empty value, and a key that vanishes or
        // appears shows up as a change.
        for (const auto& [section, key] : keys) before.push_back(p.GetString(section, key, L"\x1F-none"));
        // Writing one key keeps every other as it was, and keeps itself.
        const bool written = p.WriteString(L"FUZZ", L"KEY", L" a\r\nb ");
        // A second object on the same path, so that the comparison does not rest on what p still
        // holds from before the write.
        fw::Profile q(dir.Path("case.ini"));
        // This runs whether or not the write succeeded: a refused write must leave the other keys
        // alone as well.
        for (size_t i = 0; i < std::size(keys); ++i)
            if (q.GetString(keys[i].first, keys[i].second, L"\x1F-none") != before[i]) return "a key lost or changed";
        // The value is compared only after a reported success, and it must come back with its
        // outer spaces and its CR LF.
        if (written && q.GetString(L"FUZZ", L"KEY", L"") != L" a\r\nb ") return "the written value changed";
        return {};
    };
    fuzz::Run("profile", valid, check, fuzz::SettingsFor(1000));
}

TEST(Fuzz, OlderVehicleTextFiles)
{
    // The first seed holds ordinary values. The second starts out with nan, inf and numbers such
    // as 1e999, which is beyond the range of a double, so that the reader meets them even before
    // any bytes are changed.
    const std::vector<std::string> valid = {
        "FAHRZEUGTYP: LKW\nANZAHL DER ACHSEN: 3\nLAENGE: 9000\nACHSABSTAND: 4200\n"
        "SCHWERPUNKTSABSTAND: 1500\nMOFN: 3 120.5\nDUELTIRE: 2 1\nTIRERAD: 1 480\n"
        "VS Lengths: 1 2 3 4 5 6 7\nImpact params restitution: 1 0.2\n# comment: x\n",
        "LAENGE: nan\nBREITE: 1e999\nDUELTIRE: 0 inf\nMOFN: 2 -inf\nTIRERAD: 1 nan\nVS Lengths: 1 nan 3\n"
        "Impact params cont. plane: 1 1e400\nELASTIZITAET 1. ACHSE LI: -nan\n"};
    const auto check = [](const std::string& bytes) -> std::string {
        fw::ScopedRecordingMessages messages;
        CCar& car = g_Cars[1];
        // The vehicle is destroyed and built again in its place in the global table, so values of
        // the case before are gone while its address stays the same.
        car.~CCar();
        new (&car) CCar();
        car.m_AxleData.axleDist[0] = 2.5;
        // Unlike the rule and language readers, this one may not refuse: whatever the bytes, it
        // must return 0 and pass over what it cannot use.
        if (ReadVehicleTextFile(bytes, 1) != 0) return "not read";
        return fuzz::VehicleValuesFinite(car);
    };
    fuzz::Run("older vehicle files", valid, check, fuzz::SettingsFor(600));
}
