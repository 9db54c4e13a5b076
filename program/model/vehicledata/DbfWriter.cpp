/*
 * Builds the complete new table in memory and hands it over in a single write at the end, after
 * the checks have passed. A reader of its own supplies the template's layout, so the table open in
 * g_DbfReader is not disturbed. The template's bytes are kept up to its last whole record, the new
 * records are laid out by the field offsets, and the count in the header is set to match.
 */
#include "program/model/vehicledata/DbfWriter.h"

#include "platform/fw/TempFolder.h"
#include "program/model/vehicledata/DbfReader.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

bool Fail(std::string* error, std::string why)
{
    if (error) *error = std::move(why);
    return false;
}

// A file that cannot be opened gives an empty string; the size test in the caller catches it,
// since a header has at least 32 bytes.
std::string ReadWhole(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool WriteDbfFromTemplate(const std::filesystem::path& templateFile, const std::filesystem::path& target,
                          const std::vector<DbfRecordValues>& records,
                          const std::vector<std::string>& requiredCharFields, std::string* error)
{
    DbfReader table;
    std::string reason;
    switch (table.Open(templateFile, &reason)) {
    case DbfReader::OpenResult::Opened: break;
    case DbfReader::OpenResult::Missing: return Fail(error, "the template " + templateFile.string() + " is missing");
    case DbfReader::OpenResult::Refused: return Fail(error, "the template " + templateFile.string() + ": " + reason);
    }
    // Gives -1 both for a missing field and for one of another type.
    const auto charField = [&](const std::string& name) {
        const int i = table.FindField(name);
        return i >= 0 && table.Fields()[static_cast<size_t>(i)].type == 'C' ? i : -1;
    };
    for (const std::string& name : requiredCharFields)
        if (charField(name) < 0) return Fail(error, "the template has no character field " + name);

    // The template as far as its header and whole records go; what followed
    // them (its end-of-file byte) comes after the new records.
    std::string bytes = ReadWhole(templateFile);
    // A header of 97 bytes and 10 records of 50 keep 597 bytes; the 64-bit product does not wrap
    // for large tables.
    const uint64_t kept = table.HeaderLength() + uint64_t(table.RecordCount()) * table.RecordLength();
    if (bytes.size() < kept) return Fail(error, "the template cannot be read");
    bytes.resize(kept);

    const uint64_t total = uint64_t(table.RecordCount()) + records.size();
    if (total > UINT32_MAX) return Fail(error, "too many records for one table");
    for (const DbfRecordValues& values : records) {
        // Starting from blanks sets the deletion flag and the fields that get no value.
        std::string record(table.RecordLength(), ' ');
        for (const auto& [name, value] : values) {
            const int i = charField(name);
            if (i < 0) return Fail(error, "the template has no character field " + name);
            const DbfFieldDesc& f = table.Fields()[static_cast<size_t>(i)];
            if (uint64_t{f.offset} + f.length + 1 > record.size())
                return Fail(error, "the template's field " + name + " passes the end of its record");
            // Cut, then padded, so the piece has exactly the field's width and replace moves
            // nothing behind it: at width 5, "Passat" becomes "Passa" and "VW" gets three blanks.
            std::string padded = value.substr(0, f.length);
            padded.resize(f.length, ' ');
            record.replace(f.offset + 1, f.length, padded);
        }
        bytes += record;
    }
    // Low byte first into bytes 4 to 7, where ReadHeader reads the count: 300 is stored as 2C 01
    // 00 00.
    for (int b = 0; b < 4; ++b) bytes[4 + static_cast<size_t>(b)] = static_cast<char>((total >> (8 * b)) & 0xFF);
    bytes += '\x1A';

    if (!fw::ReplaceFileContents(target, bytes))
        return Fail(error, "the table " + target.string() + " cannot be written");
    return true;
}
