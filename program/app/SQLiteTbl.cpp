/*
 * Reads one table row by row through a single current statement and copies the columns into
 * members bound by name. Fields are bound first; Open then gives the database, and Requery matches
 * the columns, counts the rows, prepares the select and reads the first row. MoveNext steps on
 * until IsEOF, which compares a position with that count and not with SQLite's own end. Execute
 * puts a statement of the caller's in place of the select, and Step walks its rows.
 */
#include "program/app/SQLiteTbl.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/StoredPath.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cwchar>

namespace {

// SQL NULL becomes an empty string. The text is asked for before its length, so that the length
// counts the UTF-8 bytes; the result is a copy, since SQLite's pointer lasts only until the next
// step.
std::wstring ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return fw::FromUtf8(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))));
}

// "%d-%d-%d": three decimal numbers, each after optional white space and a
// sign, joined by hyphens with nothing between.
int ScanDate(const std::wstring& text, long parts[3])
{
    const wchar_t* p = text.c_str();
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (*p != L'-') return k;
            ++p;
        }
        wchar_t* end = nullptr;
        parts[k] = std::wcstol(p, &end, 10);
        if (end == p) return k;
        p = end;
    }
    return 3;
}

// Matters where long has 64 bits: 3000000000 becomes 2147483647 instead of wrapping to a negative
// number.
int ClampInt(long value)
{
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
}

} // namespace

void SQLiteBlob::Assign(const void* source, int32_t length)
{
    data.clear();
    if (source && length > 0) {
        const auto* bytes = static_cast<const uint8_t*>(source);
        data.assign(bytes, bytes + length);
    }
}

SQLiteTbl::SQLiteTbl() = default;

SQLiteTbl::~SQLiteTbl()
{
    if (m_bOpen || m_pDatabase) Close();
    FinalizeCurrent();
}

// With null the result tells only whether the file was opened, not whether the query worked. An
// open table refuses a second file until Close.
bool SQLiteTbl::Open(const wchar_t* path)
{
    if (!path) {
        const std::wstring defaultPath = m_strDefaultPath;
        const bool opened = Open(defaultPath.c_str());
        Requery();
        return opened;
    }
    if (m_bOpen || m_pDatabase) return false;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(fw::ToUtf8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK || !db) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        if (db) sqlite3_close(db);
        return false;
    }
    m_pDatabase = db;
    m_bOpen = 1;
    m_strPath = path;
    return true;
}

// The statement goes first, because sqlite3_close refuses a database with unfinished statements.
// The column mapping is dropped so that the next file is matched anew; bound members keep their
// last values.
bool SQLiteTbl::Close()
{
    FinalizeCurrent();
    if (!m_bOpen && !m_pDatabase) return true;
    sqlite3_close(m_pDatabase);
    m_pDatabase = nullptr;
    m_bOpen = 0;
    m_bColumnsMapped = 0;
    m_strPath.clear();
    return true;
}

// Brackets let the table name contain spaces; filter and sort go in as written. Table Cars with
// filter "Year > ?" and sort "Name" gives SELECT * FROM [Cars] WHERE Year > ? ORDER BY Name.
std::wstring SQLiteTbl::BuildSelect(bool rowIdOnly, bool withFilter, bool withSort) const
{
    std::wstring sql = (rowIdOnly ? L"SELECT ROWID FROM [" : L"SELECT * FROM [") + GetTableName() + L"]";
    if (withFilter && !m_strFilter.empty()) sql += L" WHERE " + m_strFilter;
    if (withSort && !m_strSort.empty()) sql += L" ORDER BY " + m_strSort;
    return sql;
}

std::wstring SQLiteTbl::BuildCount() const
{
    std::wstring sql = L"SELECT COUNT (*) FROM [" + GetTableName() + L"]";
    if (!m_strFilter.empty()) sql += L" WHERE " + m_strFilter;
    return sql;
}

// The caller owns the statement and must finalize it. SQLite compiles just the first statement of
// the text.
sqlite3_stmt* SQLiteTbl::Prepare(const std::wstring& sql) const
{
    if (!m_pDatabase) return nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_pDatabase, fw::ToUtf8(sql).c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// A statement without placeholders passes even when filter values are set, so Execute can run
// plain SQL beside a filter. Otherwise the numbers must agree: two placeholders with one value
// fail.
bool SQLiteTbl::BindParams(sqlite3_stmt* statement) const
{
    const int placeholders = sqlite3_bind_parameter_count(statement);
    if (placeholders == 0) return true;
    if (static_cast<size_t>(placeholders) != m_FilterParams.size()) return false;
    for (int i = 0; i < placeholders; ++i) {
        const SQLiteParam& param = m_FilterParams[static_cast<size_t>(i)];
        int rc;
        // SQLite numbers placeholders from 1, the vector from 0. The converted text is a
        // temporary, so SQLITE_TRANSIENT makes SQLite take its own copy.
        if (const auto* n = std::get_if<int64_t>(&param))
            rc = sqlite3_bind_int64(statement, i + 1, *n);
        else if (const auto* d = std::get_if<double>(&param))
            rc = sqlite3_bind_double(statement, i + 1, *d);
        else if (const auto* s = std::get_if<std::wstring>(&param))
            rc = sqlite3_bind_text(statement, i + 1, fw::ToUtf8(*s).c_str(), -1, SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(statement, i + 1);
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

void SQLiteTbl::FinalizeCurrent()
{
    if (m_pStatement) sqlite3_finalize(m_pStatement);
    m_pStatement = nullptr;
    m_bRowReady = false;
}

// Needs a current statement. Every step of it goes through here, which keeps m_bRowReady true
// exactly while there is a row to read.
int SQLiteTbl::StepCurrent()
{
    const int rc = sqlite3_step(m_pStatement);
    m_bRowReady = rc == SQLITE_ROW;
    return rc;
}

// Runs on a statement of its own, so the current row stays where it is. A failure gives 0, the
// same as an empty table.
int32_t SQLiteTbl::GetRecordCount()
{
    if (!m_bOpen && !m_pDatabase) return 0;
    sqlite3_stmt* statement = Prepare(BuildCount());
    if (!statement) return 0;
    int32_t count = 0;
    if (BindParams(statement) && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (text) count = ClampInt(std::strtol(text, nullptr, 10));
    }
    sqlite3_finalize(statement);
    return count;
}

// The select is prepared but never stepped, so its placeholders need no values here. Names match
// without regard to case. If two fields name the same column, the first takes it and the other
// stays at -1.
bool SQLiteTbl::MapColumns()
{
    if (!m_bOpen || !m_pDatabase || m_Fields.empty() || GetFieldCount() <= 0) return false;
    sqlite3_stmt* statement = Prepare(BuildSelect(false, true, true));
    if (!statement) return false;
    m_nColumns = sqlite3_column_count(statement);
    for (auto& field : m_Fields) field.ordinal = -1;
    for (int i = 0; i < m_nColumns; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        if (!name) continue;
        const std::wstring column = fw::FromUtf8(name);
        for (auto& field : m_Fields) {
            if (fw::SameNameNoCase(field.name, column)) {
                field.ordinal = i;
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    m_bColumnsMapped = 1;
    return true;
}

// True with no matching rows as well; IsEOF then tells the caller there is nothing to read.
bool SQLiteTbl::Requery()
{
    if (!m_bOpen || !m_pDatabase) return false;
    m_nState[0] = 0;
    if (!m_bColumnsMapped && !MapColumns()) return false;
    m_nRecordCount = GetRecordCount();
    m_nCurrentRecord = 1;
    m_RowBuffer.assign(static_cast<size_t>(m_nRecordCount) + 5000, 0);
    if (m_nRecordCount > 0) {
        FinalizeCurrent();
        m_pStatement = Prepare(BuildSelect(false, true, true));
        if (!m_pStatement || !BindParams(m_pStatement)) {
            // Rows were counted but cannot be read (a sort the count query
            // leaves out may fail): report the end, or a reading loop never stops.
            FinalizeCurrent();
            m_nRecordCount = 0;
            return false;
        }
        // The first row is in the members on return, so a loop reads them before its first
        // MoveNext.
        if (StepCurrent() == SQLITE_ROW) ReadRecord(m_pStatement);
    }
    return true;
}

// Leaves the record count and position alone, so IsEOF does not describe this result; use Step and
// IsRowReady. Ordinals come from the table's select, so a statement meant to fill the members must
// return its columns in that order. No row at all still counts as success.
bool SQLiteTbl::Execute(const std::wstring& sql)
{
    if (!m_bOpen || !m_pDatabase) return false;
    FinalizeCurrent();
    if (!m_bColumnsMapped) MapColumns();
    m_pStatement = Prepare(sql);
    if (!m_pStatement) return false;
    if (!BindParams(m_pStatement)) {
        FinalizeCurrent();
        return false;
    }
    const int rc = StepCurrent();
    if (rc == SQLITE_ROW) ReadRecord(m_pStatement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Loops must test IsEOF, not this result: with 3 rows the third call moves to position 4 and still
// returns true, and the fourth returns false. Past the last row the members keep that row's
// values.
bool SQLiteTbl::MoveNext()
{
    if (!m_bOpen || !m_pDatabase || m_nCurrentRecord > m_nRecordCount || !m_pStatement) return false;
    ++m_nCurrentRecord;
    if (StepCurrent() == SQLITE_ROW) ReadRecord(m_pStatement);
    return true;
}

bool SQLiteTbl::IsEOF() const
{
    return m_nRecordCount == 0 || m_nCurrentRecord > m_nRecordCount;
}

// Also true while standing on the first row, since positions start at 1.
bool SQLiteTbl::IsBOF() const
{
    return m_nRecordCount == 0 || m_nCurrentRecord <= 1;
}

void SQLiteTbl::ReadRecord(sqlite3_stmt* statement)
{
    if (!m_bOpen || !m_pDatabase || m_Fields.empty() || !statement) return;
    // For a statement other than the current one, the caller must have stepped it to a row.
    if (statement == m_pStatement && !m_bRowReady) return;
    // Fields without a usable column would otherwise show the previous row's values.
    ClearFields();
    const int columns = sqlite3_column_count(statement);
    for (const auto& field : m_Fields) {
        // Execute may return fewer columns than were mapped, hence the upper bound.
        if (!field.address || field.ordinal < 0 || field.ordinal >= columns) continue;
        const int column = field.ordinal;
        switch (field.type) {
        case kFieldString: *static_cast<std::wstring*>(field.address) = ColumnText(statement, column); break;
        case kFieldInt: *static_cast<int32_t*>(field.address) = sqlite3_column_int(statement, column); break;
        case kFieldDouble: *static_cast<double*>(field.address) = sqlite3_column_double(statement, column); break;
        case kFieldBlob: {
            const void* bytes = sqlite3_column_blob(statement, column);
            const int length = sqlite3_column_bytes(statement, column);
            if (bytes && length > 0) static_cast<SQLiteBlob*>(field.address)->Assign(bytes, length);
            break;
        }
        case kFieldDate: {
            auto& date = *static_cast<DateTimeValue*>(field.address);
            long parts[3];
            // Fewer than three numbers, as from NULL or "2020-05", give the default date.
            if (ScanDate(ColumnText(statement, column), parts) == 3)
                SetDateTimeChecked(date, ClampInt(parts[0]), ClampInt(parts[1]), ClampInt(parts[2]), 0, 0, 0);
            else
                date = DateTimeValue{};
            break;
        }
        default: break;
        }
    }
    m_nState[1] = m_nState[2] = 0;
}

void SQLiteTbl::ClearFields()
{
    if (!m_bOpen || !m_pDatabase || m_Fields.empty()) return;
    for (const auto& field : m_Fields) {
        if (!field.address) continue;
        switch (field.type) {
        case kFieldString: static_cast<std::wstring*>(field.address)->clear(); break;
        case kFieldInt: *static_cast<int32_t*>(field.address) = 0; break;
        case kFieldDouble: *static_cast<double*>(field.address) = 0.0; break;
        case kFieldBlob: static_cast<SQLiteBlob*>(field.address)->Assign(nullptr, 0); break;
        case kFieldDate: *static_cast<DateTimeValue*>(field.address) = DateTimeValue{}; break;
        default: break;
        }
    }
}

// The first call sizes the list from GetFieldCount, so the count must be set before; an index
// outside it is ignored. The member must have the type that ReadRecord casts to and outlive its
// use here. A field bound after the columns were mapped stays unread until the table is closed and
// queried again.
void SQLiteTbl::BindField(int index, const std::wstring& column, int type, void* member)
{
    if (index < 0) return;
    const int32_t count = GetFieldCount();
    if (m_Fields.empty() && count > 0) m_Fields.resize(static_cast<size_t>(count));
    if (m_Fields.empty() || index >= count || static_cast<size_t>(index) >= m_Fields.size()) return;
    m_Fields[static_cast<size_t>(index)] = SQLiteField{type, member, -1, column};
}

// The typed forms keep type code and member in step; a blob goes through BindField directly.
void SQLiteTbl::BindString(int index, const std::wstring& column, std::wstring* member)
{
    BindField(index, column, kFieldString, member);
}

void SQLiteTbl::BindInt(int index, const std::wstring& column, int32_t* member)
{
    BindField(index, column, kFieldInt, member);
}

void SQLiteTbl::BindDouble(int index, const std::wstring& column, double* member)
{
    BindField(index, column, kFieldDouble, member);
}

void SQLiteTbl::BindDate(int index, const std::wstring& column, DateTimeValue* member)
{
    BindField(index, column, kFieldDate, member);
}

// The column is the position in the result, not the index used for binding.
std::wstring SQLiteTbl::GetFieldValue(int column) const
{
    if (!m_pStatement || !m_bRowReady || column < 0 || column >= GetColumnCount()) return {};
    return ColumnText(m_pStatement, column);
}

std::wstring SQLiteTbl::GetFieldName(int column) const
{
    if (!m_pStatement || column < 0 || column >= GetColumnCount()) return {};
    const char* name = sqlite3_column_name(m_pStatement, column);
    return name ? fw::FromUtf8(name) : std::wstring();
}

int SQLiteTbl::GetColumnCount() const
{
    return m_pStatement ? sqlite3_column_count(m_pStatement) : 0;
}

// Does not fill the members; ReadRecord does that. Without a statement it gives 1, the value of
// SQLITE_ERROR.
int SQLiteTbl::Step()
{
    if (!m_pStatement) return 1;
    return StepCurrent();
}

std::wstring SQLiteTbl::DumpRecord() const
{
    std::wstring dump;
    for (int i = 0; i < GetColumnCount(); ++i) dump += GetFieldName(i) + L"\t" + GetFieldValue(i) + L"\r\n";
    return dump;
}
