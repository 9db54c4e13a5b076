/*
 * Reads .x model files, in the text or the uncompressed binary form, into frames, meshes and
 * animation sets. ReadXFile maps the file and hands its bytes to ParseXFile, which checks the
 * 16-byte header and then works in two passes. The first turns a token stream, the same for both
 * forms, into a tree of generic objects. The second indexes the named objects of the whole tree
 * and copies the kinds it knows into the result, so a reference may name an object that comes
 * later in the file. A check that fails on the way throws, and ParseXFile turns that into its
 * error code.
 */
#include "platform/d3d/XFile.h"

#include "platform/fw/CodePage.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace d3d {

namespace {

// Thrown inside the reader only; the entry points turn it into the load error.
struct BadFile {};

// Being noreturn, it can end a switch case without a break and a value-returning function without
// a return.
[[noreturn]] void Bad()
{
    throw BadFile{};
}

// Deep nesting is refused before it can exhaust the stack.
constexpr int kMaxDepth = 64;

// List comes from the binary form only and Other (brackets) from the text form only; the code that
// consumes tokens has to handle both.
enum class Tok { End, Name, String, Number, List, Guid, OpenBrace, CloseBrace, Template, Other };

// One object as the file gives it: its data values flattened in order, and
// its child objects and references (a reference has isReference set and
// names its target in name).
struct XObject {
    std::string type, name;
    bool isReference = false;
    // A double holds every 32-bit integer exactly, so counts and indices survive here beside the
    // floats and Values::Count can take them back unchanged. Strings are kept apart, so where a
    // string stood among the numbers is lost.
    std::vector<double> numbers;
    std::vector<std::string> strings;
    std::vector<XObject> children;
};

// Both forms come out of one token stream: names, strings, numbers (a list in
// the binary form) and braces; separators are dropped.
class Tokens {
public:
    Tokens(const uint8_t* data, size_t size, bool binary, bool doubles)
        : m_p(data), m_end(data + size), m_binary(binary), m_doubles(doubles)
    {}

    // Reading ahead already replaces the text and number of the token before, so Text must be
    // fetched before the next Peek, not just before the next Next.
    Tok Peek()
    {
        if (!m_hasPeek) {
            m_peek = Read();
            m_hasPeek = true;
        }
        return m_peek;
    }
    Tok Next()
    {
        const Tok t = Peek();
        m_hasPeek = false;
        return t;
    }
    // The text of the last Name or String token.
    const std::string& Text() const { return m_text; }
    // Appends the last Number or List token's values.
    void TakeNumbers(std::vector<double>& out)
    {
        // A list count of zero marks a single number. For a list the values are still unread in
        // the stream: after a List token this method has to run before the next token is read, or
        // the list's data would be taken for tokens.
        if (m_listCount == 0) {
            out.push_back(m_number);
            return;
        }
        ReadList(out);
    }

private:
    size_t Left() const { return size_t(m_end - m_p); }

    uint32_t Dword()
    {
        // Checked before the copy, so a count cut off by the end of the data fails instead of
        // reading past it. The memcpy is needed because the values of the binary form need not be
        // aligned.
        if (Left() < 4) Bad();
        uint32_t v;
        std::memcpy(&v, m_p, 4);
        m_p += 4;
        return v;
    }

    Tok Read() { return m_binary ? ReadBinary() : ReadText(); }

    Tok ReadBinary()
    {
        for (;;) {
            // The data may end only between two tokens; a single byte left over is an error.
            if (m_p == m_end) return Tok::End;
            if (Left() < 2) Bad();
            const uint16_t token = uint16_t(m_p[0] | (m_p[1] << 8));
            m_p += 2;
            switch (token) {
            case 1:   // name
            case 2: { // string, closed by a separator token
                const uint32_t n = Dword();
                // Compared with what remains before the assign, so a wrong length neither
                // allocates nor reads beyond the data.
                if (n > Left()) Bad();
                m_text.assign(reinterpret_cast<const char*>(m_p), n);
                m_p += n;
                if (token == 2) {
                    if (Left() < 2) Bad();
                    m_p += 2;
                }
                return token == 1 ? Tok::Name : Tok::String;
            }
            case 3:
                m_listCount = 0;
                m_number = Dword();
                return Tok::Number;
            case 5:
                if (Left() < 16) Bad();
                m_p += 16;
                return Tok::Guid;
            case 6:
            case 7: {
                const uint32_t n = Dword();
                const size_t each = token == 6 ? 4 : (m_doubles ? 8 : 4);
                // Dividing what remains avoids a product that might overflow. Once this has passed
                // the whole list is known to be present, which is why ReadList copies floats and
                // doubles without a check of its own.
                if (n > Left() / each) Bad();
                // An empty list is dropped here: with a count of zero TakeNumbers would take it
                // for a single number and append the value of an earlier token.
                if (n == 0) continue;
                m_listCount = n;
                m_listFloats = token == 7;
                return Tok::List;
            }
            case 10: return Tok::OpenBrace;
            case 11: return Tok::CloseBrace;
            case 31: return Tok::Template;
            default:
                // Punctuation and the type words of template declarations carry no data.
                if ((token >= 12 && token <= 20) || (token >= 40 && token <= 53)) continue;
                Bad();
            }
        }
    }

    void ReadList(std::vector<double>& out)
    {
        const uint32_t n = m_listCount;
        // Reset at once, so that the list cannot be taken a second time from the bytes behind it.
        m_listCount = 0;
        out.reserve(out.size() + n);
        if (!m_listFloats) {
            for (uint32_t i = 0; i < n; ++i) out.push_back(Dword());
        } else if (m_doubles) {
            for (uint32_t i = 0; i < n; ++i, m_p += 8) {
                double v;
                std::memcpy(&v, m_p, 8);
                out.push_back(v);
            }
        } else {
            for (uint32_t i = 0; i < n; ++i, m_p += 4) {
                float v;
                std::memcpy(&v, m_p, 4);
                out.push_back(v);
            }
        }
    }

    // The parameter is unsigned because isalpha and isalnum are undefined for negative values,
    // which a plain char above 127 could give.
    static bool NameStart(uint8_t c) { return std::isalpha(c) || c == '_'; }
    static bool NameChar(uint8_t c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; }

    Tok ReadText()
    {
        for (;;) {
            if (m_p == m_end) return Tok::End;
            const uint8_t c = *m_p;
            // Commas and semicolons count as blanks, so "1;2;;" and "1,2" give the same two
            // numbers. The structure of the data comes from the counts it holds, not from its
            // punctuation.
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';') {
                ++m_p;
            } else if (c == '#' || (c == '/' && Left() >= 2 && m_p[1] == '/')) {
                while (m_p != m_end && *m_p != '\n') ++m_p;
            } else if (c == '{') {
                ++m_p;
                return Tok::OpenBrace;
            } else if (c == '}') {
                ++m_p;
                return Tok::CloseBrace;
            } else if (c == '<') {
                const void* close = std::memchr(m_p, '>', Left());
                if (!close) Bad();
                m_p = static_cast<const uint8_t*>(close) + 1;
                return Tok::Guid;
            } else if (c == '"') {
                // Writers double the backslashes of Windows paths; a lone one stays as it is.
                m_text.clear();
                for (++m_p;; ++m_p) {
                    if (m_p == m_end) Bad();
                    if (*m_p == '"') break;
                    // Steps over the backslash so that the character behind it is added as it is,
                    // even a quote, which then does not end the string. In the file, a\\b becomes
                    // a\b, while a\b stays a\b.
                    if (*m_p == '\\' && Left() >= 2 && (m_p[1] == '\\' || m_p[1] == '"')) ++m_p;
                    m_text += char(*m_p);
                }
                ++m_p;
                return Tok::String;
            } else if (NameStart(c)) {
                const uint8_t* start = m_p;
                while (m_p != m_end && NameChar(*m_p)) ++m_p;
                m_text.assign(reinterpret_cast<const char*>(start), size_t(m_p - start));
                // The keyword is told from a name here, so that both forms report a template with
                // the same token.
                return m_text == "template" ? Tok::Template : Tok::Name;
            } else if (std::isdigit(c) || c == '-' || c == '+' || c == '.') {
                // from_chars accepts a leading minus but no plus, so a plus is stepped over first.
                const char* first = reinterpret_cast<const char*>(m_p) + (c == '+' ? 1 : 0);
                double v = 0;
                const auto [ptr, ec] = std::from_chars(first, reinterpret_cast<const char*>(m_end), v);
                // A value out of the range of double is reported through ec. The finite check
                // catches spellings such as "-inf", which from_chars accepts.
                if (ec != std::errc() || !std::isfinite(v)) Bad();
                m_p = reinterpret_cast<const uint8_t*>(ptr);
                m_listCount = 0;
                m_number = v;
                return Tok::Number;
            } else if (c == '[' || c == ']' || c == '(' || c == ')') {
                ++m_p;
                return Tok::Other;
            } else {
                Bad();
            }
        }
    }

    const uint8_t* m_p;
    const uint8_t* const m_end;
    const bool m_binary, m_doubles;
    bool m_hasPeek = false;
    Tok m_peek = Tok::End;
    std::string m_text;
    double m_number = 0;
    uint32_t m_listCount = 0;
    bool m_listFloats = false;
};

void SkipTemplate(Tokens& t)
{
    // The declaration is skipped, not interpreted: the layouts of the object types are fixed in
    // Builder.
    if (t.Next() != Tok::Name || t.Next() != Tok::OpenBrace) Bad();
    for (int depth = 1; depth > 0;) {
        std::vector<double> ignored;
        switch (t.Next()) {
        case Tok::End: Bad();
        case Tok::OpenBrace: ++depth; break;
        case Tok::CloseBrace: --depth; break;
        case Tok::Number:
        // The values are thrown away but must be taken, because a binary list leaves its data in
        // the stream.
        case Tok::List: t.TakeNumbers(ignored); break;
        default: break;
        }
    }
}

// Reads an object whose type name has just been read.
void ReadObject(Tokens& t, XObject& o, int depth)
{
    if (depth > kMaxDepth) Bad();
    // The type is copied first, since the Peek below overwrites the text when an instance name
    // follows.
    o.type = t.Text();
    if (t.Peek() == Tok::Name) {
        t.Next();
        o.name = t.Text();
    }
    if (t.Next() != Tok::OpenBrace) Bad();
    if (t.Peek() == Tok::Guid) t.Next();
    for (;;) {
        switch (t.Next()) {
        case Tok::End:
        case Tok::Template: Bad();
        case Tok::CloseBrace: return;
        case Tok::Name:
            o.children.emplace_back();
            // The recursion adds only to the child's own vectors, so the reference to the last
            // child stays valid until it returns.
            ReadObject(t, o.children.back(), depth + 1);
            break;
        // A brace without a type name before it is a reference: a name, an id or both, then the
        // closing brace. References are resolved by name, so one with an id alone is refused.
        case Tok::OpenBrace: {
            XObject ref;
            ref.isReference = true;
            Tok k = t.Next();
            if (k == Tok::Name) {
                ref.name = t.Text();
                k = t.Next();
            }
            if (k == Tok::Guid) k = t.Next();
            if (k != Tok::CloseBrace || ref.name.empty()) Bad();
            o.children.push_back(std::move(ref));
            break;
        }
        case Tok::Number:
        case Tok::List: t.TakeNumbers(o.numbers); break;
        case Tok::String: o.strings.push_back(t.Text()); break;
        case Tok::Guid:
        case Tok::Other: break;
        }
    }
}

// Reads values in order out of one object, each checked against what remains.
class Values {
public:
    explicit Values(const XObject& o) : m_o(o) {}

    // Cannot wrap below zero, as m_pos moves only after Need has passed.
    size_t Left() const { return m_o.numbers.size() - m_pos; }
    void Need(size_t n) const
    {
        if (n > Left()) Bad();
    }
    double Number()
    {
        Need(1);
        return m_o.numbers[m_pos++];
    }
    // A value beyond the float range would be infinite as a float; a binary
    // float list may hold one that is no number at all.
    float Float()
    {
        const double v = Number();
        if (!(std::fabs(v) <= std::numeric_limits<float>::max())) Bad();
        return float(v);
    }
    uint32_t Count()
    {
        const double v = Number();
        // Written as a negated range so that a value that is not a number fails too. 3.0 gives 3,
        // while 3.5, -1 and 4294967296 are refused.
        if (!(v >= 0 && v <= 4294967295.0) || v != std::floor(v)) Bad();
        return uint32_t(v);
    }
    uint32_t Index(uint32_t limit)
    {
        // With a limit of 0 every index is refused, so a face cannot refer to a mesh without
        // vertices.
        const uint32_t v = Count();
        if (v >= limit) Bad();
        return v;
    }
    template <size_t N>
    void Floats(std::array<float, N>& out)
    {
        Need(N);
        for (float& f : out) f = Float();
    }
    void Floats(std::vector<float>& out, size_t n)
    {
        // Comes before the resize, so a huge count in a small file fails here instead of
        // allocating memory for it.
        Need(n);
        out.resize(n);
        for (float& f : out) f = Float();
    }
    std::string String()
    {
        if (m_string >= m_o.strings.size()) Bad();
        return m_o.strings[m_string++];
    }

private:
    const XObject& m_o;
    size_t m_pos = 0, m_string = 0;
};

// Turns the object tree into the result. The index points into the tree handed to the constructor,
// so that tree must stay alive and unchanged until Fill is done.
class Builder {
public:
    explicit Builder(const std::vector<XObject>& top)
    {
        for (const XObject& o : top) Index(o);
    }

    void Fill(const std::vector<XObject>& top, XFileContent& out)
    {
        // Types not listed here are passed over, so a file may hold objects that this reader does
        // not know.
        for (const XObject& o : top) {
            if (o.type == "Frame") {
                out.root.children.emplace_back();
                ReadFrame(o, out.root.children.back());
            } else if (o.type == "Mesh") {
                out.root.meshes.emplace_back();
                ReadMesh(o, out.root.meshes.back());
            } else if (o.type == "AnimationSet") {
                out.animationSets.emplace_back();
                ReadAnimationSet(o, out.animationSets.back());
            } else if (o.type == "AnimTicksPerSecond") {
                Values v(o);
                out.ticksPerSecond = v.Count();
            }
        }
    }

private:
    void Index(const XObject& o)
    {
        if (o.isReference) return;
        // Several objects may share a name, hence the multimap: a frame and a mesh, for example,
        // can both be called "Body".
        if (!o.name.empty()) m_named.emplace(o.name, &o);
        for (const XObject& c : o.children) Index(c);
    }

    const XObject& Resolve(const XObject& o) const
    {
        // The result is never itself a reference, because Index leaves references out; one lookup
        // is enough.
        if (!o.isReference) return o;
        const auto it = m_named.find(o.name);
        if (it == m_named.end()) Bad();
        return *it->second;
    }

    void ReadFrame(const XObject& o, XFrame& f)
    {
        f.name = o.name;
        for (const XObject& c0 : o.children) {
            const XObject& c = Resolve(c0);
            if (c.type == "FrameTransformMatrix") {
                Values v(c);
                v.Floats(f.transform);
            } else if (c.type == "Frame") {
                if (c0.isReference) Bad(); // a frame reused by reference could close a loop
                f.children.emplace_back();
                // The depth is bounded without a counter: frames nest only as deep as the objects
                // did, and ReadObject has limited that.
                ReadFrame(c, f.children.back());
            } else if (c.type == "Mesh") {
                f.meshes.emplace_back();
                ReadMesh(c, f.meshes.back());
            } else if (c.type == "PatchMesh" || c.type == "PatchMesh9") {
                // Only plain meshes are read; a patch mesh fails the whole file.
                Bad();
            }
        }
    }

    // Polygons of nFaces faces, each a count and that many indices below limit.
    static void ReadFaces(Values& v, uint32_t nFaces, uint32_t limit, std::vector<uint32_t>& starts,
                          std::vector<uint32_t>& indices)
    {
        // Every face takes at least its count.
        v.Need(nFaces);
        starts.reserve(size_t(nFaces) + 1);
        // Face f owns the indices from starts[f] up to starts[f + 1], so there is one entry more
        // than faces. A triangle and a quad, given as 3,0,1,2 and 4,0,2,3,4, make the starts 0,3,7
        // and the indices 0,1,2,0,2,3,4.
        starts.push_back(0);
        for (uint32_t f = 0; f < nFaces; ++f) {
            const uint32_t n = v.Count();
            if (n < 3) Bad();
            v.Need(n);
            for (uint32_t i = 0; i < n; ++i) indices.push_back(v.Index(limit));
            // Keeps the offsets within 32 bits for the cast below.
            if (indices.size() > 0xFFFFFFFEu) Bad();
            starts.push_back(uint32_t(indices.size()));
        }
    }

    void ReadMesh(const XObject& o, XMesh& m)
    {
        m.name = o.name;
        Values v(o);
        // Positions and faces are read before the children, whose counts and indices are checked
        // against them.
        const uint32_t nVertices = v.Count();
        v.Need(size_t(nVertices) * 3);
        v.Floats(m.positions, size_t(nVertices) * 3);
        const uint32_t nFaces = v.Count();
        ReadFaces(v, nFaces, nVertices, m.faceStarts, m.faceIndices);
        for (const XObject& c0 : o.children) {
            const XObject& c = Resolve(c0);
            if (c.type == "MeshNormals")
                ReadNormals(c, m);
            else if (c.type == "MeshTextureCoords") {
                Values t(c);
                const uint32_t n = t.Count();
                // Texture coordinates belong to vertices by position, so there must be exactly one
                // pair for each.
                if (n != nVertices) Bad();
                t.Floats(m.texCoords, size_t(n) * 2);
            } else if (c.type == "MeshVertexColors") {
                Values t(c);
                const uint32_t n = t.Count();
                t.Need(size_t(n) * 5);
                // The list may leave vertices out; those stay opaque white. If an index occurs
                // twice, the later colour stands.
                m.colors.assign(nVertices, 0xFFFFFFFFu);
                for (uint32_t i = 0; i < n; ++i) {
                    const uint32_t at = t.Index(nVertices);
                    uint32_t argb[4];
                    for (uint32_t& ch : argb)
                        ch = uint32_t(std::lround(std::fmin(std::fmax(t.Number(), 0.0), 1.0) * 255));
                    // The file gives red, green, blue, alpha; the result is packed as ARGB. The
                    // values 1, 0.5, 0, 1 become 255, 128, 0, 255 and so 0xFFFF8000.
                    m.colors[at] = argb[3] << 24 | argb[0] << 16 | argb[1] << 8 | argb[2];
                }
            } else if (c.type == "MeshMaterialList")
                ReadMaterialList(c, m);
            else if (c.type == "XSkinMeshHeader") {
                Values t(c);
                m.hasSkinHeader = true;
                m.maxSkinWeightsPerVertex = Word(t);
                m.maxSkinWeightsPerFace = Word(t);
                m.bones = Word(t);
            } else if (c.type == "SkinWeights")
                ReadSkinWeights(c, m);
            else if (c.type == "PatchMesh" || c.type == "PMInfo")
                Bad();
        }
    }

    static uint16_t Word(Values& v)
    {
        const uint32_t w = v.Count();
        // A larger value is refused, since the cast would silently cut it to its low 16 bits.
        if (w > 0xFFFF) Bad();
        return uint16_t(w);
    }

    static void ReadNormals(const XObject& c, XMesh& m)
    {
        Values v(c);
        const uint32_t n = v.Count();
        v.Floats(m.normals, size_t(n) * 3);
        const uint32_t nFaces = v.Count();
        if (nFaces != m.FaceCount()) Bad();
        // The starts are read only to be compared and are not stored: m.faceStarts serves the
        // position indices and the normal indices alike.
        std::vector<uint32_t> starts;
        ReadFaces(v, nFaces, n, starts, m.normalFaceIndices);
        // Each normal face matches its face corner for corner.
        if (starts != m.faceStarts) Bad();
    }

    void ReadMaterialList(const XObject& c, XMesh& m)
    {
        // A mesh has one list: a second would give its faces two materials each.
        if (!m.faceMaterials.empty() || !m.materials.empty()) Bad();
        Values v(c);
        const uint32_t nMaterials = v.Count();
        const uint32_t nIndices = v.Count();
        // A list may be shorter than the faces but not longer. An empty one is allowed only for a
        // mesh without faces, since the filling below repeats the last entry and needs one. With 5
        // faces, the list 0,1 becomes 0,1,1,1,1.
        if (nIndices > m.FaceCount() || (nIndices == 0 && m.FaceCount() > 0)) Bad();
        v.Need(nIndices);
        m.faceMaterials.reserve(m.FaceCount());
        for (uint32_t i = 0; i < nIndices; ++i) m.faceMaterials.push_back(v.Index(nMaterials));
        // A short list holds its last material for the faces that follow.
        while (m.faceMaterials.size() < m.FaceCount()) m.faceMaterials.push_back(m.faceMaterials.back());
        for (const XObject& c0 : c.children) {
            const XObject& mat = Resolve(c0);
            if (mat.type != "Material") continue;
            if (m.materials.size() == nMaterials) Bad();
            m.materials.push_back(ReadMaterial(mat));
        }
        // The indices were checked against the declared count, so they are valid for m.materials
        // only if exactly that many materials were found.
        if (m.materials.size() != nMaterials) Bad();
    }

    XMaterial ReadMaterial(const XObject& o) const
    {
        XMaterial mat;
        mat.name = o.name;
        Values v(o);
        // The order of these reads is the order of the numbers in the file and must not be
        // changed.
        v.Floats(mat.diffuse);
        mat.power = v.Float();
        v.Floats(mat.specular);
        v.Floats(mat.emissive);
        for (const XObject& c0 : o.children) {
            const XObject& c = Resolve(c0);
            if (c.type != "TextureFilename") continue;
            Values t(c);
            mat.textureFilename = t.String();
        }
        return mat;
    }

    static void ReadSkinWeights(const XObject& c, XMesh& m)
    {
        Values v(c);
        XSkinWeights s;
        s.transformNodeName = v.String();
        const uint32_t n = v.Count();
        // One index and one weight for each vertex, plus the 16 values of the matrix: 3 vertices
        // need 22 numbers. Checking the sum first also bounds the reserve below.
        v.Need(size_t(n) * 2 + 16);
        s.vertexIndices.reserve(n);
        for (uint32_t i = 0; i < n; ++i) s.vertexIndices.push_back(v.Index(m.VertexCount()));
        v.Floats(s.weights, n);
        v.Floats(s.matrixOffset);
        m.skinWeights.push_back(std::move(s));
    }

    void ReadAnimationSet(const XObject& o, XAnimationSet& set)
    {
        set.name = o.name;
        for (const XObject& c0 : o.children) {
            const XObject& c = Resolve(c0);
            if (c.type != "Animation") continue;
            set.animations.emplace_back();
            ReadAnimation(c, set.animations.back());
        }
    }

    void ReadAnimation(const XObject& o, XAnimation& a)
    {
        a.name = o.name;
        // References are not resolved here as elsewhere: one in an animation names the frame it
        // moves, and only the name is kept, after a check that such a frame exists.
        for (const XObject& c : o.children) {
            if (c.isReference) {
                if (!NamesFrame(c.name)) Bad();
                a.frameName = c.name;
            } else if (c.type == "AnimationKey") {
                a.keys.emplace_back();
                ReadKey(c, a.keys.back());
            } else if (c.type == "AnimationOptions") {
                Values v(c);
                a.closed = v.Count() != 0;
                a.splinePositions = v.Count() != 0;
            }
        }
    }

    static void ReadKey(const XObject& o, XAnimationKey& k)
    {
        Values v(o);
        const uint32_t type = v.Count();
        size_t each = 0;
        // The key type fixes how many values each key carries. Types outside this list fail, so
        // the cast below sees only 0, 1, 2 and 4.
        switch (type) {
        case 0: each = 4; break;
        case 1:
        case 2: each = 3; break;
        case 4: each = 16; break;
        default: Bad();
        }
        k.type = XKeyType(type);
        const uint32_t n = v.Count();
        // Each key is a time, its own value count and the values. Two keys of type 1 take 2 * (2 +
        // 3) = 10 numbers; 0,3,1,2,3 and 10,3,4,5,6 give the times 0,10 and the values 1 to 6. The
        // values of key i start at i * each.
        v.Need(size_t(n) * (2 + each));
        k.times.reserve(n);
        k.values.reserve(size_t(n) * each);
        for (uint32_t i = 0; i < n; ++i) {
            k.times.push_back(v.Count());
            if (v.Count() != each) Bad();
            for (size_t j = 0; j < each; ++j) k.values.push_back(v.Float());
        }
    }

    bool NamesFrame(const std::string& name) const
    {
        // All objects of this name are looked at, because another kind of object may share the
        // name of the frame.
        const auto [first, last] = m_named.equal_range(name);
        for (auto it = first; it != last; ++it)
            if (it->second->type == "Frame") return true;
        return false;
    }

    std::multimap<std::string, const XObject*> m_named;
};

} // namespace

HRESULT ParseXFile(const uint8_t* data, size_t size, XFileContent* out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = XFileContent{};
    // The size is tested first, so the reads of the header stay within the data. A header looks
    // like "xof 0303txt 0032": magic, version, form and float size, four characters each.
    if (size < 16 || std::memcmp(data, "xof ", 4) != 0) return D3DXERR_INVALIDDATA;
    const std::string version(reinterpret_cast<const char*>(data) + 4, 4);
    const std::string format(reinterpret_cast<const char*>(data) + 8, 4);
    const std::string floats(reinterpret_cast<const char*>(data) + 12, 4);
    if (version != "0302" && version != "0303") return D3DXERR_INVALIDDATA;
    // Compressed forms ("tzip", "bzip") are not read.
    if (format != "txt " && format != "bin ") return D3DXERR_INVALIDDATA;
    if (floats != "0032" && floats != "0064") return D3DXERR_INVALIDDATA;
    try {
        // The float size matters only for the float lists of the binary form, though the header
        // must state a valid one for text as well.
        Tokens t(data + 16, size - 16, format == "bin ", floats == "0064");
        std::vector<XObject> top;
        for (;;) {
            // Only templates and objects may stand at the top level; a loose number, string or
            // brace fails the file.
            const Tok k = t.Next();
            if (k == Tok::End) break;
            if (k == Tok::Template)
                SkipTemplate(t);
            else if (k == Tok::Name) {
                top.emplace_back();
                ReadObject(t, top.back(), 0);
            } else
                Bad();
        }
        Builder b(top);
        // Filled apart and moved to the caller at the end, so a file that fails half way leaves an
        // empty result, not a partial one.
        XFileContent content;
        b.Fill(top, content);
        *out = std::move(content);
        return S_OK;
    } catch (const BadFile&) {
        return D3DXERR_INVALIDDATA;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ReadXFile(const std::wstring& path, XFileContent* out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = XFileContent{};
    const std::string name = fw::ToUtf8(path);
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return HRESULT_FILE_NOT_FOUND;
    // Directories, pipes and devices are refused before the open, which could block on a pipe.
    if (!S_ISREG(st.st_mode)) return D3DXERR_INVALIDDATA;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return HRESULT_FILE_NOT_FOUND;
    const size_t size = size_t(st.st_size);
    // mmap fails for a length of zero, so an empty file is answered here.
    if (size == 0) {
        ::close(fd);
        return D3DXERR_INVALIDDATA;
    }
    // The mapping stays valid after the descriptor is closed, so the descriptor can be released
    // right away on both paths.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return D3DXERR_INVALIDDATA;
    // The parser copies names and numbers out of the bytes, so the mapping can be removed as soon
    // as it returns.
    const HRESULT hr = ParseXFile(static_cast<const uint8_t*>(map), size, out);
    ::munmap(map, size);
    return hr;
}

} // namespace d3d
