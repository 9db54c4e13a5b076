/*
 * Holds the state behind the choice of a vehicle from a database and loads the chosen record into
 * a slot of g_Cars. Start builds the lists; a new database or kind refreshes the manufacturers and
 * then the vehicles, and SelectVehicle shows the record that LoadVehicle takes over. IsKzv splits
 * nearly every step in two: the KZV and KBA databases are read through m_table, the others through
 * the file that RefreshManufacturers opens from g_strVehicleDBDir. m_table is shared by listing,
 * selecting and loading, so each of them sets its filter before Requery, and LoadVehicle reads the
 * record on which SelectVehicle left it.
 */
#include "program/app/VehicleDbBrowser.h"

#include "platform/fw/Clock.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "program/app/ColvexApp.h"
#include "program/app/VehicleDbLoad.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/DbfReader.h"
#include "program/model/vehicledata/DbfVehicleFiles.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

namespace fs = std::filesystem;

// Sorting by manufacturer first puts equal names next to each other, which InitKzvManufacturers
// needs to drop duplicates.
const wchar_t kSort[] = L"[Hersteller] COLLATE NOCASE ASC, [VerkBez] COLLATE NOCASE ASC, [GefertigtVon] ASC";
const wchar_t kJapanSort[] = L"MANUFACTURER, NAME ASC";

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

// Compares letter case as it stands; callers that want to ignore it pass both sides in capitals.
bool Holds(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

// An empty prefix fits every text; QueryChanged relies on this to fall back to the first
// manufacturer.
bool BeginsNoCase(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix);
}

// Arguments the format does not use are ignored, so one function serves formats with one to four
// numbers.
std::wstring Format(const wchar_t* format, int a, int b = 0, int c = 0, int d = 0)
{
    wchar_t buffer[256];
    std::swprintf(buffer, 256, format, a, b, c, d);
    return buffer;
}

bool IsRegularFile(const fs::path& p)
{
    // With an error code a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The entry of the folder by its name, letter case aside.
std::optional<fs::path> InFolder(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty()) return std::nullopt;
    return fw::ResolveInFolder(fw::ToLocalPath(folder), name);
}

std::wstring WithSeparator(std::wstring folder)
{
    // An empty folder stays empty; a separator added to it would name the root of the file system.
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    return folder;
}

int CurrentYear()
{
    return fw::Clock().Now().year;
}

std::wstring Trim(const std::wstring& s)
{
    const size_t first = s.find_first_not_of(L" \t\r\n");
    // A text of blanks alone ends here, because substr from npos would throw.
    if (first == std::wstring::npos) return {};
    return s.substr(first, s.find_last_not_of(L" \t\r\n") - first + 1);
}

std::wstring DateText(const DateTimeValue& d)
{
    // Month and year, as in "03.2011"; a date that is not valid reads "-1.-1".
    return d.valid ? Format(L"%02d.%d", d.month, d.year) : Format(L"%02d.%d", -1, -1);
}

// The database files the combo offers besides the yearly ones, in its order.
struct FixedEntry {
    const wchar_t* label;
    const wchar_t* file;
};
// ChooseDatabase builds the file name back from the label, so a label has to equal its file name
// without the extension, letter case aside. "Tesker" is the exception and is mapped by hand there
// and in Start.
const FixedEntry kFixedEntries[] = {
    {L"KZV 2013", L"kzv 2013.db"}, {L"KBA 2013", L"kba 2013.db"}, {L"ADAC95", L"adac95.dbf"},
    {L"ADAC96", L"adac96.dbf"},    {L"ADAC97", L"adac97.dbf"},    {L"Tesker", L"kfzdaten.dbf"},
    {L"Kalvik", L"kalvik.dbf"},    {L"Drumsel", L"Drumsel.dbf"},
};

} // namespace

// Kinds count from 1, so kind 1 is the first key and 8 the last; any other number gives "-".
std::wstring GetDBaseTypeKey(int kind)
{
    static const wchar_t* const kKeys[] = {L"DB_TESKER", L"DB_SELVAN", L"DB_USDBASE", L"DB_ADAC",
                                           L"DB_KZV",    L"DB_JAPAN",  L"DB_DATFILE", L"DB_KBA"};
    return kind >= 1 && kind <= 8 ? kKeys[kind - 1] : L"-";
}

// The two labels get fixed numbers because RefreshManufacturers leaves detectedKind alone for
// these databases. 5 and 8 fit the positions of DB_KZV and DB_KBA in GetDBaseTypeKey.
int GetDBaseType(const std::wstring& label, int detectedKind)
{
    const std::wstring upper = Upper(label);
    if (upper == L"KZV 2013") return 5;
    if (upper == L"KBA 2013") return 8;
    return detectedKind;
}

// Quotes keep blanks inside a word and are dropped themselves: "Alfa Romeo" in quotes followed by
// 147 gives two words. Each blank outside quotes ends a word, even an empty one, so two blanks in
// a row leave an empty word that counts as a position. A blank at the end adds none.
std::vector<std::wstring> SplitQueryWords(const std::wstring& text)
{
    std::vector<std::wstring> words;
    std::wstring word;
    bool quoted = false;
    for (wchar_t c : text) {
        if (c == L'"') {
            quoted = !quoted;
        } else if (c == L' ' && !quoted) {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

int QueryYear(const std::vector<std::wstring>& words, int comboYear)
{
    if (words.empty() || words[0].empty() || !std::iswdigit(static_cast<wint_t>(words[0][0]))) return comboYear;
    long n = std::wcstol(words[0].c_str(), nullptr, 10);
    // Short years are completed: "05" gives 2005 and "98" gives 1998. A number such as "320"
    // becomes 2220, falls outside 1950 to 2049 and leaves the year of the combo in force.
    if (n <= 1900) n += n <= 50 ? 2000 : 1900;
    return n >= 1950 && n <= 2049 ? static_cast<int>(n) : comboYear;
}

VehicleDbBrowser::VehicleDbBrowser()
{
    NextFreeSlot();
}

VehicleDbBrowser::~VehicleDbBrowser()
{
    m_table.Close();
}

// Proposes the slot after the last vehicle in use, or the last slot when all are taken, and
// fetches the driver text stored there. With 3 vehicles it is number 4, at index 3.
void VehicleDbBrowser::NextFreeSlot()
{
    vehicleNumber = std::clamp(g_nCars + 1, 1, kMaxCars);
    driver = g_Cars[vehicleNumber - 1].m_strDriver;
}

// True for both the KZV and the KBA database, which share the m_table path; IsKba tells them apart
// where their filters differ.
bool VehicleDbBrowser::IsKzv() const
{
    const std::wstring upper = Upper(label);
    return Holds(upper, L"KZV 2013") || Holds(upper, L"KBA 2013");
}

bool VehicleDbBrowser::IsKba() const
{
    return Holds(Upper(label), L"KBA 2013");
}

// The result need not exist: without a match in the folder it is just the joined path, so callers
// test it with IsRegularFile.
fs::path VehicleDbBrowser::FileOf(const std::wstring& name) const
{
    if (auto found = InFolder(folder, name)) return *found;
    return fw::ToLocalPath(folder + name);
}

// Gives an empty text for -1 or an index past the end, so the other methods may set
// manufacturerIndex without checking it against the list.
std::wstring VehicleDbBrowser::ManufacturerText() const
{
    return manufacturerIndex >= 0 && static_cast<size_t>(manufacturerIndex) < manufacturers.size()
               ? manufacturers[static_cast<size_t>(manufacturerIndex)]
               : std::wstring();
}

// The order matters: folder is needed to look for the files, and label has to be set before
// RefreshManufacturers, since IsKzv goes by it. The kinds and years have to stand before
// ListVehicles reads them.
void VehicleDbBrowser::Start()
{
    const std::wstring remembered = g_strVehicleDBDir;
    const size_t cut = remembered.find_last_of(L"/\\");
    // The separator is kept, because file names are appended to folder directly: "/data/kba
    // 2013.db" gives "/data/".
    folder = cut == std::wstring::npos ? std::wstring() : remembered.substr(0, cut + 1);
    m_tablePath = folder + L"kzv 2013.db";
    const std::wstring upper = Upper(remembered);
    if (Holds(upper, L"KBA 2013")) m_tablePath = folder + L"kba 2013.db";

    const int year = CurrentYear();
    databases.clear();
    // Only files that exist in the remembered database's folder are offered.
    const auto offer = [this](const std::wstring& entry, const std::wstring& file) {
        if (auto found = InFolder(folder, file); found && IsRegularFile(*found)) databases.push_back(entry);
    };
    for (const FixedEntry& e : kFixedEntries) offer(e.label, e.file);
    for (int y = 2000; y <= year + 1; ++y) offer(Format(L"KZVJapan%4d", y), Format(L"KZVJAPAN%4d.DB", y));
    // SData files are numbered by years after 1900, so the default 125 looks for files up to 2025,
    // shown as "2025 Specs".
    const int latest = fw::AppProfile().GetInt(L"PARAMETERS", L"LATESTUSDBASE", 125);
    for (int n = 71; n <= latest && n <= 999; ++n) offer(Format(L"%d Specs", 1900 + n), Format(L"SData%d.dbf", n));
    for (int y = 1972; y <= year + 1; ++y) offer(Format(L"%d Specs", y), Format(L"Spe%d.dbf", y));

    // The remembered database's entry.
    std::wstring name = Upper(fw::StoredFileName(remembered));
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
    if (Holds(name, L"KFZDATEN")) name = L"Tesker";
    std::wstring wanted = name;
    if (Holds(name, L"SPE") || Holds(name, L"SDATA")) {
        // The number after the name's letters: a year, or a year after 1900.
        const size_t digits = name.find_first_of(L"0123456789");
        const int n =
            digits == std::wstring::npos ? 0 : static_cast<int>(std::wcstol(name.c_str() + digits, nullptr, 10));
        // Both file names lead to one form of label: "SPE2011" and "SDATA111" each give "2011
        // Specs".
        wanted = Format(L"%d Specs", Holds(name, L"SDATA") ? 1900 + n : n);
    }
    // Without a matching entry the index stays -1 and label empty, and the lists of manufacturers
    // and vehicles then stay empty too.
    databaseIndex = -1;
    for (size_t i = 0; i < databases.size(); ++i)
        if (Upper(databases[i]) == Upper(wanted)) {
            databaseIndex = static_cast<int>(i);
            break;
        }
    label = databaseIndex >= 0 ? databases[static_cast<size_t>(databaseIndex)] : std::wstring();

    manufacturers.clear();
    rows.clear();
    kinds.clear();
    for (uint32_t t = kStrAllKinds; t < kStrAllKinds + 6; ++t) kinds.push_back(LoadAppString(t));
    kindIndex = std::clamp(fw::AppProfile().GetInt(L"PARAMETERS", L"DBASETYPE", 0), 0, 5);
    // The first entry, 0, stands for no limit by year; after it come the current year and the 50
    // before it.
    years.assign(1, 0);
    for (int y = year; y >= year - 50; --y) years.push_back(y);
    yearIndex = 0;

    RefreshManufacturers();
    ListVehicles();
}

void VehicleDbBrowser::ChooseDatabase(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= databases.size()) return;
    std::error_code ec;
    // IsKzv still answers for the database being left here, as label changes only below.
    if (fs::exists(fw::ToLocalPath(g_strVehicleDBDir), ec) && !IsKzv()) DbfClose();
    databaseIndex = index;
    label = databases[static_cast<size_t>(index)];
    const std::wstring upper = Upper(label);
    if (upper == L"KBA 2013" || upper == L"KZV 2013") {
        m_tablePath = folder + (upper == L"KBA 2013" ? L"kba 2013.db" : L"kzv 2013.db");
        // Requery reuses a table that is open, so without closing it the former file would go on
        // being read.
        m_table.Close();
    }
    fs::path file;
    if (upper == L"KBA 2013" || upper == L"KZV 2013") {
        file = FileOf(label + L".db");
    } else if (!Holds(label, L"Specs")) {
        const std::wstring base = label == L"Tesker" ? L"kfzdaten" : label;
        file = FileOf(base + (Holds(label, L"Japan") ? L".db" : L".dbf"));
    } else {
        // "2011 Specs" is looked up as SData111.dbf first and as Spe2011.dbf if that is not there.
        const int year = static_cast<int>(std::wcstol(label.c_str(), nullptr, 10));
        file = FileOf(Format(L"SData%d.dbf", year - 1900));
        if (!IsRegularFile(file)) file = FileOf(Format(L"Spe%d.dbf", year));
    }
    // This has to come before RefreshManufacturers, which opens the file named by
    // g_strVehicleDBDir. A path without a file is not remembered.
    if (IsRegularFile(file)) {
        g_strVehicleDBDir = fw::FromUtf8(file.string());
        fw::AppProfile().WriteString(L"DIRECTORIES", L"TESKER", g_strVehicleDBDir);
    }
    RefreshManufacturers();
    ListVehicles();
}

// The kind is kept in the profile for the next Start. The manufacturers are read again too,
// because in the KZV and KBA databases their list depends on the kind.
void VehicleDbBrowser::ChooseKind(int index)
{
    kindIndex = std::clamp(index, 0, 5);
    fw::AppProfile().WriteInt(L"PARAMETERS", L"DBASETYPE", kindIndex);
    RefreshManufacturers();
    ListVehicles();
}

void VehicleDbBrowser::ChooseManufacturer(int index)
{
    manufacturerIndex = index;
    currentText = ManufacturerText();
    ListVehicles();
}

void VehicleDbBrowser::ChooseYear(int index)
{
    yearIndex = index;
    ListVehicles();
}

// Closes the file that was open and reads the manufacturers of the chosen database. detectedKind
// goes back to -1 first, so that a file that cannot be opened leaves no kind behind for
// ListVehicles to act on.
void VehicleDbBrowser::RefreshManufacturers()
{
    if (IsKzv()) {
        InitKzvManufacturers();
        return;
    }
    DbfClose();
    manufacturers.clear();
    rows.clear();
    detectedKind = -1;
    // "Kalvik" and a remembered database without a file give nothing.
    if (label.empty() || Upper(label) == L"KALVIK") return;
    const std::optional<int> kind = OpenVehicleDatabaseFile(fw::ToLocalPath(g_strVehicleDBDir));
    detectedKind = kind.value_or(-1);
    if (detectedKind == kDbKindJapan) {
        CDaoGenDBase table;
        if (table.Open(nullptr))
            ForEachRow(table, L"SELECT DISTINCT MANUFACTURER from [KZVJapan2000] ORDER BY MANUFACTURER ASC",
                       [&] { manufacturers.push_back(Trim(table.GetFieldValue(0))); });
    } else if (detectedKind >= kDbKindTesker && detectedKind <= kDbKindAdac && g_DbfReader.IsOpen()) {
        // This list comes from the DBF reader opened just above, so it is asked only while the
        // reader has a file.
        manufacturers = FillDbfManufacturerList();
    }
    manufacturerIndex = 0;
}

// Selects the rows the manufacturer list is read from. They carry other numbers than the vehicles:
// kind 1 is 6 here but 10 in ListVehicles, so a change to the kinds has to be made in both.
void VehicleDbBrowser::SetKindFilter()
{
    std::wstring filter;
    switch (kindIndex) {
    case 0:
        // For all kinds the KBA database needs the numbers of the single kinds joined, where the
        // KZV database has the one number 2.
        filter = IsKba() ? L"(([FahrzeugArt_ID] = 6) OR ([FahrzeugArt_ID] = 4) OR ([FahrzeugArt_ID] = 7) OR "
                           L"([FahrzeugArt_ID] = 3) OR ([FahrzeugArt_ID] = 13))"
                         : L"[FahrzeugArt_ID] = 2";
        break;
    case 1: filter = L"[FahrzeugArt_ID] = 6"; break;
    case 2: filter = L"[FahrzeugArt_ID] = 4"; break;
    case 3: filter = L"[FahrzeugArt_ID] = 7"; break;
    case 4: filter = L"[FahrzeugArt_ID] = 3"; break;
    case 5: filter = L"([FahrzeugArt_ID] = 5) OR ([FahrzeugArt_ID] = 13)"; break;
    default: break;
    }
    m_table.m_strFilter = filter;
    m_table.m_FilterParams.clear();
}

// Runs the filter and parameters the caller has just set on m_table, opening the file on first
// use. If the file is missing, the table stays closed.
void VehicleDbBrowser::Requery()
{
    m_table.m_strSort = kSort;
    if (m_table.IsOpen()) {
        m_table.Requery();
        return;
    }
    const std::wstring name = fw::StoredFileName(m_tablePath);
    const fs::path file = FileOf(name);
    if (IsRegularFile(file) && m_table.Open(fw::FromUtf8(file.string()).c_str())) m_table.Requery();
}

// Keeps the chosen manufacturer when the kind changes: its name is saved before the list is
// rebuilt and looked up again afterwards. If it is gone the first entry is chosen, or -1 for an
// empty list.
void VehicleDbBrowser::InitKzvManufacturers()
{
    const std::wstring kept = manufacturerIndex >= 1 ? ManufacturerText() : std::wstring();
    manufacturers.clear();
    SetKindFilter();
    Requery();
    for (; !m_table.IsEOF(); m_table.MoveNext())
        if (manufacturers.empty() || manufacturers.back() != m_table.m_Hersteller)
            manufacturers.push_back(m_table.m_Hersteller);
    int index = -1;
    if (!kept.empty())
        for (size_t i = 0; i < manufacturers.size() && index < 0; ++i)
            if (BeginsNoCase(manufacturers[i], kept)) index = static_cast<int>(i);
    if (index < 1) index = manufacturers.empty() ? -1 : 0;
    manufacturerIndex = index;
    rows.clear();
}

// Fills rows for the chosen manufacturer. The meaning of Row::data depends on the database: NO for
// the Japan kind, the position in the model list for the other DBF kinds, m_Kennummer for KZV and
// KBA. The year and the query words narrow only the last two.
void VehicleDbBrowser::ListVehicles()
{
    int year =
        yearIndex >= 0 && static_cast<size_t>(yearIndex) < years.size() ? years[static_cast<size_t>(yearIndex)] : 0;
    if (!IsKzv()) {
        currentText = ManufacturerText();
        rows.clear();
        if (detectedKind == kDbKindJapan) {
            CDaoGenDBase table;
            table.m_strSort = kJapanSort;
            // Takes the place of the "?" in the statement below.
            table.m_FilterParams.assign(1, currentText);
            if (table.Open(nullptr)) {
                int nameColumn = -1, noColumn = -1;
                ForEachRow(table,
                           L"SELECT * FROM [KZVJapan2000] WHERE MANUFACTURER = ? ORDER BY MANUFACTURER, NAME ASC", [&] {
                               // The columns are found by name at the first row and then kept for
                               // the rest.
                               if (nameColumn < 0 && noColumn < 0)
                                   for (int c = 0; c < table.GetColumnCount(); ++c) {
                                       if (Upper(table.GetFieldName(c)) == L"NAME") nameColumn = c;
                                       if (Upper(table.GetFieldName(c)) == L"NO") noColumn = c;
                                   }
                               Row row;
                               row.name = table.GetFieldValue(nameColumn);
                               row.data = std::wcstoll(table.GetFieldValue(noColumn).c_str(), nullptr, 10);
                               rows.push_back(row);
                           });
            }
        } else if (detectedKind >= kDbKindTesker && detectedKind <= kDbKindAdac) {
            const std::vector<std::wstring> models = FillDbfModelList(currentText, manufacturerIndex);
            for (size_t i = 0; i < models.size(); ++i) rows.push_back({models[i], L"", L"", static_cast<int64_t>(i)});
        }
        return;
    }
    const std::wstring manufacturer = ManufacturerText();
    if (manufacturerIndex < 0 || manufacturer.empty()) return;
    rows.clear();
    // Values go in as parameters: a name with an apostrophe, or one made to
    // change the statement, stays a name.
    std::wstring filter = L"([Hersteller] = ?)";
    std::vector<SQLiteParam> params{manufacturer};
    switch (kindIndex) {
    // These are the numbers of the vehicle rows, in the same order of kinds as in SetKindFilter.
    case 1: filter += L" AND [FahrzeugArt_ID] = 10"; break;
    case 2: filter += L" AND [FahrzeugArt_ID] = 9"; break;
    case 3: filter += L" AND [FahrzeugArt_ID] = 11"; break;
    case 4: filter += L" AND ([FahrzeugArt_ID] = 1 OR [FahrzeugArt_ID] = 14)"; break;
    case 5: filter += L" AND ([FahrzeugArt_ID] = 8 OR [FahrzeugArt_ID] = 12)"; break;
    default: break;
    }
    const std::vector<std::wstring> words = SplitQueryWords(query);
    // A year typed at the start of the query goes before the one chosen in the combo.
    year = QueryYear(words, year);
    // Keeps vehicles whose time of production touches the year: one built from 2008 to 2012 is
    // listed for 2010. Only whole numbers enter the text here, so no parameters are needed.
    if (year != 0)
        filter += Format(L" AND ([GefertigtVon] <= '%d-12-31') AND ([GefertigtBis] >= '%d-01-01')", year, year);
    if (!m_keyFilter.empty()) {
        filter += L" AND " + m_keyFilter;
        // The key goes after the manufacturer because its "?" comes later in the filter.
        params.push_back(m_keyParam);
    }
    m_table.m_strFilter = filter;
    m_table.m_FilterParams = params;
    Requery();

    // The words that name the year and the manufacturer are not searched for: the query 2010 BMW
    // 320 leaves "320", and BMW 320 leaves the same.
    const bool yearFirst = !words.empty() && !words[0].empty() && std::iswdigit(static_cast<wint_t>(words[0][0]));
    std::vector<std::wstring> search;
    for (size_t i = yearFirst ? 2 : 1; i < words.size(); ++i)
        if (!words[i].empty()) search.push_back(Upper(words[i]));
    for (; !m_table.IsEOF(); m_table.MoveNext()) {
        Row row;
        wchar_t power[64];
        if (m_table.m_LeistungKW > 0.0)
            std::swprintf(power, 64, L"%.f", m_table.m_LeistungKW);
        else
            std::wcscpy(power, L"?");
        row.dates = DateText(m_table.m_GefertigtVon) + L"-" + DateText(m_table.m_GefertigtBis);
        // Search words are matched against this whole text, such as "GOLF - 77 KW,
        // 03.2008-11.2012", so a power or a date finds a vehicle as well as its name.
        const std::wstring text = Upper(m_table.m_VerkBez + L" - " + power + L" kW, " + row.dates);
        const int kind = m_table.m_FahrzeugArt_ID;
        // Rows numbered 2 to 7 are those SetKindFilter picks for manufacturers; without a filter
        // by kind they would turn up among the vehicles.
        if (kind >= 2 && kind <= 7) continue;
        if (!std::all_of(search.begin(), search.end(),
                         [&text](const std::wstring& w) { return Holds(text, w.c_str()); }))
            continue;
        row.name = m_table.m_VerkBez;
        row.power = std::wstring(power) + L" kW";
        row.data = m_table.m_Kennummer;
        rows.push_back(std::move(row));
    }
}

// Moves to the first manufacturer that begins with the query's manufacturer word, which is the
// second word after a leading number and the first otherwise. With fewer than two words the prefix
// is empty and the first manufacturer is taken. If none fits, the choice and the list stay as they
// were.
void VehicleDbBrowser::QueryChanged()
{
    const std::vector<std::wstring> words = SplitQueryWords(query);
    std::wstring word;
    if (words.size() >= 2)
        word = !words[0].empty() && std::iswdigit(static_cast<wint_t>(words[0][0])) ? words[1] : words[0];
    for (size_t i = 0; i < manufacturers.size(); ++i)
        if (BeginsNoCase(manufacturers[i], word)) {
            manufacturerIndex = static_cast<int>(i);
            currentText = manufacturers[i];
            ListVehicles();
            return;
        }
}

void VehicleDbBrowser::TypeKeyQuery()
{
    if (!IsKba()) return;
    const auto trimTail = [](std::wstring s) {
        while (!s.empty() && (s.back() == L'.' || s.back() == L'-')) s.pop_back();
        return s;
    };
    // Dots and hyphens that only fill up the end of a part are cut: "0005" and "AB--" give
    // "0005AB".
    const std::wstring key = trimTail(keyParts[1]) + trimTail(keyParts[2]);
    // The user's "%" and "_" keep their meaning as a pattern.
    m_table.m_strFilter = L"([HERTYP] LIKE ?)";
    m_table.m_FilterParams.assign(1, key);
    Requery();
    // An unknown key also empties the query, so the list falls back to the first manufacturer.
    if (m_table.IsEOF()) {
        m_keyFilter.clear();
        m_keyParam.clear();
        query.clear();
        QueryChanged();
        return;
    }
    // The key filter holds only for the ListVehicles call inside QueryChanged and is cleared
    // below, so that later lists are not tied to this key.
    m_keyFilter = L"([HERTYP] LIKE ?)";
    m_keyParam = key;
    // The quotes keep a manufacturer of several words together when the query is split. The record
    // is read here, before QueryChanged moves the table on.
    query = L"\"" + m_table.m_Hersteller + L"\" " + m_table.m_VerkBez;
    QueryChanged();
    m_keyFilter.clear();
    m_keyParam.clear();
}

void VehicleDbBrowser::SelectVehicle(int row)
{
    // Stored even when it is out of range; LoadVehicle then reports that nothing is selected.
    selectedRow = row;
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return;
    if (IsKzv()) {
        wchar_t filter[64];
        std::swprintf(filter, 64, L"[Kennummer] = %lld", static_cast<long long>(rows[static_cast<size_t>(row)].data));
        // Narrows m_table to the one record and leaves it there for ShowRecordText, the picture
        // and LoadVehicle.
        m_table.m_strFilter = filter;
        m_table.m_FilterParams.clear();
        Requery();
        m_pictureName = m_table.IsEOF() ? std::wstring() : m_table.m_Photos;
        ShowRecordText();
        ShowPreviewPicture();
        return;
    }
    // For the other databases currentText now holds the model name, which LoadVehicle passes on to
    // the reader.
    currentText = rows[static_cast<size_t>(row)].name;
    m_preview.clear();
    ShowRecordText();
}

// Builds the record's text, keeps it in m_recordText and shows it in the values window if there is
// an app. The Japan branch uses selectedRow as an index unchecked, so SelectVehicle tests the
// range before calling.
void VehicleDbBrowser::ShowRecordText()
{
    CColvexApp* app = AppIfAny();
    if (app) {
        app->ShowValuesWnd(1);
        app->EnableValuesWnd(1);
    }
    std::wstring text;
    if (IsKzv()) {
        if (!m_table.IsEOF()) m_table.GetRecordText(text);
    } else if (detectedKind == kDbKindJapan) {
        CDaoGenDBase table;
        table.m_strSort = kJapanSort;
        wchar_t sql[96];
        std::swprintf(sql, 96, L"SELECT * FROM [KZVJapan2000] WHERE NO = %lld",
                      static_cast<long long>(rows[static_cast<size_t>(selectedRow)].data));
        // The first row only: NO is the table's key.
        bool first = true;
        if (table.Open(nullptr))
            ForEachRow(table, sql, [&] {
                for (int c = 0; first && c < table.GetColumnCount(); ++c) {
                    std::wstring value = table.GetFieldValue(c);
                    const size_t from = value.find_first_not_of(L' ');
                    value =
                        from == std::wstring::npos ? L"" : value.substr(from, value.find_last_not_of(L' ') - from + 1);
                    text += table.GetFieldName(c) + L" \t= " + value + L"\r\n";
                }
                first = false;
            });
        table.Close();
    } else {
        BuildDbfRecordText(text, manufacturerIndex, selectedRow);
    }
    m_recordText = text;
    if (app) app->SetValuesText(text);
}

// Looks first for the named picture in the DBPREVIEW_2 folder, then for a JPEG in the DBPREVIEW
// subfolder of that name, or in DBPREVIEW itself when the record names no picture. Both paths are
// written back, so the profile shows the defaults in use. m_preview stays empty if nothing is
// found.
void VehicleDbBrowser::ShowPreviewPicture()
{
    m_preview.clear();
    fw::Profile& profile = fw::AppProfile();
    const std::wstring pictures =
        WithSeparator(profile.GetString(L"DIRECTORIES", L"DBPREVIEW_2", ProgramFolder() + L"DBPreview/Pict"));
    profile.WriteString(L"DIRECTORIES", L"DBPREVIEW_2", pictures);
    std::wstring name = m_pictureName;
    // A name without a dot gets the extension: "golf" is looked for as "golf.jpg".
    if (fw::StoredFileName(name).find(L'.') == std::wstring::npos) name += L".jpg";
    if (auto found = InFolder(pictures, name); found && IsRegularFile(*found)) {
        m_preview = *found;
        return;
    }
    const std::wstring previews = profile.GetString(L"DIRECTORIES", L"DBPREVIEW", ProgramFolder() + L"DBPreview");
    profile.WriteString(L"DIRECTORIES", L"DBPREVIEW", previews);
    std::optional<fs::path> sub = m_pictureName.empty() ? std::optional<fs::path>(fw::ToLocalPath(previews))
                                                        : InFolder(WithSeparator(previews), m_pictureName);
    std::error_code ec;
    if (!sub || !fs::is_directory(*sub, ec)) return;
    std::vector<fs::path> jpgs;
    for (fs::directory_iterator it(*sub, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring file = fw::FromUtf8(it->path().filename().string());
        // The length is tested first, since size() - 4 would wrap around for a shorter name and
        // substr would throw.
        if (file.size() >= 4 && fw::SameNameNoCase(file.substr(file.size() - 4), L".jpg") && IsRegularFile(it->path()))
            jpgs.push_back(it->path());
    }
    // A directory is listed in no fixed order; taking the smallest path shows the same picture
    // each time.
    if (!jpgs.empty()) m_preview = *std::min_element(jpgs.begin(), jpgs.end());
}

void VehicleDbBrowser::VehicleNumberChanged(int number)
{
    // The text entered for the old number is saved before driver is overwritten with that of the
    // new one.
    if (vehicleNumber >= 1 && vehicleNumber <= kMaxCars) g_Cars[vehicleNumber - 1].m_strDriver = driver;
    // The number may go one past the vehicles in use, to the first free slot: with 3 vehicles, 9
    // becomes 4.
    vehicleNumber = std::clamp(number, 1, std::min(kMaxCars, g_nCars + 1));
    driver = g_Cars[vehicleNumber - 1].m_strDriver;
}

// Every check and the question come before the first change, so any result but kLoaded leaves the
// vehicles as they were.
VehicleDbBrowser::LoadResult VehicleDbBrowser::LoadVehicle(void* owner)
{
    if (selectedRow < 0 || static_cast<size_t>(selectedRow) >= rows.size()) {
        InfoBox(owner, kStrNoVehicleSelected);
        return kNoSelection;
    }
    if (vehicleNumber < 1 || vehicleNumber > kMaxCars) {
        InfoBox(owner, kStrBadVehicleNumber);
        return kBadNumber;
    }
    // Has to be worked out before g_nCars grows below, or a new slot would count as one in use.
    const bool inUse = vehicleNumber <= g_nCars;
    if (inUse && !fixedSlot && (g_nMessageLevel & 0x40) && QuestionBox(kStrReplaceVehicleAsk) != fw::IDYES)
        return kDeclined;
    const int slot = vehicleNumber - 1;
    // Only the slot right after the last vehicle adds one; a lower number replaces the vehicle in
    // place.
    if (slot == g_nCars) {
        if (g_pCarList)
            g_pCarList->AddCar(true);
        else
            ++g_nCars;
    }
    InitWertByIndex(L"", slot, inUse ? 1 : 0, 1);
    CCar& car = g_Cars[slot];
    // Set after InitWertByIndex, so that nothing it does to the slot can replace the driver
    // entered here.
    car.m_strDriver = driver;
    car.ApplyUserValues();

    const Row& row = rows[static_cast<size_t>(selectedRow)];
    // m_table still stands on the record SelectVehicle fetched; the other databases are read again
    // by kind, model name and row data.
    if (IsKzv())
        ApplyKZVRecord(m_table, slot);
    else
        ReadRecordByKind(detectedKind, owner, currentText, slot, static_cast<int>(row.data), 0);

    // The vehicle keeps where it came from: the kind of database and the record, by its
    // m_Kennummer or else by its row in the list.
    car.m_nValuesAfterTexts[0] = GetDBaseType(label, detectedKind);
    car.m_nValuesAfterTexts[1] = IsKzv() ? static_cast<int32_t>(row.data) : selectedRow;

    car.ModelToUser();
    car.InitBrakeForceDist();
    car.MakeBoxName(slot);
    car.m_SimStatus = CarCopiedData::Active;

    // Moves on to the next free slot, so that several vehicles can be loaded one after another.
    NextFreeSlot();
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
    return kLoaded;
}

// Closes whichever database is in use and hides the values window again; the record text in it is
// of no use once the choice is over.
void VehicleDbBrowser::Finish()
{
    if (!IsKzv()) DbfClose();
    if (CColvexApp* app = AppIfAny()) {
        app->UpdateValuesWnd();
        app->ShowValuesWnd(0);
        app->EnableValuesWnd(1);
    }
    m_table.Close();
}
