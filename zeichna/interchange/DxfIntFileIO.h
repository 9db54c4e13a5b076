#pragma once
// The drawing library's own exchange file (".IDF"). The text variant
// ("DXFINTERNFILE", versions 100 to 108) is read only; the binary variant
// ("DXFINTERNFILE_BINARY") is read in versions 100 to 108 and written in 108.
// Six tables of fixed records (lines, circles, traces, arcs, texts, solids)
// come first; from version 106 the drawing's object storage follows, from 108
// chunks that the reader skips.
//
// A file is read whole before the drawing changes: a damaged table, a count
// the file cannot hold or a failed object storage gives 0 and leaves the
// drawing as it was, as does the user's Cancel in the progress window a long
// binary read shows.
#include <cstdint>
#include <string>

namespace Zeichna {

class CBinInputFile;
class CBinOutputFile;
class CDxfDraw;

namespace idf {
struct Tables;
class TextLines;
} // namespace idf

class CDxfIntFileIO {
public:
    static constexpr int32_t kOldestVersion = 100;
    static constexpr int32_t kNewestVersion = 108;
    static constexpr int32_t kObjectStorageVersion = 0x13131442;

    CDxfIntFileIO();
    virtual ~CDxfIntFileIO();
    CDxfIntFileIO(const CDxfIntFileIO&) = delete;
    CDxfIntFileIO& operator=(const CDxfIntFileIO&) = delete;

    // Read into or written from; not owned.
    CDxfDraw* m_pDraw = nullptr;

    // 1 read, 0 failed (drawing unchanged). The append flag reaches only the
    // object storage: true merges its symbol tables, false replaces them.
    int Read(const std::wstring& path, bool append);
    // The file opens and its first 20 bytes are the binary header exactly.
    bool IsBinaryFile(const std::wstring& path) const;
    int ReadBinary(const std::wstring& path, bool append);
    // 1 when the whole file was written and put in place of the target; 0
    // leaves an existing target untouched.
    int Write(const std::wstring& path);
    // The solid table of a written file: no records and the texture names.
    int WriteTextureTable(CBinOutputFile& file) const;

private:
    int ReadText(idf::TextLines& lines);
    // The six tables, parsed in file order; false when one is damaged.
    static bool ReadTextTables(idf::TextLines& lines, int32_t version, idf::Tables& tables);
    static bool ReadBinaryTables(CBinInputFile& file, int32_t version, idf::Tables& tables);
    // Appends what the tables hold.
    void AppendTables(const idf::Tables& tables);
};

} // namespace Zeichna
