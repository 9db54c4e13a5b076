/*
 * Checks a table's header against the length of the file, then serves one record at a time from a
 * buffer. Open lets ReadHeader fill a fresh reader and moves it over the old one once the header
 * has passed. After that the order is ReadRecord, then GetValue, which cuts a field out of the
 * buffered record at the offset worked out from the header. The free functions at the end act on
 * g_DbfReader, so their callers share one open file and one current record.
 */
#include "program/model/vehicledata/DbfReader.h"

#include "platform/fw/CodePage.h"
#include "program/core/MessageBoxes.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include <sys/types.h>

DbfReader g_DbfReader;

namespace {

constexpr uint32_t kFixedHeader = 32;
constexpr uint32_t kDescriptorSize = 32;
constexpr size_t kNameBytes = 11;

// Low byte first: the bytes 0x41 0x01 give 0x01, then 0x0141 = 321.
uint32_t Le(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Bytes of 128 and above do not count as blank, whether char is signed or not.
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The view points into the caller's text, which has to outlive it.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool Refuse(std::string* reason, const char* why)
{
    if (reason) *reason = why;
    return false;
}

} // namespace

DbfReader::OpenResult DbfReader::Open(const std::filesystem::path& path, std::string* reason)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return OpenResult::Missing;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        Refuse(reason, "the file cannot be opened for reading");
        return OpenResult::Refused;
    }
    DbfReader next;
    if (!next.ReadHeader(file.get(), reason)) return OpenResult::Refused;

    // Up to here a refusal leaves this object untouched, and the local handle closes the file.
    next.m_file = std::move(file);
    next.m_path = path;
    next.m_fileName = path.filename().string();
    for (char& c : next.m_fileName)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    *this = std::move(next);
    // The move has closed the earlier file and set the current record to 0, so GetValue stays
    // empty until a record is read.
    return OpenResult::Opened;
}

bool DbfReader::ReadHeader(std::FILE* file, std::string* reason)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return Refuse(reason, "the file cannot be read");
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return Refuse(reason, "the file cannot be read");
    const uint64_t fileSize = static_cast<uint64_t>(end);

    unsigned char fixed[kFixedHeader];
    if (fileSize < kFixedHeader || std::fread(fixed, 1, kFixedHeader, file) != kFixedHeader)
        return Refuse(reason, "the file is shorter than a dBASE header");
    const uint32_t headerCount = Le(fixed + 4, 4);
    m_headerLength = static_cast<uint16_t>(Le(fixed + 8, 2));
    m_recordLength = static_cast<uint16_t>(Le(fixed + 10, 2));
    if (m_headerLength < kFixedHeader) return Refuse(reason, "the header length is below 32 bytes");
    if (m_headerLength > fileSize) return Refuse(reason, "the header length passes the end of the file");
    // A length of 0 would be divided by below, and the buffer size of length - 1 would wrap.
    if (m_recordLength == 0) return Refuse(reason, "the record length is 0");

    std::string header(m_headerLength - kFixedHeader, '\0');
    if (!header.empty() && std::fread(header.data(), 1, header.size(), file) != header.size())
        return Refuse(reason, "the header cannot be read");

    uint32_t offset = 0;
    // The loop ends when 4 bytes or fewer are left, which leaves room for an end mark: a header of
    // 97 bytes gives descriptors at 32 and 64 and stops at 96. A rest of 5 to 31 bytes is refused.
    for (uint32_t at = kFixedHeader; at + 4 < m_headerLength; at += kDescriptorSize) {
        if (at + kDescriptorSize > m_headerLength) return Refuse(reason, "the field descriptors do not fit the header");
        const auto* d = reinterpret_cast<const unsigned char*>(header.data()) + (at - kFixedHeader);
        DbfFieldDesc field;
        for (size_t i = 0; i < kNameBytes && d[i] != 0 && d[i] < 128; ++i) field.name += static_cast<char>(d[i]);
        field.type = static_cast<char>(d[11]);
        field.length = d[16];
        field.decimals = d[17];
        // Summed from the lengths before it: fields of 10, 4 and 6 bytes start at 0, 10 and 14.
        // The sum may pass the record length, which GetValue tests for.
        field.offset = offset;
        offset += field.length;
        m_fields.push_back(std::move(field));
    }

    // A header that claims more records than the file holds is cut to the
    // whole records there are.
    const uint64_t whole = (fileSize - m_headerLength) / m_recordLength;
    // With a file of 1000 bytes, a header of 97 and records of 100, a claimed count of 12 becomes
    // 9.
    m_recordCount = static_cast<int64_t>(std::min<uint64_t>(headerCount, whole));
    m_record.assign(m_recordLength - 1u, '\0');
    return true;
}

void DbfReader::Close()
{
    *this = DbfReader();
}

bool DbfReader::ReadRecord(int64_t n)
{
    if (!m_file || n < 1 || n > m_recordCount) return false;
    // The + 1 skips the deletion flag: header length 97, record length 50 and n = 3 give 97 + 100
    // + 1 = 198.
    const int64_t at = int64_t{m_headerLength} + (n - 1) * int64_t{m_recordLength} + 1;
    // Read into a local first, so that a short read leaves m_record and m_current matching each
    // other.
    std::string record(m_recordLength - 1u, '\0');
    if (fseeko(m_file.get(), static_cast<off_t>(at), SEEK_SET) != 0) return false;
    if (!record.empty() && std::fread(record.data(), 1, record.size(), m_file.get()) != record.size()) return false;
    m_record = std::move(record);
    m_current = n;
    return true;
}

int DbfReader::FindField(std::string_view name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (Trimmed(m_fields[i].name) == name) return static_cast<int>(i);
    return -1;
}

std::string DbfReader::GetValue(int field) const
{
    if (field < 0 || static_cast<size_t>(field) >= m_fields.size() || m_current == 0) return {};
    const DbfFieldDesc& f = m_fields[static_cast<size_t>(field)];
    if (f.type == 'M') return {};
    if (uint64_t{f.offset} + f.length > m_record.size()) return {};
    std::string value = m_record.substr(f.offset, f.length);
    value.resize(std::strlen(value.c_str()));
    return value;
}

// After false the reader still holds the table it had before, if there was one.
bool DbfOpen(const std::filesystem::path& path)
{
    std::string reason;
    switch (g_DbfReader.Open(path, &reason)) {
    case DbfReader::OpenResult::Opened: return true;
    case DbfReader::OpenResult::Missing: return false;
    case DbfReader::OpenResult::Refused: break;
    }
    ErrorBoxText(kStrDbfOpenFailed, L"(" + fw::FromUtf8(path.string()) + L": " + fw::FromUtf8(reason) + L")");
    return false;
}

void DbfClose()
{
    g_DbfReader.Close();
}

bool DbfReadRecord(int64_t n)
{
    return g_DbfReader.ReadRecord(n);
}

int DbfFindField(std::string_view name)
{
    return g_DbfReader.FindField(name);
}

std::string DbfGetValue(int field)
{
    return g_DbfReader.GetValue(field);
}

char DbfTrim(std::string& text)
{
    const std::string_view kept = Trimmed(text);
    // The kept view points into text, so the copy is made before text is assigned.
    text = std::string(kept);
    return text.empty() ? '\0' : text.front();
}
