#pragma once
// Reads text DXF files into a drawing. Everything is collected into tables of
// the reader's own and handed to the drawing in one step at the end, so a
// file that fails halfway leaves the drawing as it was.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/PodVector.h"
#include "platform/util/RefBase.h"
#include "tavlin/Throwable.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/NurbPoints.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fw {
class ProgressReport;
}

namespace Zeichna {

class Block;
class BlockRef;
class CDxfDraw;
class CDxfObject;
class Entity;
class Layer;
class Linetype;
class Symbol;
class SymbolTable;

class DxfFormatException : public Tavlin::Exception {
public:
    explicit DxfFormatException(std::wstring message) : Tavlin::Exception(std::move(message)) {}
    static const Tavlin::RuntimeClass* GetThisClass();
    const Tavlin::RuntimeClass* GetRuntimeClass() const override;
};

class DxfReader {
public:
    // Flag word of Read.
    enum : uint32_t {
        ExplodeInserts = 0x01,
        MeshesAsFaces = 0x02,
        SpecialGroups = 0x04,
        AsBlock = 0x08,
        AsBlockRef = 0x10,
        KeepUnusedBlocks = 0x20,
    };
    static constexpr size_t kMaxLine = 2048;
    // Copies one import may make by exploding references; nesting makes the
    // count grow exponentially, so a file can ask for more than fits.
    static constexpr uint64_t kMaxExplodedCopies = 1000000;

    DxfReader();
    ~DxfReader();
    DxfReader(const DxfReader&) = delete;
    DxfReader& operator=(const DxfReader&) = delete;

    // Objects of the file that the drawing has no entity for, left out while reading.
    struct DroppedEntities {
        uint32_t attributes = 0; // ATTRIB
        uint32_t dimensions = 0; // DIMENSION
        uint32_t hatches = 0;    // HATCH
        // Objects whose size or place, computed from the file's numbers
        // (line spacing, scaled heights, block transforms), lies beyond them.
        uint32_t outOfRange = 0;
    };

    // Throws DxfFormatException on a malformed number or a file that asks for
    // too many copies; the drawing is then unchanged, as it is when the user
    // cancels the progress window a long read shows.
    void Read(const wchar_t* path, CDxfDraw* drawing, unsigned long flags);
    const DroppedEntities& GetDropped() const { return m_dropped; }
    // One message that counts what the last Read left out; none when it left nothing out.
    void ReportDropped() const;

private:
    struct Vertex {
        float x = 0, y = 0, z = 0;
        float startWidth = 0, endWidth = 0, bulge = 0, tangent = 0;
        uint8_t flags = 0;
        uint8_t hidden = 0;
        int32_t index[4] = {-1, -1, -1, -1};
    };
    struct WidthPair {
        float start = 0, end = 0;
    };
    struct FaceRecord {
        int32_t v[4];
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Names already looked up, by their bytes in the file; emptied when the
    // table or the code page changes, and when it grows past a few hundred.
    struct NameLookup {
        std::unordered_map<std::string, Symbol*, NameHash, std::equal_to<>> found;
        int32_t codePage = 0;
    };
    // The value of the current line, blanks trimmed, always zero-terminated.
    class LineText {
    public:
        // At most kMaxLine characters.
        void Assign(const char* text, size_t size)
        {
            std::memcpy(m_text, text, size);
            m_text[size] = '\0';
            m_size = size;
        }
        void Clear() { Assign("", 0); }
        const char* c_str() const { return m_text; }
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        std::string_view View() const { return {m_text, m_size}; }
        operator std::string_view() const { return View(); }
        bool operator==(const char* text) const { return View() == text; }

    private:
        char m_text[kMaxLine + 1] = {};
        size_t m_size = 0;
    };

    // --- Group stream ---
    bool FillBuffer();
    bool ReadLine();
    void SetLine(const char* raw, size_t size);
    void TrimLine(const char* begin, const char* end);
    bool ReadGroup();
    bool ParseInt(const char* text, int32_t& value) const;
    int32_t GetInt();
    uint32_t GetUInt();
    uint32_t GetHex();
    double GetDouble();
    float GetFloat();
    void GetText(std::wstring& text) const { DecodeText(m_line, text); }
    // From release 2007 on every text of a file is UTF-8, whatever its code page says.
    unsigned TextCodePage() const;
    void DecodeText(std::string_view line, std::wstring& text) const;
    std::wstring GetAnsiText() const;
    [[noreturn]] void ThrowFormat() const;
    bool IsGroup(int32_t code, const char* value) const { return m_code == code && m_line == value; }

    // --- Sections, tables and blocks ---
    void ProcessGroup();
    void ObjectLoop();
    void ReadCodePage();
    void ReadVersion();
    void SkipEntity();
    void SkipDropped(uint32_t& count);
    void ParseLayer();
    void ParseLtype();
    void ParseBlockRecord();
    void ParseBlock();
    void CloseBlock();
    void StoreEntity(Entity* entity);
    Layer* FindLayer(const std::wstring& name);
    Linetype* FindLinetype(const std::wstring& name, size_t def) const;
    Symbol* LookUpEntityName(const std::string& raw, NameLookup& known, bool layer);
    void ResolveInserts(Block* block);
    void ResolveAll();

    // --- Entities ---
    bool ReadEntityGroups(bool readScale, bool paperSpaceSkips = true);
    bool CommonGroup();
    uint32_t GetColor(int* special);
    void Apply(Entity* entity, bool fill, bool scale, bool centred);
    void ApplyAndStore(Entity* entity, bool fill, bool scale, bool centred);
    void ReadExtrusion(Tensa::Vector3f& dir);
    // A value computed while reading, as a float; false when it is none
    // (beyond the float range or no number): the object is then left out.
    static bool FitsFloat(double v);
    static bool FitsFloat(const Tensa::Vector3d& v) { return FitsFloat(v.x) && FitsFloat(v.y) && FitsFloat(v.z); }
    // Whether the reference places every cell of the block within the float range.
    static bool PlacesWithinFloats(const BlockRef& ref, Block& target);
    void ReadCorner(Tensa::Vector3f* corners);
    void ParseLine();
    void ParseLwPolyline();
    void ParsePolyline();
    bool ParseVertex();
    void FileVertex(uint8_t headerFlags, float elevation);
    void CreatePolyline(uint8_t headerFlags, int32_t m, int32_t n, float elevation, const Tensa::Vector3f& dir,
                        float thickness, float defStart, float defEnd, int special);
    void StoreMeshFace(const Tensa::Vector3f* corners, int special);
    void ParseArc();
    void ParseCircle();
    void ParseEllipse();
    void ParsePoint();
    void ParseTrace();
    void ParseSolid();
    void Parse3dFace();
    void ParseSpline();
    void ParseInsert();
    void ParseText();
    void ParseMText();

    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
    size_t m_bufPos = 0;
    size_t m_bufEnd = 0;
    size_t m_zeroPos = 0; // of the next zero byte in the buffer, or its end
    bool m_bEof = false;
    bool m_bEnd = false;
    // The read's progress window, asked every few thousand groups; a
    // Cancel there ends the file as its end would.
    fw::ProgressReport* m_progress = nullptr;
    uint64_t m_groups = 0;
    uint64_t m_size = 0;

    CDxfDraw* m_pDrawing = nullptr;
    uint32_t m_nFlags = 0;
    uint16_t m_nGroupCounter = 0;
    int32_t m_code = 0;
    LineText m_line;
    std::string m_raw;
    int32_t m_nLineCount = 0;
    int32_t m_nCodePage = 1252;
    bool m_bUtf8 = false;
    int32_t m_nSection = 0;
    int32_t m_nTable = 0;
    util::ref_ptr<Block> m_currentBlock;
    util::ref_ptr<SymbolTable> m_blocks;
    util::ref_ptr<SymbolTable> m_layers;
    util::ref_ptr<SymbolTable> m_linetypes;
    uint32_t m_nPaperSpace = 0;
    std::unordered_set<const Block*> m_referenced;
    uint64_t m_nCopies = 0;
    DroppedEntities m_dropped;

    // Scratch of every parser; emptied, not freed.
    std::wstring m_text, m_text2, m_name;
    // Layer and linetype names as the entity's lines give them; a file uses
    // few names, each decoded and looked up once.
    std::string m_layerName, m_ltypeName;
    NameLookup m_knownLayers, m_knownLinetypes;
    uint32_t m_color = 0;
    int m_special = 0;
    double m_ltScale = 1.0;
    bool m_bSkipped = false;
    util::PodVector<Tensa::Vector2f> m_points2;
    util::PodVector<Tensa::Vector3f> m_points3;
    util::PodVector<float> m_bulges;
    util::PodVector<WidthPair> m_widths;
    util::PodVector<FaceRecord> m_faces;
    util::PodVector<uint8_t> m_edges;
    util::PodVector<double> m_doubles;
    util::PodVector<R3POINT> m_control;
    Vertex m_vertex;
};

} // namespace Zeichna
