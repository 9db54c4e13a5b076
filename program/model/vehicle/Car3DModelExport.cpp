// A model's body triangles as a VRML 97 file or as a DXF drawing of solids.
#include "program/model/vehicle/Car3DModel.h"

#include "platform/fw/StoredPath.h"
#include "platform/fw/TempFolder.h"
#include "program/model/vehicle/Car3DModelPaths.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <system_error>

namespace {

// "%f" with a point, whatever the locale.
void AppendFloats(std::string& out, const char* indent, const float* v, int n)
{
    // The digits come from std::to_chars, which never asks the locale, so a decimal comma cannot
    // slip into a list whose lines are themselves joined by commas. The value 1.5 goes out as
    // 1.500000.
    out += indent;
    for (int k = 0; k < n; ++k) {
        // The largest finite float needs 39 digits before the point in fixed notation; with sign,
        // point and six decimals that is 47 characters, so 64 are enough.
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, double(v[k]), std::chars_format::fixed, 6);
        if (k > 0) out += ' ';
        out.append(buffer, ec == std::errc() ? end : buffer);
    }
}

// A list of one line per vertex, the lines joined by ",".
template <class Line>
void AppendList(std::string& out, size_t count, Line line)
{
    for (size_t i = 0; i < count; ++i) {
        line(i);
        out += i + 1 < count ? ",\r\n" : "\r\n";
    }
}

// The vertex list must hold at least three entries per triangle, which Export checks before it
// calls. Corners are not shared between triangles, so positions, normals and texture points are
// three parallel lists under one running index.
std::string VrmlText(const std::vector<ModelVertex>& vertices, int32_t triangles)
{
    const size_t n = size_t(triangles) * 3;
    std::string out;
    out.reserve(n * 120 + 1024);
    const auto lines = [&](std::initializer_list<const char*> texts) {
        for (const char* t : texts) {
            out += t;
            out += "\r\n";
        }
    };
    lines({"#VRML V2.0 utf8", "Shape", "  {", "  geometry IndexedFaceSet", "    {", "    coordIndex", "      ["});
    AppendList(out, size_t(triangles), [&](size_t i) {
        char buffer[96];
        // The corners go out in reverse order and -1 closes the face: triangle 0 becomes 2, 1, 0,
        // -1 and triangle 1 becomes 5, 4, 3, -1.
        std::snprintf(buffer, sizeof buffer, "      %zu, %zu, %zu, -1", 3 * i + 2, 3 * i + 1, 3 * i);
        out += buffer;
    });
    lines({"      ]", "    coord Coordinate", "      {", "      point", "        ["});
    AppendList(out, n, [&](size_t i) { AppendFloats(out, "        ", &vertices[i].x, 3); });
    lines({"        ]", "      }", "    normal Normal", "      {", "      vector", "        ["});
    // Three floats are read from the address of nx on, so ModelVertex has to keep nx, ny and nz
    // next to each other; the same holds for x, y, z and for u, v.
    AppendList(out, n, [&](size_t i) { AppendFloats(out, "        ", &vertices[i].nx, 3); });
    lines({"        ]", "      }", "    texCoord TextureCoordinate", "      {", "      point", "        ["});
    AppendList(out, n, [&](size_t i) { AppendFloats(out, "        ", &vertices[i].u, 2); });
    lines({"        ]", "      }"});
    out += "    }";
    lines({"  appearance Appearance { material Material { transparency 0 } }", "  }"});
    return out;
}

} // namespace

int C3DCarModel::Export(const std::wstring& path) const
{
    // The count and the vertex list are separate fields, so the list's size is checked too; both
    // writers below index it by the count alone.
    if (m_nKind == kX || m_nBodyTriangles == 0 || m_BodyVertices.size() < size_t(m_nBodyTriangles) * 3) return 0;
    const std::wstring extension = ModelFileExtension(path);
    if (fw::SameNameNoCase(extension, L".wrl")) {
        fw::ReplaceFileContents(fw::ToLocalPath(path), VrmlText(m_BodyVertices, m_nBodyTriangles));
    } else if (fw::SameNameNoCase(extension, L".dxf")) {
        Zeichna::CDxfDraw drawing;
        for (int32_t t = 0; t < m_nBodyTriangles; ++t) {
            const ModelVertex* v = &m_BodyVertices[size_t(t) * 3];
            // The drawing call takes four corners, so a triangle hands in its first corner again
            // as the fourth.
            const Tensa::Vector3f corners[4] = {
                {v[0].x, v[0].y, v[0].z}, {v[1].x, v[1].y, v[1].z}, {v[2].x, v[2].y, v[2].z}, {v[0].x, v[0].y, v[0].z}};
            drawing.AppendToSolidP3D(corners, 0, 0, 0, nullptr, nullptr);
        }
        drawing.SelectAll(0, 0);
        SaveSelected(&drawing, path);
    }
    return 1;
}
