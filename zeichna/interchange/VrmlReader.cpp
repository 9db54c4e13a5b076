/*
 * Reads the indexed face sets of a VRML 2.0 text file and adds them to the drawing as solids. Read
 * checks the first line, then NextToken feeds a set of nested readers, each of which runs until
 * its closing token. Colour and texture name are left in members by the appearance readers and
 * picked up by ReadIndexedFaceSet, which queues its solids in m_solids. MakeSolids passes them to
 * the drawing only after the whole file has been read. Cancelling makes NextToken return 0, which
 * ends all the reading loops. The drawing must be set before Read is called.
 */
#include "zeichna/interchange/VrmlReader.h"

#include "kzvlib/KZVHelpers.h"
#include "platform/fw/CodePage.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/interchange/StatusProgress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace Zeichna {

namespace {

// The comma counts as white space, as VRML has it. Brackets and braces do not separate tokens;
// NextToken treats only ']' specially.
bool IsSeparator(int c)
{
    return c == '\r' || c == '\n' || c == ',' || c == '\t' || c == ' ';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares without regard to ASCII case. Since the lengths must agree, "coord" never matches
// "coordIndex", and the order of the tests in the callers is free.
bool Is(const std::string& token, const char* keyword)
{
    const size_t n = std::strlen(keyword);
    if (token.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(token[i]) != Lower(keyword[i])) return false;
    return true;
}

bool StartsWith(const std::string& token, char c)
{
    return !token.empty() && token[0] == c;
}

// A decimal number as the C library reads one: the leading number, 0 when none.
double ToDouble(const std::string& token);

// In single precision; beyond its range infinite.
float ToFloat(const std::string& token)
{
    // Checked in double precision first, because casting a value outside the float range is
    // undefined. "1e39" becomes infinite, and ReadIndexedFaceSet leaves out a face that uses it.
    const double v = ToDouble(token);
    if (std::fabs(v) > double(std::numeric_limits<float>::max())) return v > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(v);
}

double ToDouble(const std::string& token)
{
    const char* p = token.data();
    const char* end = p + token.size();
    // from_chars does not accept a leading plus sign. It also ignores the locale and stops at the
    // first character that does not belong to the number.
    if (p < end && *p == '+') ++p;
    double v = 0.0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return 0.0;
    return r.ec == std::errc() ? v : 0.0;
}

// The leading decimal integer, clamped to 32 bits; 0 when none.
int32_t ToInt(const std::string& token)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
    // The cap of 2^31 inside the loop keeps the product from overflowing however many digits
    // follow. It is one more than INT32_MAX so that -2147483648 can still be reached; without the
    // minus sign the final clamp gives 2147483647.
    int64_t v = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (token[i] - '0'), int64_t(1) << 31);
    if (negative) v = -v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A colour component from 0 to 1 as a byte; what no integer holds gives 0.
uint32_t ColourByte(const std::string& token)
{
    const float scaled = ToFloat(token) * 255.0f;
    // The negated test also catches NaN. In the normal range the fraction is cut off: 0.5 gives
    // 127 and 1 gives 255.
    if (!(std::fabs(scaled) < 2147483648.0f)) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

// A texture name that stays in the VRML file's folder or below it: no
// absolute name, drive letter, scheme or ".." part.
bool IsPlainRelativeName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.find(':') != std::string::npos) return false;
    size_t start = 0;
    // Both kinds of slash divide the name, and only a part that is exactly ".." is refused:
    // "a/../b" fails, "a..b" passes. The loop runs up to and including size() so that the last
    // part is tested too, as in "maps/..".
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// The default dialog is looked up once, here; installing another one later does not affect this
// reader.
CVrmlReader::CVrmlReader() : m_pProgress(GetDefaultStatusProgress()) {}

CVrmlReader::~CVrmlReader()
{
    // Read closes the file itself; this covers an exception that Read does not catch. The body
    // runs before m_buffer is destroyed, so the stream still has its buffer while it closes.
    if (m_pFile) std::fclose(m_pFile);
}

// Returns 1 only when the header was accepted, memory sufficed and nobody cancelled. Solids reach
// the drawing at the very end, so cancelling while the file is being read adds nothing.
int CVrmlReader::Read(const std::wstring& path)
{
    if (!m_pDraw) return 0;
    m_pFile = std::fopen(fw::ToUtf8(path).c_str(), "rb");
    if (!m_pFile) return 0;
    m_strPath = path;
    m_bCancelled = false;
    m_solids.clear();
    int accepted = 0;
    {
        ScopedStatusDialog dialog(m_pProgress, L"Reading VRML file...", path);
        try {
            // The stream uses this memory until it is closed, so it must be released only after
            // fclose. setvbuf has to come before any other operation on the stream.
            m_buffer.reset(new char[kBufferSize]);
            std::setvbuf(m_pFile, m_buffer.get(), _IOFBF, kBufferSize);
            if (std::fseek(m_pFile, 0, SEEK_END) == 0) {
                const long length = std::ftell(m_pFile);
                m_nFileLength = length > 0 ? static_cast<uint64_t>(length) : 0;
            }
            std::rewind(m_pFile);

            std::string first;
            // Takes the whole first line but keeps only 256 characters, in capitals, so that a
            // binary file without line breaks does not fill memory and the header matches in any
            // case.
            for (int c; (c = getc_unlocked(m_pFile)) != EOF && c != '\n';)
                if (first.size() < 256) first += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            if (first.find("VRML V2.0") != std::string::npos && first.find("UTF8") != std::string::npos) {
                accepted = 1;
                std::string token;
                // Tokens of surrounding nodes simply pass by, so a Shape is found at any nesting
                // depth.
                while (NextToken(token)) {
                    if (StartsWith(token, '#'))
                        SkipLine();
                    else if (Is(token, "Shape"))
                        ReadShape();
                }
            }
            // Still inside the try block and the dialog's scope: running out of memory here also
            // gives 0, and the dialog stays open while textures are added.
            if (accepted && !m_bCancelled) MakeSolids();
        } catch (const std::bad_alloc&) {
            accepted = 0;
        }
    }
    std::fclose(m_pFile);
    m_pFile = nullptr;
    m_buffer.reset();
    m_solids.clear();
    return accepted && !m_bCancelled ? 1 : 0;
}

// Returns 0 at the end of the file or after a cancel. If only separators or a comment were left,
// it returns 1 with an empty token and the next call returns 0, so callers must cope with an empty
// token. The unlocked reads require that no other thread uses the stream.
int CVrmlReader::NextToken(std::string& token)
{
    token.clear();
    if (!m_pFile || m_bCancelled) return 0;
    int c = getc_unlocked(m_pFile);
    if (c == EOF) return 0;
    while (c != EOF && IsSeparator(c)) c = getc_unlocked(m_pFile);
    if (c == '#') {
        // One comment line is passed over; a second one makes a token.
        while (c != EOF && c != '\r' && c != '\n') c = getc_unlocked(m_pFile);
        while (c != EOF && IsSeparator(c)) c = getc_unlocked(m_pFile);
    }
    if (c == EOF) return 1;
    token += static_cast<char>(c);
    for (;;) {
        c = getc_unlocked(m_pFile);
        if (c == EOF || IsSeparator(c)) break;
        if (c == ']') {
            // Put back so that "7]" gives the token "7" and then one starting with "]"; otherwise
            // the list readers would miss the end of their list. A separator, in contrast, is
            // consumed.
            std::ungetc(c, m_pFile);
            break;
        }
        // A longer token is cut; the rest of it is passed over.
        if (token.size() < kMaxToken) token += static_cast<char>(c);
    }
    return 1;
}

void CVrmlReader::SkipLine()
{
    for (int c; (c = getc_unlocked(m_pFile)) != EOF && c != '\n';) {}
}

// Reports the share of the file read so far, for example 0.25 at byte 512 of 2048, and asks
// whether to stop. Once set, m_bCancelled stays set until the next Read. An unknown length shows
// as 0.
void CVrmlReader::Progress(const wchar_t* stage)
{
    if (!m_pProgress || m_bCancelled) return;
    const long pos = std::ftell(m_pFile);
    const float fraction = m_nFileLength ? static_cast<float>(static_cast<double>(pos) / m_nFileLength) : 0.0f;
    m_pProgress->SetProgress(fraction, stage);
    if (m_pProgress->IsCancelled()) m_bCancelled = true;
}

int CVrmlReader::ReadShape()
{
    std::string token;
    while (NextToken(token) && !StartsWith(token, '}')) {
        if (Is(token, "Appearance"))
            ReadAppearance();
        else if (Is(token, "Geometry"))
            ReadGeometry();
    }
    return 1;
}

// The field name starts the reader: in "material Material {" the first word calls ReadMaterial,
// which passes over the second word and the brace as unknown tokens.
int CVrmlReader::ReadAppearance()
{
    std::string token;
    while (NextToken(token) && !StartsWith(token, '}')) {
        if (Is(token, "material"))
            ReadMaterial();
        else if (Is(token, "texture"))
            ReadTexture();
        else if (Is(token, "textureTransform"))
            SkipNode();
    }
    return 1;
}

int CVrmlReader::ReadMaterial()
{
    std::string token;
    while (NextToken(token) && token != "}") {
        if (!Is(token, "diffuseColor")) continue;
        std::string rgb[3];
        for (auto& v : rgb) NextToken(v);
        // Red goes into the lowest byte and blue into the third: "1 0 0" gives 0x0000FF and "0 0
        // 1" gives 0xFF0000. The colour stays in force until another diffuseColor is read.
        m_nColor = ColourByte(rgb[0]) | ColourByte(rgb[1]) << 8 | ColourByte(rgb[2]) << 16;
    }
    return 1;
}

int CVrmlReader::ReadTexture()
{
    std::string token;
    // "NULL" ends the search as well, because an empty texture field has no braces and reading on
    // would use up the brace of the enclosing node.
    while (NextToken(token) && token != "}" && token != "NULL") {
        if (!StartsWith(token, '"')) continue;
        // Quotes are stripped at both ends. A token of nothing but quotes gives an empty name,
        // which means no texture.
        const size_t first = token.find_first_not_of('"');
        const size_t last = token.find_last_not_of('"');
        m_strTextureName = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
    }
    return 1;
}

// Reads past a node of no interest, so that its closing brace is not taken by ReadAppearance for
// its own.
int CVrmlReader::SkipNode()
{
    std::string token;
    while (NextToken(token) && token != "}" && token != "NULL") {}
    return 1;
}

int CVrmlReader::ReadGeometry()
{
    std::string token;
    while (NextToken(token) && token != "}")
        if (Is(token, "IndexedFaceSet")) ReadIndexedFaceSet(token);
    return 1;
}

int CVrmlReader::ReadCoord()
{
    Progress(L"ReadCoord");
    std::string token;
    while (NextToken(token) && token != "}")
        if (Is(token, "point")) ReadPointList();
    return 1;
}

int CVrmlReader::ReadNormal()
{
    Progress(L"ReadNormal");
    std::string token;
    while (NextToken(token) && token != "}")
        if (Is(token, "vector")) ReadVectorList();
    return 1;
}

// The keyword is "point" as in ReadCoord; the enclosing node alone decides which list the numbers
// go to.
int CVrmlReader::ReadTexCoord()
{
    Progress(L"ReadTexCoord");
    std::string token;
    while (NextToken(token) && token != "}")
        if (Is(token, "point")) ReadTexPointList();
    return 1;
}

// Reads numbers in groups of n up to the list's end, handing each group on.
// The point list ends at any token that begins with ']' and passes over any
// that begins with '['; the others take only the brackets themselves.
template <size_t n, class Add>
void CVrmlReader::ReadTuples(bool byFirstChar, Add add)
{
    std::string token;
    float values[n];
    size_t count = 0;
    while (NextToken(token) && !(byFirstChar ? StartsWith(token, ']') : token == "]")) {
        if (byFirstChar ? StartsWith(token, '[') : token == "[") continue;
        values[count++] = ToFloat(token);
        // Only full groups are handed on: seven numbers in groups of three give two points, and
        // the last number is dropped.
        if (count == n) {
            add(values);
            count = 0;
        }
    }
}

int CVrmlReader::ReadPointList()
{
    ReadTuples<3>(true, [this](const float* v) { m_coords.emplace_back(v[0], v[1], v[2]); });
    return 1;
}

int CVrmlReader::ReadVectorList()
{
    ReadTuples<3>(false, [this](const float* v) { m_normals.emplace_back(v[0], v[1], v[2]); });
    return 1;
}

int CVrmlReader::ReadTexPointList()
{
    ReadTuples<2>(false, [this](const float* v) { m_texCoords.emplace_back(v[0], v[1]); });
    return 1;
}

// An index of -1 closes a face: "0 1 2 -1 0 2 3 -1" gives two faces of three corners. A face is
// stored only when its -1 is read.
int CVrmlReader::ReadIndexList(std::vector<CoordIndexEntry>& list)
{
    std::string token;
    CoordIndexEntry face;
    while (NextToken(token) && token != "]") {
        if (token == "[") continue;
        const int32_t index = ToInt(token);
        if (index == -1) {
            // Even a face without indices is stored, because the coordinate, normal and texture
            // lists are matched by position and a gap would shift the faces after it.
            list.push_back(face);
            face = CoordIndexEntry();
        } else if (face.count < CoordIndexEntry::kMaxIndices) {
            // Indices past the tenth are dropped.
            face.indices[face.count++] = index;
        }
    }
    return 1;
}

int CVrmlReader::ReadCoordIndex()
{
    Progress(L"ReadCoordIndex");
    return ReadIndexList(m_coordIndex);
}

int CVrmlReader::ReadNormalIndex()
{
    Progress(L"ReadNormalIndex");
    return ReadIndexList(m_normalIndex);
}

int CVrmlReader::ReadTexCoordIndex()
{
    Progress(L"ReadTexCoordIndex");
    return ReadIndexList(m_texCoordIndex);
}

// The name is tested as read, before decoding and before backslashes become slashes. A refused
// name gives an empty path, and the solids are then made without a texture. "maps\wood.png"
// becomes "maps/wood.png" behind the folder of the VRML file.
std::wstring CVrmlReader::TexturePath() const
{
    if (!IsPlainRelativeName(m_strTextureName)) return {};
    std::wstring name = fw::DecodeCodePage(m_strTextureName, fw::kCodePage1252);
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    return KZVFixPath(DxfGetDrivePath(m_strPath)) + name;
}

// Collects the six lists first and builds solids only after the closing brace, since the fields
// may come in any order and the indices may stand before the points they refer to.
int CVrmlReader::ReadIndexedFaceSet(std::string& last)
{
    Progress(L"ReadIndexedFaceSet");
    m_coords.clear();
    m_texCoords.clear();
    m_normals.clear();
    m_coordIndex.clear();
    m_texCoordIndex.clear();
    m_normalIndex.clear();
    // These defaults stand outside the face loop, so a face without its own normals or texture
    // coordinates uses those of the face before it.
    Tensa::Vector3f normals[CoordIndexEntry::kMaxIndices];
    Tensa::Vector2f uvs[CoordIndexEntry::kMaxIndices];
    for (auto& n : normals) n = Tensa::Vector3f(0, 0, 1);
    for (auto& uv : uvs) uv = Tensa::Vector2f(0, 0);

    std::string token;
    while (NextToken(token) && token != "}") {
        if (Is(token, "coordIndex"))
            ReadCoordIndex();
        else if (Is(token, "normalindex"))
            ReadNormalIndex();
        else if (Is(token, "texcoordindex"))
            ReadTexCoordIndex();
        else if (Is(token, "coord"))
            ReadCoord();
        else if (Is(token, "normal"))
            ReadNormal();
        else if (Is(token, "texCoord"))
            ReadTexCoord();
    }
    last = token;
    Progress(L"UpdateDXF");

    const std::wstring texture = m_strTextureName.empty() ? std::wstring() : TexturePath();
    // Values of an index outside its list: the corner keeps what it had.
    const auto pick = [](const CoordIndexEntry& face, auto& out, const auto& values) {
        // A solid has four corners, so only the first four indices are used. For a triangle the
        // fourth corner repeats the first: 5, 6, 7 is read as 5, 6, 7, 5.
        for (int k = 0; k < 4 && k < face.count; ++k) {
            const int32_t i = face.indices[k];
            if (i >= 0 && static_cast<size_t>(i) < values.size()) out[k] = values[static_cast<size_t>(i)];
        }
        if (face.count < 4) out[3] = out[0];
    };
    for (size_t j = 0; j < m_coordIndex.size() && !m_bCancelled; ++j) {
        const CoordIndexEntry& face = m_coordIndex[j];
        // A face needs three corners inside the point list.
        bool inside = face.count >= 3;
        // Only the indices that will be used are tested. Negative ones are ruled out before the
        // cast to an unsigned type.
        for (int k = 0; k < 4 && k < face.count && inside; ++k)
            inside = face.indices[k] >= 0 && static_cast<size_t>(face.indices[k]) < m_coords.size();
        if (j < m_normalIndex.size()) pick(m_normalIndex[j], normals, m_normals);
        if (j < m_texCoordIndex.size()) pick(m_texCoordIndex[j], uvs, m_texCoords);
        // Skipped only after the normals and texture coordinates were picked, so a left-out face
        // still passes its values on to the next one.
        if (!inside) continue;

        Tensa::Vector3f corners[4];
        Tensa::Vector3f turnedNormals[4];
        Tensa::Vector2f turnedUv[4];
        bool finite = true;
        for (int k = 0; k < 4; ++k) {
            // Repeats corner 0 for a triangle, in step with what pick does for normals and texture
            // coordinates.
            const Tensa::Vector3f& p = m_coords[static_cast<size_t>(face.indices[k < face.count ? k : 0])];
            // Turns the Y-up axes of VRML into Z-up ones: (1, 2, 3) becomes (1, -3, 2). The
            // normals must get the same turn, or they would no longer fit their faces.
            corners[k] = Tensa::Vector3f(p.x, -p.z, p.y);
            turnedNormals[k] = Tensa::Vector3f(normals[k].x, -normals[k].z, normals[k].y);
            // The vertical texture direction is reversed, so 0.25 becomes 0.75.
            turnedUv[k] = Tensa::Vector2f(uvs[k].x, 1.0f - uvs[k].y);
            for (const float v : {p.x, p.y, p.z, normals[k].x, normals[k].y, normals[k].z, uvs[k].x, uvs[k].y})
                finite = finite && std::isfinite(v);
        }
        // Geometry that is not finite would neither draw nor store.
        if (!finite) continue;
        util::ref_ptr<CDxfSolid> solid(new CDxfSolid(corners, turnedNormals, true));
        solid->SetTextureCoords(turnedUv);
        solid->SetColor(m_nColor);
        solid->SetFillColor(m_nColor);
        // Only the path is queued; the texture itself is looked up in MakeSolids, so cancelling
        // while reading loads no image.
        m_solids.emplace_back(std::move(solid), texture);
    }

    m_coords.clear();
    m_texCoords.clear();
    m_normals.clear();
    m_coordIndex.clear();
    m_texCoordIndex.clear();
    m_normalIndex.clear();
    // Emptied so that a following face set without a texture does not take over this one.
    m_strTextureName.clear();
    return 0;
}

void CVrmlReader::MakeSolids()
{
    CTextureManager& textures = m_pDraw->GetTextures();
    std::wstring lastPath;
    CTextureEntry* lastEntry = nullptr;
    for (auto& [solid, path] : m_solids) {
        if (!path.empty()) {
            // Solids of one face set share a path and stand next to each other, so remembering the
            // last path is enough to ask for its texture once per run. A negative index from
            // AddBitmap gives a null entry, and the solid is added all the same.
            if (path != lastPath) {
                const int index = textures.AddBitmap(path, true);
                lastEntry = index >= 0 ? textures.GetTextureEntry(static_cast<uint64_t>(index)) : nullptr;
                lastPath = path;
            }
            solid->SetTextureEntry(lastEntry);
        }
        m_pDraw->AddEntityImpl(solid.get(), false);
    }
}

} // namespace Zeichna
