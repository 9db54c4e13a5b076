/*
 * Parses the six tables into an idf::Tables, from lines of text or from fixed-size binary records,
 * without touching the drawing. Both readers take the tables in the same fixed order, and the file
 * version decides which fields a record has. On the text side TextTable runs one lambda per
 * record, built on NumberLine; on the binary side BinaryCount checks a count against the bytes
 * left before RecordReader fetches the fields. Lengths are scaled to drawing units on the way. The
 * first damaged count, record or non-finite coordinate gives false, and the caller must then drop
 * the partly filled tables.
 */
#include "platform/fw/CodePage.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/interchange/DxfIntFileIO.h"
#include "zeichna/interchange/DxfIntFileTables.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace Zeichna {

namespace {

using idf::RecordHead;
using idf::TextLines;

// The blanks of the C locale, spelled out so that the program's locale has no influence on
// parsing.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One number as "%f" reads it, in the C locale; false when none stands there.
bool ScanFloat(const char*& p, const char* end, float& value)
{
    while (p < end && IsBlank(*p)) ++p;
    // from_chars does not accept a leading plus sign, while "%f" does, so it is stepped over here.
    if (p < end && *p == '+') ++p;
    // The words "inf" and "nan" pass as numbers at this point; geometry that holds them is turned
    // down later by Finite.
    const auto r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large for a float: infinite, too small: zero, as the scanner gives it.
        double d = 0.0;
        // from_chars leaves its target alone when the range is exceeded, so the number is read
        // again as a double to see which way it went: 1e50 becomes infinite, 1e-60 becomes 0.
        std::from_chars(p, end, d, std::chars_format::general);
        value = std::fabs(d) >= 1.0 ? static_cast<float>(std::copysign(HUGE_VAL, d)) : 0.0f;
    } else if (r.ec != std::errc()) {
        return false;
    }
    // The position moves behind the number, so the next call goes on along the same line.
    p = r.ptr;
    return true;
}

// A line of n numbers; a line that holds fewer is damaged.
bool NumberLine(TextLines& lines, float* values, int n)
{
    std::string_view line;
    if (!lines.Next(line)) return false;
    const char* p = line.data();
    const char* end = p + line.size();
    // Whatever follows the n-th number on the line is ignored.
    for (int i = 0; i < n; ++i)
        if (!ScanFloat(p, end, values[i])) return false;
    return true;
}

// The leading decimal integer of a line, clamped to 32 bits; 0 when there is none.
bool CountLine(TextLines& lines, int64_t& count)
{
    std::string_view line;
    if (!lines.Next(line)) return false;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    int64_t v = 0;
    // Clamping at each digit keeps v at 2147483648 or less, so v * 10 cannot overflow 64 bits
    // however long the line is. The limit is one above INT32_MAX so that -2147483648 can still be
    // reached.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (line[i] - '0'), int64_t(INT32_MAX) + 1);
    // "99999999999" gives 2147483647, "-5" gives -5 and "12abc" gives 12.
    count = negative ? std::max<int64_t>(-v, INT32_MIN) : std::min<int64_t>(v, INT32_MAX);
    return true;
}

// The layer-number line, read whole as a decimal floating-point number.
bool LayerLine(TextLines& lines, double& layer)
{
    std::string_view line;
    if (!lines.Next(line)) return false;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && IsBlank(*p)) ++p;
    if (p < end && *p == '+') ++p;
    // Stays 0 when the line holds no number, which is not treated as damage; this step fails at
    // the end of the file alone.
    layer = 0;
    const auto r = std::from_chars(p, end, layer, std::chars_format::general);
    // LowWord later turns the infinite value into layer number 0.
    if (r.ec == std::errc::result_out_of_range) layer = HUGE_VAL;
    return true;
}

bool Head(TextLines& lines, RecordHead& head)
{
    float v[3];
    if (!NumberLine(lines, v, 3)) return false;
    // The three words are not tested for being finite, since LowWord turns NaN and infinities into
    // 0 when the drawing takes them.
    head.colourA = v[0];
    head.colourB = v[1];
    head.group = v[2];
    return true;
}

// Lengths, in hundredths in the file.
bool Points(TextLines& lines, float* xyz, int count)
{
    // Each point stands on a line of its own. A stored 250 becomes 2.5 drawing units.
    for (int i = 0; i < count; ++i) {
        if (!NumberLine(lines, xyz + 3 * i, 3)) return false;
        for (int k = 0; k < 3; ++k) xyz[3 * i + k] /= 100.0f;
    }
    return true;
}

// Keeps NaN and infinities out of the drawing's geometry; one such value damages the table.
bool Finite(const float* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// A heading line and the count; a negative count is damage.
bool TableCount(TextLines& lines, int64_t& count)
{
    std::string_view heading;
    // The heading has to be there, but its wording is not checked.
    return lines.Next(heading) && CountLine(lines, count) && count >= 0;
}

// The count is not used to reserve memory: records are added one by one, so a count of 2147483647
// in a short file costs no more than the records really present. A record joins the table after
// readOne has accepted it completely.
template <class Record, class ReadOne>
bool TextTable(TextLines& lines, std::vector<Record>& out, ReadOne readOne)
{
    int64_t count = 0;
    if (!TableCount(lines, count)) return false;
    for (int64_t i = 0; i < count; ++i) {
        // Every record takes several lines: one that the file cannot hold ends it early.
        if (lines.AtEnd()) return false;
        // A fresh record per round, so fields the file does not supply keep their defaults instead
        // of values from the record before.
        Record r;
        if (!readOne(r)) return false;
        out.push_back(std::move(r));
    }
    return true;
}

} // namespace

bool CDxfIntFileIO::ReadTextTables(TextLines& lines, int32_t version, idf::Tables& t)
{
    const bool layered = version >= 103;
    // Below version 103 there is no layer line, so none may be consumed, and the layer number
    // stays 0.
    const auto layer = [&](RecordHead& head) { return !layered || LayerLine(lines, head.layer); };

    // The chain of && reads the tables in file order and stops at the first damaged one.
    const bool ok = TextTable(lines, t.lines,
                              [&](idf::LineRecord& r) {
                                  // Six numbers of the record have no use here, but their two
                                  // lines must be read to stay in step. A complete record takes
                                  // nine lines, or eight without the layer.
                                  float unused[3], bulge[1], widths[2], fill[2];
                                  if (!Head(lines, r.head) || !Points(lines, r.start, 1) || !Points(lines, r.end, 1) ||
                                      !NumberLine(lines, unused, 3) || !NumberLine(lines, unused, 3) ||
                                      !NumberLine(lines, bulge, 1) || !NumberLine(lines, widths, 2) ||
                                      !NumberLine(lines, fill, 2) || !layer(r.head))
                                      return false;
                                  r.bulge = bulge[0] / 100.0f;
                                  r.leftWidth = widths[0] / 100.0f;
                                  r.rightWidth = widths[1] / 100.0f;
                                  r.fillA = fill[0];
                                  r.fillB = fill[1];
                                  // The fill words are left out of the test; like the head, they
                                  // go through LowWord.
                                  return Finite(r.start, 3) && Finite(r.end, 3) && std::isfinite(r.bulge) &&
                                         std::isfinite(r.leftWidth) && std::isfinite(r.rightWidth);
                              }) &&
                    TextTable(lines, t.circles,
                              [&](idf::CircleRecord& r) {
                                  return Head(lines, r.head) && Points(lines, r.corners, 2) && layer(r.head) &&
                                         Finite(r.corners, 6);
                              }) &&
                    TextTable(lines, t.traces,
                              [&](idf::TraceRecord& r) {
                                  return Head(lines, r.head) && Points(lines, r.corners, 4) && layer(r.head) &&
                                         Finite(r.corners, 12);
                              }) &&
                    TextTable(lines, t.arcs,
                              [&](idf::ArcRecord& r) {
                                  float v[3];
                                  if (!Head(lines, r.head) || !Points(lines, r.centre, 1) || !NumberLine(lines, v, 3) ||
                                      !layer(r.head))
                                      return false;
                                  // The radius is a length and is scaled; the two angles are
                                  // already in radians and are taken as they stand.
                                  r.radius = v[0] / 100.0f;
                                  r.start = v[1];
                                  r.end = v[2];
                                  return Finite(r.centre, 3) && Finite(v, 3);
                              }) &&
                    TextTable(lines, t.texts,
                              [&](idf::TextRecord& r) {
                                  float v[2];
                                  std::string_view text;
                                  // The text line is kept as it is, leading blanks included. The
                                  // layer line is read before the text is decoded, which works
                                  // because the view points into the bytes held by TextLines.
                                  if (!Head(lines, r.head) || !Points(lines, r.position, 1) ||
                                      !NumberLine(lines, v, 2) || !lines.Next(text) || !layer(r.head))
                                      return false;
                                  r.height = v[0] / 100.0f;
                                  r.angle = v[1];
                                  r.text = fw::DecodeCodePage(text, fw::kCodePage1252);
                                  return Finite(r.position, 3) && Finite(v, 2);
                              }) &&
                    TextTable(lines, t.solids, [&](idf::SolidRecord& r) {
                        if (!Head(lines, r.head) || !Points(lines, r.corners, 4)) return false;
                        // Normals are directions, not lengths, so they are not divided by 100.
                        for (int i = 0; i < 4; ++i)
                            if (!NumberLine(lines, r.normals + 3 * i, 3)) return false;
                        // The text variant has no texture fields, so reference, coordinates,
                        // tiling and flags keep their zeros.
                        return layer(r.head) && Finite(r.corners, 12) && Finite(r.normals, 12);
                    });
    return ok;
}

namespace {

// Floats of a binary record; what the file's version lacks stays 0.
class RecordReader {
public:
    // The reader reports no short reads. Callers must first make sure through BinaryCount, or a
    // check like it, that the bytes of the records are there.
    explicit RecordReader(CBinInputFile& file) : m_file(file) {}
    float F() { return m_file.fRead(); }
    void Floats(float* v, int n, float scale)
    {
        for (int i = 0; i < n; ++i) v[i] = m_file.fRead() * scale;
    }
    void Head(RecordHead& head)
    {
        head.colourA = F();
        head.colourB = F();
        head.group = F();
    }
    void Skip(uint32_t bytes)
    {
        unsigned char buffer[256];
        // Bytes are skipped by reading them into a small buffer, at most 256 at a time, so the
        // size to skip has no limit of its own.
        while (bytes) {
            const uint32_t n = std::min<uint32_t>(bytes, sizeof buffer);
            m_file.Read(buffer, n);
            bytes -= n;
        }
    }

private:
    CBinInputFile& m_file;
};

// The count and whether the file can hold that many records of the size.
bool BinaryCount(CBinInputFile& file, uint32_t recordSize, int32_t& count)
{
    if (file.GetRemaining() < 4) return false;
    count = file.lRead();
    // The product is formed in 64 bits, where 2147483647 records of 160 bytes do not wrap. Passing
    // this test also bounds the resize that follows; three line records of 84 bytes, for example,
    // need 252 bytes left.
    return count >= 0 && static_cast<uint64_t>(count) * recordSize <= file.GetRemaining();
}

} // namespace

bool CDxfIntFileIO::ReadBinaryTables(CBinInputFile& file, int32_t version, idf::Tables& t)
{
    RecordReader in(file);
    const bool layered = version >= 103;
    // Colour words, groups and layer numbers may hold anything; geometry must be finite.
    const auto geometryFinite = [](const float* v, size_t n) { return Finite(v, n); };

    int32_t count = 0;
    // Twenty floats make 80 bytes: three of the head, six of the end points, six skipped, bulge,
    // two widths and two fill words. The layer number adds four. A change to the fields read below
    // must keep this sum.
    if (!BinaryCount(file, layered ? 84 : 80, count)) return false;
    t.lines.resize(static_cast<size_t>(count));
    for (idf::LineRecord& r : t.lines) {
        in.Head(r.head);
        // The stored lengths are taken times 0.01 in single precision.
        in.Floats(r.start, 3, 0.01f);
        in.Floats(r.end, 3, 0.01f);
        // The same six unused numbers that the text variant has on two lines.
        in.Skip(24);
        r.bulge = in.F() * 0.01f;
        r.leftWidth = in.F() * 0.01f;
        r.rightWidth = in.F() * 0.01f;
        r.fillA = in.F();
        r.fillB = in.F();
        if (layered) r.head.layer = in.F();
        const float geometry[9] = {r.start[0], r.start[1], r.start[2],  r.end[0],    r.end[1],
                                   r.end[2],   r.bulge,    r.leftWidth, r.rightWidth};
        if (!geometryFinite(geometry, 9)) return false;
    }

    // Three head floats and two points make 36 bytes, 40 with the layer.
    if (!BinaryCount(file, layered ? 40 : 36, count)) return false;
    t.circles.resize(static_cast<size_t>(count));
    for (idf::CircleRecord& r : t.circles) {
        in.Head(r.head);
        in.Floats(r.corners, 6, 1.0f);
        // Read unscaled and then divided, as the text variant does. Multiplying by 0.01f could
        // differ in the last bit.
        for (float& v : r.corners) v /= 100.0f;
        if (layered) r.head.layer = in.F();
        if (!geometryFinite(r.corners, 6)) return false;
    }

    // Three head floats and four points make 60 bytes, 64 with the layer.
    if (!BinaryCount(file, layered ? 64 : 60, count)) return false;
    t.traces.resize(static_cast<size_t>(count));
    for (idf::TraceRecord& r : t.traces) {
        in.Head(r.head);
        in.Floats(r.corners, 12, 1.0f);
        for (float& v : r.corners) v /= 100.0f;
        if (layered) r.head.layer = in.F();
        if (!geometryFinite(r.corners, 12)) return false;
    }

    // Three head floats, the centre, the radius and two angles make 36 bytes, 40 with the layer.
    if (!BinaryCount(file, layered ? 40 : 36, count)) return false;
    t.arcs.resize(static_cast<size_t>(count));
    for (idf::ArcRecord& r : t.arcs) {
        in.Head(r.head);
        in.Floats(r.centre, 3, 1.0f);
        for (float& v : r.centre) v /= 100.0f;
        r.radius = in.F() / 100.0f;
        r.start = in.F();
        r.end = in.F();
        if (layered) r.head.layer = in.F();
        const float geometry[6] = {r.centre[0], r.centre[1], r.centre[2], r.radius, r.start, r.end};
        if (!geometryFinite(geometry, 6)) return false;
    }

    // Eight floats come first in each layout, 32 bytes. Below version 102 a text of 40 bytes
    // follows, which gives 72. From 102 on there are 240 skipped bytes, 200 of text and the layer
    // number, 476 so far, and the rest is padding.
    const uint32_t textSize = version >= 103 ? 516 : version == 102 ? 512 : 72;
    if (!BinaryCount(file, textSize, count)) return false;
    t.texts.resize(static_cast<size_t>(count));
    for (idf::TextRecord& r : t.texts) {
        in.Head(r.head);
        in.Floats(r.position, 3, 1.0f);
        for (float& v : r.position) v /= 100.0f;
        r.height = in.F() / 100.0f;
        // Stored in degrees here, unlike in the text variant: 90 becomes about 1.5708.
        r.angle = in.F() * 3.1415927f / 180.0f;
        char text[200];
        size_t fieldSize = sizeof text;
        if (version >= 102) {
            in.Skip(240);
            file.Read(text, sizeof text);
            // Text records carry a layer from version 102 on, one version earlier than the other
            // tables, so the layered flag is not used here.
            r.head.layer = in.F();
            // Passes over the padding, 36 bytes in version 102 and 40 later, so that the next
            // record starts at the right byte.
            in.Skip(textSize - 476);
        } else {
            // The forty bytes behind the numbers hold the text; the record
            // goes to the first layer.
            fieldSize = 40;
            file.Read(text, 40);
        }
        // A field without a zero byte is taken whole.
        const size_t length = strnlen(text, fieldSize);
        r.text = fw::DecodeCodePage(std::string_view(text, length), fw::kCodePage1252);
        const float geometry[5] = {r.position[0], r.position[1], r.position[2], r.height, r.angle};
        if (!geometryFinite(geometry, 5)) return false;
    }

    // 108 bytes are 27 floats: head, four corners and four normals. Version 103 adds the layer,
    // 104 the texture reference and eight texture coordinates (36 bytes), and 105 two tile values
    // and the flags (12 bytes).
    uint32_t solidSize = 108;
    if (version >= 105)
        solidSize = 160;
    else if (version == 104)
        solidSize = 148;
    else if (version == 103)
        solidSize = 112;
    // A record size of 0 limits the check to the sign of the count. The texture names stand
    // between the count and the records, so the room for the records can be judged only after
    // them.
    if (!BinaryCount(file, 0, count)) return false;
    if (version >= 104) {
        if (file.GetRemaining() < 4) return false;
        const int32_t names = file.lRead();
        // Every name takes at least its 4-byte length.
        if (names < 0 || static_cast<uint64_t>(names) * 4 > file.GetRemaining()) return false;
        const uint64_t shortBefore = file.GetShortReads();
        t.textureNames.resize(static_cast<size_t>(names));
        for (std::string& name : t.textureNames) {
            // Checked again for each name, because the text of earlier names has used up bytes
            // that the check above did not account for.
            if (file.GetRemaining() < 4) return false;
            file.ReadString(name);
        }
        // Finds a name whose stored length reaches past the end of the file.
        if (file.GetShortReads() != shortBefore) return false;
    }
    // The check put off above, now that the file stands at the first record; it must come before
    // the resize.
    if (static_cast<uint64_t>(count) * solidSize > file.GetRemaining()) return false;
    t.solids.resize(static_cast<size_t>(count));
    for (idf::SolidRecord& r : t.solids) {
        in.Head(r.head);
        in.Floats(r.corners, 12, 1.0f);
        for (float& v : r.corners) v /= 100.0f;
        in.Floats(r.normals, 12, 1.0f);
        if (layered) r.head.layer = in.F();
        // Fields that the version lacks keep their zeros, so a solid from version 103 has no
        // texture and passes the finite test below.
        if (version >= 104) {
            r.textureRef = in.F();
            in.Floats(r.texCoords, 8, 1.0f);
        }
        if (version >= 105) {
            r.tileX = in.F();
            r.tileY = in.F();
            r.flags = in.F();
        }
        // Texture reference and flags are not tested, as LowWord accepts any value.
        if (!geometryFinite(r.corners, 12) || !geometryFinite(r.normals, 12) || !geometryFinite(r.texCoords, 8) ||
            !std::isfinite(r.tileX) || !std::isfinite(r.tileY))
            return false;
    }
    // The file now stands directly behind the last solid, which is where ReadBinary goes on with
    // the object storage from version 106.
    return true;
}

} // namespace Zeichna
