#pragma once
// dBASE III files built from the format's description: a 32-byte header,
// 32-byte field descriptors, 0x0D, the records each behind its deletion flag,
// and 0x1A at the end; and a folder for them with the English texts loaded
// and the message boxes recorded.
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/model/vehicledata/DbfReader.h"
#include "tests/support/Bytes.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dbf_test {

struct Field {
    std::string name;
    char type = 'C';
    int length = 10;
};

struct Record {
    std::vector<std::string> values; // padded with blanks to the field lengths
    char flag = ' ';                 // '*' for a deleted record
};

inline std::string DbfBytes(const std::vector<Field>& fields, const std::vector<Record>& records)
{
    using test_support::Le16;
    using test_support::Le32;
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.length;
    std::string out = test_support::Bytes({0x03, 126, 12, 15});
    out += Le32(static_cast<uint32_t>(records.size()));
    out += Le16(static_cast<uint16_t>(32 + 32 * fields.size() + 1));
    out += Le16(static_cast<uint16_t>(recordLength));
    out += std::string(20, '\0');
    for (const Field& f : fields) {
        std::string name = f.name;
        name.resize(11, '\0');
        out += name;
        out += f.type;
        out += std::string(4, '\0');
        out += static_cast<char>(f.length);
        out += std::string(15, '\0');
    }
    out += '\x0D';
    for (const Record& r : records) {
        out += r.flag;
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string v = i < r.values.size() ? r.values[i] : std::string();
            v.resize(static_cast<size_t>(fields[i].length), ' ');
            out += v;
        }
    }
    out += '\x1A';
    return out;
}

// A file of manufacturer and model fields, one record per pair.
inline std::string MakesFile(const std::vector<std::pair<std::string, std::string>>& rows,
                             const std::string& makeField = "HERSTELLER", const std::string& modelField = "VERKBEZ")
{
    std::vector<Record> records;
    for (const auto& [make, model] : rows) records.push_back({{make, model}});
    return DbfBytes({{makeField, 'C', 20}, {modelField, 'C', 20}}, records);
}

class DbfReaderTest : public ::testing::Test {
protected:
    DbfReaderTest()
    {
        m_app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
    }
    ~DbfReaderTest() override { DbfClose(); }

    void SetUp() override { ASSERT_TRUE(m_bLoaded) << "eng64.lng did not load"; }

    std::filesystem::path Write(const std::string& name, const std::string& bytes)
    {
        m_folder.Write(name, bytes);
        return m_folder / name;
    }

    KZVLib::CKZVWinApp m_app;
    fw::ScopedRecordingMessages m_messages;
    test_support::TempFolder m_folder;
    bool m_bLoaded = false;
};

} // namespace dbf_test
