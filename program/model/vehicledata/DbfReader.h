#pragma once
// Reads the older vehicle databases, dBASE III tables: one file at a time,
// records by number, the raw 8-bit text of a field by name. The files come
// from outside: every size in the header is checked against the file, and a
// file that cannot be read is refused whole, leaving the open one as it was.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DbfFieldDesc {
    std::string name;   // up to the first byte that is 0 or 128 and above
    char type = 0;      // 'M' for a memo field
    uint8_t length = 0; // bytes in the record
    uint8_t decimals = 0;
    uint32_t offset = 0; // in the record, after the deletion flag
};

class DbfReader {
public:
    enum class OpenResult { Opened, Missing, Refused };

    // Missing when the file does not exist (nothing changes); Refused with the
    // reason when it cannot be read or its header does not fit the file (the
    // open file, if any, stays open). Opened replaces the open file.
    OpenResult Open(const std::filesystem::path& path, std::string* reason = nullptr);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // false for n outside 1 .. record count and for a short read; the record
    // read last then stays current.
    bool ReadRecord(int64_t n);
    // The first field whose name, trimmed, equals the name exactly; -1 for none.
    int FindField(std::string_view name) const;
    // The field's raw bytes in the current record, up to a 0 byte; empty for
    // no field, a memo field, and a field that passes the end of the record.
    std::string GetValue(int field) const;

    const std::filesystem::path& Path() const { return m_path; }
    // The file's name with extension in upper case.
    const std::string& FileName() const { return m_fileName; }
    // Deleted records count: their flag is not looked at.
    int64_t RecordCount() const { return m_recordCount; }
    uint16_t HeaderLength() const { return m_headerLength; }
    uint16_t RecordLength() const { return m_recordLength; }
    int64_t CurrentRecord() const { return m_current; }
    const std::vector<DbfFieldDesc>& Fields() const { return m_fields; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    bool ReadHeader(std::FILE* file, std::string* reason);

    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::filesystem::path m_path;
    std::string m_fileName;
    int64_t m_recordCount = 0; // only records that lie wholly in the file
    uint16_t m_headerLength = 0;
    uint16_t m_recordLength = 0;
    std::vector<DbfFieldDesc> m_fields;
    int64_t m_current = 0; // 0: none read yet
    std::string m_record;  // the current record without its deletion flag
};

// The program's one reader, used from the user-interface thread.
extern DbfReader g_DbfReader;

// Text shown when a database file cannot be opened.
constexpr uint32_t kStrDbfOpenFailed = 1135;

// The operations on the program's reader. DbfOpen shows the error box with
// the reason for a file that cannot be read; a missing file is skipped silently.
bool DbfOpen(const std::filesystem::path& path);
void DbfClose();
bool DbfReadRecord(int64_t n);
int DbfFindField(std::string_view name);
std::string DbfGetValue(int field);
// Removes white space at both ends in place; gives the first character left
// (0 for an empty text).
char DbfTrim(std::string& text);
