#pragma once
// The record set over one table of one SQLite database: derived classes name
// the table, bind its columns by name to their members and give the default
// database; the table selects the rows that match an optional condition in an
// optional order and copies each row into the bound members.
//
// The filter and sort are program text. Values that come from the user or
// from a database go into the filter as '?' placeholders with their values in
// m_FilterParams; the count query, the select and Execute all bind them.
#include "program/app/DateTimeValue.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct SQLiteBlob {
    std::vector<uint8_t> data;

    // Drops the old bytes; copies length bytes when source is given and length > 0.
    void Assign(const void* source, int32_t length);
    int32_t Length() const { return static_cast<int32_t>(data.size()); }
};

enum SQLiteFieldType : int32_t {
    kFieldString = 1,
    kFieldInt = 2,
    kFieldDouble = 3,
    kFieldBlob = 4,
    kFieldDate = 5,
};

struct SQLiteField {
    int32_t type = 0;
    void* address = nullptr;
    int32_t ordinal = -1; // the result column; -1 when unmatched
    std::wstring name;
};

// A bound value: null, integer, double or text.
using SQLiteParam = std::variant<std::monostate, int64_t, double, std::wstring>;

class SQLiteTbl {
public:
    SQLiteTbl();
    virtual ~SQLiteTbl();
    SQLiteTbl(const SQLiteTbl&) = delete;
    SQLiteTbl& operator=(const SQLiteTbl&) = delete;

    virtual std::wstring GetTableName() const = 0;
    virtual int32_t GetFieldCount() const { return m_nFields; }
    // Opens the file read-only, never creating it; with null, opens the
    // default database and runs the query.
    virtual bool Open(const wchar_t* path);
    // Copies the current row into the bound members; nothing unless the last
    // step gave a row.
    virtual void ReadRecord(sqlite3_stmt* statement);

    bool Close();
    bool Requery();
    bool Execute(const std::wstring& sql);
    int32_t GetRecordCount();
    bool MoveNext();
    bool IsBOF() const;
    bool IsEOF() const;

    void BindField(int index, const std::wstring& column, int type, void* member);
    void BindString(int index, const std::wstring& column, std::wstring* member);
    void BindInt(int index, const std::wstring& column, int32_t* member);
    void BindDouble(int index, const std::wstring& column, double* member);
    void BindDate(int index, const std::wstring& column, DateTimeValue* member);
    void ClearFields();

    std::wstring GetFieldValue(int column) const;
    std::wstring GetFieldName(int column) const;
    int GetColumnCount() const;
    int Step();
    // Whether the last step gave a row to read.
    bool IsRowReady() const { return m_bRowReady; }
    std::wstring DumpRecord() const;

    std::wstring BuildSelect(bool rowIdOnly, bool withFilter, bool withSort) const;
    // The count query the record count runs.
    std::wstring BuildCount() const;

    bool IsOpen() const { return m_bOpen != 0; }
    const std::wstring& GetPath() const { return m_strPath; }
    const std::vector<SQLiteField>& GetFields() const { return m_Fields; }

    std::wstring m_strFilter;
    std::wstring m_strSort;
    std::vector<SQLiteParam> m_FilterParams;

protected:
    int32_t m_nFields = 0;
    std::wstring m_strDefaultPath;

private:
    bool MapColumns();
    // Prepares sql; null on failure.
    sqlite3_stmt* Prepare(const std::wstring& sql) const;
    // Binds the filter values; false when the statement's placeholders do not
    // match them.
    bool BindParams(sqlite3_stmt* statement) const;
    int StepCurrent();
    void FinalizeCurrent();

    sqlite3_stmt* m_pStatement = nullptr;
    sqlite3* m_pDatabase = nullptr;
    std::vector<SQLiteField> m_Fields;
    int32_t m_bOpen = 0;
    int32_t m_nRecordCount = 0;
    int32_t m_nCurrentRecord = -1;
    int32_t m_nColumns = 0;
    int32_t m_bColumnsMapped = 0;
    std::vector<int32_t> m_RowBuffer;
    int32_t m_nState[3] = {0, 0, 0};
    bool m_bRowReady = false;
    std::wstring m_strPath;
};
