#pragma once
// The records of an exchange file's six tables as read, lengths already in
// drawing units; the drawing takes them only when every table was whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {
class ProgressReport;
}

namespace Zeichna::idf {

// Colour words, group and layer number as stored (floats in the file).
struct RecordHead {
    double colourA = 0;
    double colourB = 0;
    double group = 0;
    double layer = 0;
};

struct LineRecord {
    RecordHead head;
    float start[3] = {};
    float end[3] = {};
    float bulge = 0;
    float leftWidth = 0;
    float rightWidth = 0;
    double fillA = 0;
    double fillB = 0;
};

struct CircleRecord {
    RecordHead head;
    float corners[6] = {};
};

struct TraceRecord {
    RecordHead head;
    float corners[12] = {};
};

struct ArcRecord {
    RecordHead head;
    float centre[3] = {};
    float radius = 0;
    float start = 0; // radians
    float end = 0;
};

struct TextRecord {
    RecordHead head;
    float position[3] = {};
    float height = 0;
    float angle = 0; // radians
    std::wstring text;
};

struct SolidRecord {
    RecordHead head;
    float corners[12] = {};
    float normals[12] = {};
    float texCoords[8] = {};
    double textureRef = 0; // k-th name of the table's texture list, 0 none
    float tileX = 0;
    float tileY = 0;
    double flags = 0;
};

struct Tables {
    int32_t version = 0;
    // The line-record rules of the binary variant (fill words, width flag).
    bool binary = false;
    std::vector<LineRecord> lines;
    std::vector<CircleRecord> circles;
    std::vector<TraceRecord> traces;
    std::vector<ArcRecord> arcs;
    std::vector<TextRecord> texts;
    std::vector<std::string> textureNames; // 8-bit, binary variant from 104
    std::vector<SolidRecord> solids;
};

// A stored number truncated toward zero, its low 16 bits. What no 32-bit
// integer holds (NaN, infinities, 1e30) counts as 0x80000000, as the
// platform's conversion gives it, and so becomes 0.
uint16_t LowWord(double value);

// The lines of a text file: CR LF and LF both end a line, a line longer than
// 255 characters is cut there.
class TextLines {
public:
    static constexpr size_t kMaxLine = 255;

    explicit TextLines(std::string bytes) : m_bytes(std::move(bytes)) {}
    // False at the end of the file. With a progress set, a Cancel there
    // raises ReadCancelledException.
    bool Next(std::string_view& line);
    void SetProgress(fw::ProgressReport* progress) { m_pProgress = progress; }
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    size_t Remaining() const { return m_bytes.size() - m_pos; }

private:
    std::string m_bytes;
    size_t m_pos = 0;
    fw::ProgressReport* m_pProgress = nullptr;
    uint32_t m_nLinesSinceStep = 0;
};

} // namespace Zeichna::idf
