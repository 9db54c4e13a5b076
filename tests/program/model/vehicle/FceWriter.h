#pragma once
// A writer of FCE car models from the file's layout, for the readers' and
// the vehicle model's tests.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace test_vehicle {

// Writes an FCE file from its layout: a header of 0x2038 bytes, then the
// vertex, normal and triangle tables.
struct FceWriter {
    struct Part {
        std::string name;
        float position[3] = {0, 0, 0};
        int32_t firstVertex = 0;
        int32_t triangles = 0;
    };
    struct Triangle {
        int32_t index[3];
        int32_t flags;
        float u[3], v[3];
    };
    uint32_t version = 0x00101014;
    std::vector<std::array<float, 3>> vertices, normals;
    std::vector<Part> parts;
    std::vector<Triangle> triangles;
    // Overrides of the header fields for damaged files.
    static constexpr int32_t kAsWritten = INT32_MIN;
    int32_t triangleCount = kAsWritten, vertexCount = kAsWritten, partCount = kAsWritten;
    int32_t vertexOffset = kAsWritten, normalOffset = kAsWritten, triangleOffset = kAsWritten;

    static void Put(std::string& s, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    }
    static void PutF(std::string& s, size_t at, float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Put(s, at, v);
    }
    std::string Bytes() const
    {
        std::string s(0x2038, '\0');
        const size_t n = vertices.size();
        Put(s, 0, version);
        Put(s, 0x08, uint32_t(triangleCount != kAsWritten ? triangleCount : int32_t(triangles.size())));
        Put(s, 0x0C, uint32_t(vertexCount != kAsWritten ? vertexCount : int32_t(n)));
        Put(s, 0x14, uint32_t(vertexOffset != kAsWritten ? vertexOffset : 0));
        Put(s, 0x18, uint32_t(normalOffset != kAsWritten ? normalOffset : int32_t(n * 12)));
        Put(s, 0x1C, uint32_t(triangleOffset != kAsWritten ? triangleOffset : int32_t(n * 24)));
        Put(s, 0x11C, uint32_t(partCount != kAsWritten ? partCount : int32_t(parts.size())));
        for (size_t m = 0; m < parts.size() && m < 64; ++m) {
            for (int k = 0; k < 3; ++k) PutF(s, 0x120 + m * 12 + size_t(k) * 4, parts[m].position[k]);
            Put(s, 0x420 + m * 4, uint32_t(parts[m].firstVertex));
            Put(s, 0x720 + m * 4, uint32_t(parts[m].triangles));
            std::memcpy(&s[0xE28 + m * 64], parts[m].name.data(), std::min<size_t>(parts[m].name.size(), 64));
        }
        std::string table(n * 24 + triangles.size() * 56, '\0');
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) {
                PutF(table, i * 12 + size_t(k) * 4, vertices[i][size_t(k)]);
                PutF(table, n * 12 + i * 12 + size_t(k) * 4, normals[i][size_t(k)]);
            }
        for (size_t t = 0; t < triangles.size(); ++t) {
            const size_t at = n * 24 + t * 56;
            for (int c = 0; c < 3; ++c) {
                Put(table, at + 4 + size_t(c) * 4, uint32_t(triangles[t].index[c]));
                PutF(table, at + 32 + size_t(c) * 4, triangles[t].u[c]);
                PutF(table, at + 44 + size_t(c) * 4, triangles[t].v[c]);
            }
            Put(table, at + 28, uint32_t(triangles[t].flags));
        }
        return s + table;
    }
};

// A body part with a glass triangle before an opaque one, the wheel under its
// misspelt name, and two parts the reader skips.
inline FceWriter SmallCar()
{
    FceWriter w;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    w.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {0, 4, 6}, {2, 0, 0}};
    w.normals = {{0, 0, 3}, {nan, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    w.parts = {
        {":HB", {1, 2, 3}, 0, 2}, {":HRFW", {}, 0, 1}, {"whell_lf", {}, 3, 1}, {":OD", {}, 0, 1}, {":HM", {}, 0, 1}};
    w.triangles = {
        {{0, 1, 2}, 0x8, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}}, // glass
        {{2, 1, 5}, 0x0, {0, 0, 0}, {0, 0, 0}},                   // opaque, the last vertex
        {{0, 1, 2}, 0x0, {0, 0, 0}, {0, 0, 0}},                   // :HRFW
        {{0, 1, 2}, 0x0, {0, 0, 0}, {0, 0, 0}},                   // wheel
        {{0, 1, 2}, 0x0, {0, 0, 0}, {0, 0, 0}},                   // :OD
        {{1, 0, 2}, 0x0, {0, 0, 0}, {0, 0, 0}},                   // :HM, opaque
    };
    return w;
}

} // namespace test_vehicle
