/*
 * Moves a drawing in and out of the exchange format, parsing a file's tables into an idf::Tables
 * before AppendTables puts entities into the drawing behind m_pDraw. Read chooses the path by the
 * first 20 bytes: text goes through TextLines and ReadTextTables, binary through CBinInputFile and
 * ReadBinaryTables. The binary path then goes on to the object storage and the chunks, with an
 * AppendRollback taken before the first append so that a failure there can be undone. Write
 * produces the binary form alone, in a temporary file that replaces the target as the last step.
 * Read, ReadBinary and Write return 0 while m_pDraw is null.
 */
#include "zeichna/interchange/DxfIntFileIO.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/FwException.h"
#include "platform/fw/ProgressReport.h"
#include "platform/fw/TempFolder.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/GlobTrafficLightDefinition.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/interchange/DxfIntFileTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <unordered_map>

namespace Zeichna {

namespace {

constexpr uint32_t kBufferSize = 65536;
constexpr char kBinaryHeader[] = "DXFINTERNFILE_BINARY";
// Length of kBinaryHeader without its terminating zero, which is neither stored in a file nor
// compared.
constexpr size_t kHeaderSize = 20;
// The binary header starts with these same 13 characters, so a text file is recognised by
// comparing the complete first line and not a prefix.
constexpr char kTextHeader[] = "DXFINTERNFILE";

// Colour value of the two colour words: red from A, green and blue from B.
uint32_t Rgb(uint16_t a, uint16_t b)
{
    // With a = 0x02FF and b = 0x8040, red is 0xFF, green 0x80 and blue 0x40, which gives 0x4080FF.
    // The high byte of A takes no part here; StyleOf uses it as the style.
    return (a & 0xFFu) | static_cast<uint32_t>(b >> 8) << 8 | (b & 0xFFu) << 16;
}

// Undoes what the tables added when the object storage behind them fails:
// the entities behind the count taken before, the layers and textures made
// for them.
class AppendRollback {
public:
    // Takes the state to go back to, so it has to be built before the first append. Entities and
    // textures are remembered by count, which works because Undo drops what lies behind that
    // count.
    explicit AppendRollback(CDxfDraw& draw)
        : m_draw(draw), m_nEntities(draw.GetNumEntities()), m_nTextures(draw.GetTextures().GetNrOfTextures())
    {
        // Layers are remembered by address instead, so Undo can tell a new one wherever it stands
        // in the table.
        for (uint64_t i = 0; i < draw.GetNumLayers(); ++i) m_layers.push_back(draw.GetLayer(i));
    }

    void Undo()
    {
        // The new texture entries are held until the solids that use them
        // are gone; letting go of them then takes them off the list.
        std::vector<util::ref_ptr<CTextureEntry>> textures;
        const CTextureManager& manager = m_draw.GetTextures();
        for (uint64_t i = m_nTextures; i < manager.GetNrOfTextures(); ++i)
            textures.emplace_back(manager.GetTextureEntry(i));
        while (m_draw.GetNumEntities() > m_nEntities) m_draw.RemoveLastEntity();
        SymbolTable* layers = m_draw.GetLayers();
        // The walk runs from the last item down to kLayerHead inclusive, so a removal does not
        // shift items still to be visited. Items in front of kLayerHead are not looked at.
        for (size_t i = layers->GetNumItems(); i-- > CDxfDraw::kLayerHead;)
            if (std::find(m_layers.begin(), m_layers.end(), layers->GetItem(i)) == m_layers.end())
                layers->RemoveItem(i);
        textures.clear();
    }

private:
    CDxfDraw& m_draw;
    uint64_t m_nEntities;
    uint64_t m_nTextures;
    std::vector<const Symbol*> m_layers;
};

// The layer names of the stored layer numbers, each created once.
class LayerNames {
public:
    explicit LayerNames(CDxfDraw& draw) : m_draw(draw) {}
    // The pointer stays valid as long as this object lives: a rehash of the map does not move its
    // elements, and a stored name is not changed afterwards.
    const wchar_t* Of(double stored)
    {
        // Stored numbers with the same low word share a layer: 3.0 and 3.7 both give 3, and 65537
        // gives 1.
        const uint16_t number = idf::LowWord(stored);
        auto it = m_names.find(number);
        if (it == m_names.end()) it = m_names.emplace(number, m_draw.GetOrCreateLayer(number)->GetName()).first;
        return it->second.c_str();
    }

private:
    CDxfDraw& m_draw;
    std::unordered_map<uint16_t, std::wstring> m_names;
};

// A record's colour and group words unpacked into the form the drawing's append calls take.
struct Style {
    uint32_t colour;
    uint16_t style;
    uint16_t group;
};

Style StyleOf(const idf::RecordHead& head)
{
    const uint16_t a = idf::LowWord(head.colourA);
    const uint16_t b = idf::LowWord(head.colourB);
    // A colourA of 769 is 0x0301, which gives style 3 and red 1. The style therefore starts out as
    // at most 0xFF; higher bits are added later in AppendTables.
    return {Rgb(a, b), static_cast<uint16_t>(a >> 8), idf::LowWord(head.group)};
}

} // namespace

namespace idf {

uint16_t LowWord(double value)
{
    // The test is written as a negation because a comparison with NaN is false, so NaN also ends
    // here. It keeps the cast below within the range where it is defined.
    if (!(std::fabs(value) < 2147483648.0)) return 0;
    // 65537.9 is cut to 65537 and gives 1; -1.5 is cut to -1, which is 0xFFFFFFFF unsigned, and
    // gives 65535.
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFFFu);
}

// The view handed out points into m_bytes and not into a line buffer, so it stays valid over later
// calls. The reader of text records relies on that.
bool TextLines::Next(std::string_view& line)
{
    if (AtEnd()) return false;
    // The clock is read once in a stretch of lines, not for each.
    if (m_pProgress && ++m_nLinesSinceStep >= 4096) {
        m_nLinesSinceStep = 0;
        if (m_pProgress->Step(m_pos, m_bytes.size())) throw ReadCancelledException();
    }
    // Without a further line feed, find gives npos and the minimum turns it into the end of the
    // data, so a last line that is not terminated is still delivered.
    const size_t end = std::min(m_bytes.find('\n', m_pos), m_bytes.size());
    size_t stop = end;
    if (stop > m_pos && m_bytes[stop - 1] == '\r') --stop;
    // The cut shortens the view alone. m_pos below moves past the full line, so the excess is
    // dropped and does not turn up as a line of its own.
    line = std::string_view(m_bytes).substr(m_pos, std::min(stop - m_pos, kMaxLine));
    // For "AB\r\nC" the first call finds end 3 and stop 2, gives "AB" and moves to 4; the second
    // gives "C" and moves to 5, the end.
    m_pos = end < m_bytes.size() ? end + 1 : end;
    return true;
}

} // namespace idf

CDxfIntFileIO::CDxfIntFileIO() = default;
CDxfIntFileIO::~CDxfIntFileIO() = default;

bool CDxfIntFileIO::IsBinaryFile(const std::wstring& path) const
{
    CBinInputFile file(kBufferSize);
    if (!file.Open(path, fw::CFile::modeRead | fw::CFile::typeBinary)) return false;
    char header[kHeaderSize] = {};
    const uint32_t got = file.Read(header, kHeaderSize);
    file.Close();
    // A file shorter than the header fails on the byte count before its content matters.
    return got == kHeaderSize && std::memcmp(header, kBinaryHeader, kHeaderSize) == 0;
}

int CDxfIntFileIO::Read(const std::wstring& path, bool append)
{
    if (!m_pDraw) return 0;
    try {
        {
            // A file that does not open is not tried as text either.
            CBinInputFile probe(kBufferSize);
            if (!probe.Open(path, fw::CFile::modeRead | fw::CFile::typeBinary)) return 0;
        }
        // The append flag goes no further than the binary path; ReadText adds to the drawing
        // whatever its value.
        if (IsBinaryFile(path)) return ReadBinary(path, append);
        std::ifstream in(std::filesystem::path(fw::ToUtf8(path)), std::ios::binary);
        if (!in) return 0;
        // The text is taken into memory whole, and the parser works on that copy. Reaching the end
        // of the file does not set bad(), so the check below reacts to real read errors.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return 0;
        idf::TextLines lines(std::move(bytes));
        // A Cancel while the tables are read leaves the drawing untouched.
        fw::ProgressReport progress(DxfGetFNameExt(path));
        lines.SetProgress(&progress);
        return ReadText(lines);
    } catch (const fw::Exception&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CDxfIntFileIO::ReadText(idf::TextLines& lines)
{
    std::string_view line;
    // The line must be the header and nothing else; even a trailing blank makes the file
    // unreadable here.
    if (!lines.Next(line) || line != kTextHeader) return 0;
    if (!lines.Next(line)) return 0;
    // The leading decimal integer; anything else is no version.
    int32_t version = 0;
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool digits = false;
    // The bound on version stops the loop before the number can overflow: it ends at 999999 at
    // most, which the range check refuses. A line "108 x" counts as 108.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && version < 100000; ++i, digits = true)
        version = version * 10 + (line[i] - '0');
    if (!digits || version < kOldestVersion || version > kNewestVersion) return 0;

    idf::Tables tables;
    tables.version = version;
    if (!ReadTextTables(lines, version, tables)) return 0;
    lines.SetProgress(nullptr);
    AppendTables(tables);
    return 1;
}

// Can be called without Read, so it opens the file and checks the header on its own account. The
// steps follow the file's layout and each starts where the one before stopped.
int CDxfIntFileIO::ReadBinary(const std::wstring& path, bool append)
{
    if (!m_pDraw) return 0;
    try {
        CBinInputFile file(kBufferSize);
        if (!file.Open(path, fw::CFile::modeRead | fw::CFile::typeBinary)) return 0;
        // A Cancel there unwinds the read as a damaged file would.
        fw::ProgressReport progress(DxfGetFNameExt(path));
        file.SetProgress(&progress);
        char header[kHeaderSize] = {};
        if (file.Read(header, kHeaderSize) != kHeaderSize) return 0;
        // Letters are folded to upper case first, which makes this check more lenient than the one
        // in IsBinaryFile.
        for (char& c : header)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (std::memcmp(header, kBinaryHeader, kHeaderSize) != 0) return 0;
        const uint64_t shortReads = file.GetShortReads();
        const int32_t version = file.lRead();
        // The value alone cannot show that the file ended inside it, so the count of short reads
        // is compared with the one taken just before.
        if (file.GetShortReads() != shortReads || version < kOldestVersion || version > kNewestVersion) return 0;

        idf::Tables tables;
        tables.version = version;
        tables.binary = true;
        if (!ReadBinaryTables(file, version, tables)) return 0;

        AppendRollback rollback(*m_pDraw);
        try {
            AppendTables(tables);
            // Below version 106 the tables are the entire content. From 106 on, ReadObjects starts
            // at the byte behind the last solid, so ReadBinaryTables must have consumed its tables
            // exactly.
            if (version >= 106 && !m_pDraw->ReadObjects(file, append)) {
                rollback.Undo();
                return 0;
            }
        } catch (...) {
            // The drawing is put back before the exception goes on to the outer handlers, which
            // turn it into 0.
            rollback.Undo();
            throw;
        }
        // The drawing has changed: what follows is read to its end.
        file.SetProgress(nullptr);
        if (version >= 108) {
            // Chunks behind the object storage are passed over, up to the
            // first one that does not fit the file.
            CKZVChunk chunk;
            // A chunk that does not fit ends the walk but not the read: tables and objects are in
            // the drawing by now, and the result stays 1.
            while (chunk.ReadChunkHeader(&file)) {
                if (chunk.GetStart() + static_cast<uint64_t>(chunk.GetSize()) > file.GetLength()) break;
                chunk.GotoNextChunk(&file);
            }
        }
        file.Close();
        // Comes after both sources of solids, the table and the object storage, have been read.
        m_pDraw->FixSolidTextureEntries();
        return 1;
    } catch (const fw::Exception&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Entities enter the drawing in table order: lines, circles, traces, arcs, texts, solids. Nothing
// is checked here, so the tables must already have passed their reader.
void CDxfIntFileIO::AppendTables(const idf::Tables& t)
{
    CDxfDraw& draw = *m_pDraw;
    LayerNames layers(draw);
    const bool upTo106 = t.version <= 106;

    for (const idf::LineRecord& r : t.lines) {
        Style s = StyleOf(r.head);
        // Bit 0x40 moves to 0x200 for these versions: a style of 0x43 becomes 0x203. The file's
        // style is a single byte, so 0x200 cannot already be set.
        if (upTo106 && (s.style & 0x40)) s.style = static_cast<uint16_t>((s.style & ~0x40) | 0x200);
        uint16_t fillA = idf::LowWord(r.fillA);
        uint16_t fillB = idf::LowWord(r.fillB);
        if (t.binary && t.version < 105) {
            // Older files keep no fill: the line's own colour, fill style 2.
            fillA = static_cast<uint16_t>((idf::LowWord(r.head.colourA) & 0xFF) + 0x200);
            fillB = idf::LowWord(r.head.colourB);
        }
        // Up to version 106 a width in a binary file switches bit 0x4 on by itself. The absolute
        // value lets a negative width count too, while widths under 0.001 are taken as none.
        if (t.binary && upTo106 && (std::fabs(r.leftWidth) >= 0.001f || std::fabs(r.rightWidth) >= 0.001f))
            s.style |= 0x4;
        draw.AppendToLine(r.start[0], r.start[1], r.start[2], r.end[0], r.end[1], r.end[2], s.colour, s.style, s.group,
                          r.bulge, r.leftWidth, r.rightWidth, Rgb(fillA, fillB), static_cast<uint16_t>(fillA >> 8),
                          layers.Of(r.head.layer), 0, 1);
    }
    for (const idf::CircleRecord& r : t.circles) {
        const Style s = StyleOf(r.head);
        const float* c = r.corners;
        draw.AppendToCircle(c[0], c[1], c[2], c[3], c[4], c[5], s.colour, s.style, s.group, layers.Of(r.head.layer));
    }
    for (const idf::TraceRecord& r : t.traces) {
        const Style s = StyleOf(r.head);
        const float* c = r.corners;
        draw.AppendToTrace(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], s.colour, s.style,
                           s.group, layers.Of(r.head.layer));
    }
    for (const idf::ArcRecord& r : t.arcs) {
        const Style s = StyleOf(r.head);
        draw.AppendToArc(r.centre[0], r.centre[1], r.centre[2], r.radius, r.start, r.end, s.colour, s.style, s.group,
                         layers.Of(r.head.layer));
    }
    for (const idf::TextRecord& r : t.texts) {
        const Style s = StyleOf(r.head);
        draw.AppendToTextW(r.position[0], r.position[1], r.position[2], r.height, r.angle, r.text.c_str(), s.colour,
                           s.style, s.group, nullptr, layers.Of(r.head.layer));
    }

    // The texture list's k-th name is texture index k of the records.
    std::vector<uint16_t> textureIndex;
    for (const std::string& name : t.textureNames) {
        const int added = draw.GetTextures().AddBitmap(fw::DecodeCodePage(name, fw::kCodePage1252), true);
        // The drawing may already hold textures, so its numbers need not match the file's. If
        // AddBitmap gives 4 for the first name, reference 1 in a solid becomes texture 5; the
        // added one keeps 0 free for "no texture".
        textureIndex.push_back(static_cast<uint16_t>(added + 1));
    }
    for (const idf::SolidRecord& r : t.solids) {
        const Style s = StyleOf(r.head);
        const uint16_t k = idf::LowWord(r.textureRef);
        // Reference 0 and references beyond the list both leave the solid without a texture. A
        // text file has no names, so its solids end up here with 0.
        const uint16_t texture = k >= 1 && k <= textureIndex.size() ? textureIndex[k - 1u] : 0;
        const float* c = r.corners;
        const Tensa::Vector3f normals[4] = {{r.normals[0], r.normals[1], r.normals[2]},
                                            {r.normals[3], r.normals[4], r.normals[5]},
                                            {r.normals[6], r.normals[7], r.normals[8]},
                                            {r.normals[9], r.normals[10], r.normals[11]}};
        const Tensa::Vector2f uv[4] = {{r.texCoords[0], r.texCoords[1]},
                                       {r.texCoords[2], r.texCoords[3]},
                                       {r.texCoords[4], r.texCoords[5]},
                                       {r.texCoords[6], r.texCoords[7]}};
        draw.AppendToSolid(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], s.colour, s.style,
                           s.group, normals, layers.Of(r.head.layer), texture, uv, r.tileX, r.tileY,
                           static_cast<uint16_t>(idf::LowWord(r.flags) & 0xFF));
        // The solid records its texture, so that the final pass over all
        // solids keeps it.
        if (texture) static_cast<CDxfSolid*>(draw.GetLastEntity())->SetStoredTextureNumber(texture);
    }
}

int CDxfIntFileIO::WriteTextureTable(CBinOutputFile& file) const
{
    if (!m_pDraw) return 0;
    // The zero is the count of solid records. It comes before the names because ReadBinaryTables
    // expects count, name count, names and then records.
    file.lWrite(0);
    const CTextureManager& textures = m_pDraw->GetTextures();
    file.lWrite(static_cast<int32_t>(textures.GetNrOfTextures()));
    for (uint64_t i = 0; i < textures.GetNrOfTextures(); ++i) {
        const CTextureEntry* entry = textures.GetTextureEntry(i);
        // A missing entry is written as an empty name, so the number of names matches the count
        // above and later names keep their index.
        file.WriteString(entry ? fw::EncodeCodePage(entry->GetFName(), fw::kCodePage1252) : std::string());
    }
    return 1;
}

int CDxfIntFileIO::Write(const std::wstring& path)
{
    if (!m_pDraw) return 0;
    // The new file takes the target's place only when all of it was written.
    fw::FileReplacer replacer{std::filesystem::path(fw::ToUtf8(path))};
    if (!replacer.IsOpen()) return 0;
    try {
        CBinOutputFile file(4096, 65536);
        if (!file.Open(fw::FromUtf8(replacer.TempPath().string()), fw::CFile::modeCreate | fw::CFile::modeWrite))
            return 0;
        file.Write(kBinaryHeader, kHeaderSize);
        // The version decides what a reader expects next: with 108 that is a name list in the
        // solid table, then the object storage, then chunks.
        file.lWrite(kNewestVersion);
        // Zero counts for lines, circles, traces, arcs and texts. The sixth table comes from
        // WriteTextureTable, and the entities themselves go into the object storage.
        for (int i = 0; i < 5; ++i) file.lWrite(0);
        WriteTextureTable(file);
        m_pDraw->SaveObjects(file, kObjectStorageVersion);
        // Stands behind the object storage, in the stretch that ReadBinary passes over.
        WriteGlobTrafficLightDefinition(&file);
        // Closed inside the try block and before Commit, so an exception raised here still gives 0
        // and leaves the target as it was.
        file.Close();
    } catch (const fw::Exception&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return replacer.Commit() ? 1 : 0;
}

} // namespace Zeichna
