#pragma once
// The occupant solver's kinematics: the bodies of its occupant and interior
// model read from a ".kn3" file, coloured from a ".col" file, and drawn at a
// given time so that the occupant moves with the vehicles.
#include "platform/tensa/Vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MadymoStatus;

namespace Zeichna {
class DrawContext;
}

// One named colour of the colour file's table.
struct CMadymoColInfo {
    uint8_t r = 0, g = 0, b = 0;
    std::string name;
};

// The table from language strings 9999 (the count) and 10000 onwards
// (" r g b  name"); unreadable entries are passed over.
std::vector<CMadymoColInfo> BuildMadymoColorTable(const std::function<std::wstring(uint32_t)>& loadString);

class CMadymoKin3 {
public:
    struct Color {
        int r = 0, g = 0, b = 0; // -1, -1, -1 is invisible
        bool Visible() const { return !(r == -1 && g == -1 && b == -1); }
        uint32_t Rgb() const { return uint32_t(r) + 256u * uint32_t(g) + 65536u * uint32_t(b); }
    };
    struct Body { // an ellipsoid or a cylinder
        double a = 0, b = 0, c = 0, n = 2;
        Color color;
        std::vector<Tensa::Vector3d> points, normals;
    };
    struct Pose {
        Tensa::Vector3d pos;
        double rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        Tensa::Vector3d Apply(const Tensa::Vector3d& p) const;
    };
    struct Frame {
        double time = 0;
        std::vector<Pose> ellipsoids, cylinders;
        std::vector<std::array<Tensa::Vector3d, 4>> planes;
        std::vector<std::array<Tensa::Vector3d, 2>> lines;
        std::vector<Tensa::Vector3d> nodes; // as far as read
    };

    CMadymoKin3();
    ~CMadymoKin3();

    // 1 when the header was read (frames as far as they go), 0 otherwise.
    int Load(const std::wstring& path);
    void Clear();
    bool IsLoaded() const { return m_loaded; }
    // Both ends start from 0.
    void GetTimeRange(double& tMin, double& tMax) const;
    void Draw2D(Zeichna::DrawContext& dc, double t) const;
    // Lit triangles; the eye point for the turned normals comes from the
    // context's view matrix.
    void Draw3D(Zeichna::DrawContext& dc, double t) const;

    // Shows the reading of files larger than `progressFrom` bytes; not owned.
    void SetStatus(MadymoStatus* status, size_t progressFrom = size_t(10) << 20)
    {
        m_status = status;
        m_progressFrom = progressFrom;
    }
    // Where the colour table's strings come from; the language files unless set.
    void SetStringSource(std::function<std::wstring(uint32_t)> loadString) { m_loadString = std::move(loadString); }

    // The frame each view draws at t; -1 without frames.
    int FrameFor2D(double t) const;
    int FrameFor3D(double t) const;

    bool Extended() const { return m_extended; }
    const std::vector<Body>& Ellipsoids() const { return m_ellipsoids; }
    const std::vector<Body>& Cylinders() const { return m_cylinders; }
    const std::vector<Color>& PlaneColors() const { return m_planeColors; }
    const std::vector<std::array<int, 3>>& Triangles() const { return m_triangles; }
    const std::vector<Frame>& Frames() const { return m_frames; }
    int NodeCount() const { return m_nodeCount; }

    static void MakeEllipsoid(Body& body);
    static void MakeCylinder(Body& body);

private:
    class Reader;
    bool ReadHeader(Reader& in);
    bool ReadFrame(Reader& in, double timeFactor, MadymoStatus* status);
    void ReadColorFile(const std::wstring& kn3Path);
    Color DefaultColor(const wchar_t* r, const wchar_t* g, const wchar_t* b, Color def) const;

    bool m_loaded = false;
    bool m_extended = false;
    int m_ne = 0, m_ns = 0, m_np = 0, m_nl1 = 0, m_nl2 = 0, m_nl3 = 0;
    int m_na = 0, m_nb = 0, m_nc7 = 0, m_nd = 0, m_nx = 0, m_n10 = 0, m_nf = 0;
    int m_ncy = 0, m_n2 = 0, m_n1 = 0;
    int m_nodeCount = 0;
    std::vector<Body> m_ellipsoids, m_cylinders;
    std::vector<Color> m_planeColors;
    std::vector<std::array<int, 3>> m_triangles;
    std::vector<Frame> m_frames;
    std::function<std::wstring(uint32_t)> m_loadString;
    MadymoStatus* m_status = nullptr;
    size_t m_progressFrom = 0;
};
