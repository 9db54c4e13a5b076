// Point clouds and the triangulators at the sizes of a scanned scene, survey
// mesh networks, the limit-method diagram and the street generator, each
// beside a plain loop or library call over the same data.
#include "platform/fw/Archive.h"
#include "platform/fw/File.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/tensa/Triangulator.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/survey/LimitMethodObject.h"
#include "zeichna/survey/Mesh3Object.h"
#include "zeichna/survey/Mesh4Object.h"
#include "zeichna/survey/PointCloud.h"
#include "zeichna/survey/RoadBuild.h"
#include "zeichna/survey/RoadProps.h"
#include "zeichna/survey/StreetProps.h"
#include "zeichna/survey/Triangulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using Tensa::Vector3f;
using Zeichna::PointCloud;

namespace {

constexpr size_t kMillion = 1000000;

// Random points of a 200 m x 100 m scene, 5 m high, with colours.
const std::vector<PointCloud::Point>& ScenePoints()
{
    // The fixed seed gives the same sequence of random numbers in every run, and the points are
    // made once and shared, so the cloud benchmarks and their plain loops see the same data.
    static const std::vector<PointCloud::Point> points = [] {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        std::vector<PointCloud::Point> p(kMillion);
        for (auto& q : p) {
            q.first = Vector3f(200 * u(rng), 100 * u(rng), 5 * u(rng));
            // Keeps the low 24 bits, the three bytes that the text benchmarks print as separate
            // numbers.
            q.second = rng() & 0xFFFFFF;
        }
        return p;
    }();
    return points;
}

PointCloud& SceneCloud()
{
    // One cloud for all benchmarks that do not build their own. Its selection is shared state too,
    // so a benchmark that selects points must clear them again before it ends.
    static util::ref_ptr<PointCloud> cloud(new PointCloud(ScenePoints().size(), ScenePoints().data(), 1.0f));
    return *cloud;
}

const std::string& CloudArchive()
{
    static const std::string bytes = [] {
        fw::CMemFile file;
        fw::CArchive ar(&file, fw::CArchive::store);
        SceneCloud().Serialize(ar);
        // Closed before the data is taken, so that nothing still waiting in the archive's buffer
        // is missing from the bytes.
        ar.Close();
        return file.GetData();
    }();
    return bytes;
}

void BM_CloudInsert(benchmark::State& state)
{
    const auto& pts = ScenePoints();
    for (auto _ : state) {
        // A new, empty cloud for every pass. It is released at the end of the pass with the clock
        // running, as is the vector in BM_PlainAppend.
        util::ref_ptr<PointCloud> cloud(new PointCloud);
        for (const auto& p : pts) cloud->AddPoint(p);
        benchmark::DoNotOptimize(cloud->GetNumPoints());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pts.size()));
}
BENCHMARK(BM_CloudInsert)->Unit(benchmark::kMillisecond);

// The same points appended to a vector.
void BM_PlainAppend(benchmark::State& state)
{
    const auto& pts = ScenePoints();
    for (auto _ : state) {
        // No reserve, so the growing and moving of the vector belongs to the baseline, just as the
        // cloud is not told its final size.
        std::vector<PointCloud::Point> v;
        for (const auto& p : pts) v.push_back(p);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pts.size()));
}
BENCHMARK(BM_PlainAppend)->Unit(benchmark::kMillisecond);

void BM_CloudArchiveLoad(benchmark::State& state)
{
    const std::string& bytes = CloudArchive();
    for (auto _ : state) {
        // The memory file is made anew for every pass so that loading starts at the first byte.
        // Making it is part of the measured time.
        fw::CMemFile file(bytes);
        fw::CArchive ar(&file, fw::CArchive::load);
        util::ref_ptr<PointCloud> cloud(new PointCloud);
        cloud->Serialize(ar);
        ar.Close();
        benchmark::DoNotOptimize(cloud->GetNumPoints());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_CloudArchiveLoad)->Unit(benchmark::kMillisecond);

// The same bytes copied into point records by a plain loop.
void BM_PlainArchiveCopy(benchmark::State& state)
{
    const std::string& bytes = CloudArchive();
    for (auto _ : state) {
        std::vector<PointCloud::Point> v(kMillion);
        // Finds the points from the end: a million records of 16 bytes followed by one last byte,
        // so they start 16,000,001 bytes before the end and the length of what stands before them
        // need not be known. A change to what the cloud stores after its points breaks this.
        const char* at = bytes.data() + (bytes.size() - 16 * kMillion - 1);
        // A point is copied as 16 raw bytes, three floats and a 32-bit colour. The cast to void*
        // keeps the compiler from warning about a raw copy into a class type.
        for (size_t i = 0; i < kMillion; ++i, at += 16) std::memcpy(static_cast<void*>(&v[i]), at, 16);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainArchiveCopy)->Unit(benchmark::kMillisecond);

void BM_CloudDraw1920x1080(benchmark::State& state)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(1920, 1080));
    Zeichna::DrawContextGDI dc;
    // The whole scene of 200 m by 100 m is mapped to the whole device. Top is 100 and bottom 0, so
    // y grows upwards in the scene and downwards in pixels.
    dc.SetMapping(Zeichna::fRect(0, 100, 200, 0), RECT{0, 0, 1920, 1080}, 0);
    const Zeichna::TravContext ctx(nullptr, 0, nullptr, nullptr);
    for (auto _ : state) {
        dc.BeginDraw(&cdc);
        SceneCloud().Draw2D(dc, ctx, Zeichna::TravState());
        dc.EndDraw();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMillion));
}
BENCHMARK(BM_CloudDraw1920x1080)->Unit(benchmark::kMillisecond);

// The same points mapped to pixels and written into a buffer by a plain loop.
void BM_PlainPixelLoop(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(1920) * 1080);
    const auto& pts = ScenePoints();
    for (auto _ : state) {
        for (const auto& p : pts) {
            // The mapping of BM_CloudDraw1920x1080 written out: 1920 / 200 = 9.6 pixels a metre
            // across and 1080 / 100 = 10.8 down. The point (100, 50) lands on pixel (960, 540).
            const int x = int(p.first.x * 9.6f), y = int(1080 - p.first.y * 10.8f);
            // The test is needed at the edges: a point with y = 0 maps to row 1080, one past the
            // last. Where points share a pixel, the later one stays.
            if (x >= 0 && x < 1920 && y >= 0 && y < 1080) pixels[size_t(y) * 1920 + size_t(x)] = p.second;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMillion));
}
BENCHMARK(BM_PlainPixelLoop)->Unit(benchmark::kMillisecond);

// A window over a tenth of the scene (x from 0 to 20 m), selected and cleared again.
void BM_CloudSelectInRect(benchmark::State& state)
{
    Zeichna::RecordingDrawContext dc;
    // Ten pixels a metre both ways, so the 200 pixels of the selection rectangle below are the 20
    // m of the window.
    dc.SetMapping(Zeichna::fRect(0, 100, 200, 0), RECT{0, 0, 2000, 1000}, 0);
    PointCloud& cloud = SceneCloud();
    for (auto _ : state) {
        dc.BeginSelect(RECT{0, 0, 200, 1000});
        benchmark::DoNotOptimize(cloud.SelectPointInRect(dc, 0));
        dc.EndSelect();
        // Clearing is not timed, but it must happen in every pass, or the next one would meet
        // points that are already selected.
        state.PauseTiming();
        cloud.SelectNone();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMillion));
}
BENCHMARK(BM_CloudSelectInRect)->Unit(benchmark::kMillisecond);

// The same window tested point by point.
void BM_PlainRectLoop(benchmark::State& state)
{
    const auto& pts = ScenePoints();
    for (auto _ : state) {
        size_t inside = 0;
        // The comparisons add up as 0 or 1. The scene's y values all lie from 0 to 100, so x alone
        // decides and about 100,000 points count as inside.
        for (const auto& p : pts) inside += p.first.x >= 0 && p.first.x <= 20 && p.first.y >= 0 && p.first.y <= 100;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMillion));
}
BENCHMARK(BM_PlainRectLoop)->Unit(benchmark::kMillisecond);

void BM_TensaTriangulator(benchmark::State& state)
{
    const auto& pts = ScenePoints();
    std::vector<double> xy;
    // The triangulator takes coordinates as doubles in the order x0, y0, x1, y1 and so on, and the
    // height is left out. They are converted before the clock starts.
    for (const auto& p : pts) xy.insert(xy.end(), {double(p.first.x), double(p.first.y)});
    for (auto _ : state) {
        Tensa::triangulateio in, out;
        // The input only points into xy, which must stay alive and unchanged in size through all
        // passes.
        in.pointlist = xy.data();
        in.numberofpoints = int(pts.size());
        Tensa::Triangulator t;
        t.Triangulate(&in, &out, false);
        benchmark::DoNotOptimize(out.numberoftriangles);
        // The caller owns the triangle list. It is freed in every pass, as otherwise each one
        // would leave the triangles of a million points behind.
        delete[] out.trianglelist;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pts.size()));
}
BENCHMARK(BM_TensaTriangulator)->Unit(benchmark::kMillisecond);

// A library sort of the same points by x.
void BM_PlainSortByX(benchmark::State& state)
{
    const auto& pts = ScenePoints();
    for (auto _ : state) {
        // A fresh copy for every pass, as the second pass would otherwise sort points already in
        // order. The copy counts towards the time.
        std::vector<PointCloud::Point> v(pts);
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pts.size()));
}
BENCHMARK(BM_PlainSortByX)->Unit(benchmark::kMillisecond);

// 100,000 selected points of the drawing, gathered and triangulated in mode 0.
void BM_TriangulateSelected(benchmark::State& state)
{
    const auto& pts = ScenePoints();
    for (auto _ : state) {
        // Building the drawing and dropping it further down are kept off the clock, so only
        // TriangulateSelected and the reading of the entity count are measured.
        state.PauseTiming();
        auto draw = std::make_unique<Zeichna::CDxfDraw>();
        for (size_t i = 0; i < 100000; ++i) {
            // This reference ends with each turn of the loop, so the drawing has to hold one of
            // its own for the point to live on.
            const util::ref_ptr<Zeichna::CDxfPoint> p(
                new Zeichna::CDxfPoint(pts[i].first, 0.2f, Zeichna::CDxfPoint::StyleCross));
            draw->AddEntityImpl(p.get(), true);
        }
        // Must equal the distance that BM_PlainCollectAndTriangulate passes to Init, or the two
        // benchmarks would do different work.
        Zeichna::g_LibSettings.m_fMinTriangDist = 0.1f; // the profile's default
        state.ResumeTiming();
        draw->TriangulateSelected();
        benchmark::DoNotOptimize(draw->GetEntities().Size());
        state.PauseTiming();
        draw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_TriangulateSelected)->Unit(benchmark::kMillisecond);

// The triangulator alone over the same 100,000 points, collected without the drawing.
void BM_PlainCollectAndTriangulate(benchmark::State& state)
{
    const auto& pts = ScenePoints();
    for (auto _ : state) {
        Zeichna::Triangulator t;
        t.Init(0.1f);
        // Despite its name this call is what hands the points over: its result is ignored and
        // Triangulate gets no other input.
        for (size_t i = 0; i < 100000; ++i) t.FindNearest(pts[i].first);
        t.Triangulate(0);
        benchmark::DoNotOptimize(t.GetTriangles().size());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PlainCollectAndTriangulate)->Unit(benchmark::kMillisecond);

// Bytes of the text of all scene points.
int64_t TextBytes()
{
    // Counted once and kept. BM_CloudSaveSelected writes to the null device and has no length to
    // read back, so its throughput rests on this number, which holds only while the cloud writes
    // the same format. A point (100, 50, 2.5) of colour 0x0000FF gives "100 50 2.5 255 0 0" and a
    // line end, 19 bytes.
    static const int64_t bytes = [] {
        int64_t n = 0;
        char line[128];
        for (const auto& p : ScenePoints())
            n += std::snprintf(line, sizeof line, "%G %G %G %d %d %d\n", double(p.first.x), double(p.first.y),
                               double(p.first.z), int(p.second & 0xFF), int((p.second >> 8) & 0xFF),
                               int((p.second >> 16) & 0xFF));
        return n;
    }();
    return bytes;
}

void BM_CloudSaveSelected(benchmark::State& state)
{
    PointCloud& cloud = SceneCloud();
    // Selected once before the loop, which relies on saving to leave the selection as it is.
    // SelectNone afterwards gives the shared cloud back unselected.
    cloud.SelectAll(0);
    for (auto _ : state) {
        // Writing to the null device leaves the formatting and the C library's buffering to be
        // measured, not a disk.
        FILE* f = std::fopen("/dev/null", "w");
        cloud.SaveSelectedPoints(f);
        std::fclose(f);
    }
    cloud.SelectNone();
    state.SetBytesProcessed(state.iterations() * TextBytes());
}
BENCHMARK(BM_CloudSaveSelected)->Unit(benchmark::kMillisecond);

// The same lines formatted by a plain snprintf loop.
void BM_PlainFormatLoop(benchmark::State& state)
{
    const auto& pts = ScenePoints();
    int64_t bytes = 0;
    char line[128];
    for (auto _ : state) {
        FILE* f = std::fopen("/dev/null", "w");
        for (const auto& p : pts) {
            const int n = std::snprintf(line, sizeof line, "%G %G %G %d %d %d\n", double(p.first.x), double(p.first.y),
                                        double(p.first.z), int(p.second & 0xFF), int((p.second >> 8) & 0xFF),
                                        int((p.second >> 16) & 0xFF));
            std::fwrite(line, 1, size_t(n), f);
            bytes += n;
        }
        std::fclose(f);
    }
    // The bytes were added up over all passes, so they are not multiplied by the iterations as in
    // the other benchmarks.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainFormatLoop)->Unit(benchmark::kMillisecond);

// A network of 1,000 meshes: ten chains of fifty three-point meshes and ten
// of fifty four-point meshes, each sub-mesh on the side of the one before.
struct MeshNetwork {
    std::vector<util::ref_ptr<Zeichna::CMeshObject>> roots;
};

const MeshNetwork& Network()
{
    // Twenty rows of fifty meshes, even rows of three-point and odd rows of four-point ones. The
    // benchmarks below count 1000 items a pass from this, so the number must follow any change
    // here.
    static const MeshNetwork net = [] {
        MeshNetwork n;
        for (int row = 0; row < 20; ++row) {
            Zeichna::CMeshObject* root = nullptr;
            if (row % 2 == 0) {
                auto* r = new Zeichna::CMesh3Object();
                Zeichna::CMesh3Object* last = r;
                for (int i = 1; i < 50; ++i) {
                    // The first argument alternates 2, 1, 2, 1 along the chain, starting with 2
                    // for the first sub-mesh. The four-point chains below use 3 throughout.
                    auto* sub = new Zeichna::CMesh3Object(1 + i % 2, 4.0);
                    last->AddSubObject(sub);
                    last = sub;
                }
                root = r;
            } else {
                auto* r = new Zeichna::CMesh4Object();
                Zeichna::CMesh4Object* last = r;
                for (int i = 1; i < 50; ++i) {
                    auto* sub = new Zeichna::CMesh4Object(3, 4.0, 0);
                    last->AddSubObject(sub);
                    last = sub;
                }
                root = r;
            }
            root->SetShowDistances(1);
            root->SetShowMeshNumber(1);
            root->SetShowPointNames(1);
            // Following the first sub-mesh reaches the whole chain only because each mesh here has
            // at most one.
            for (Zeichna::CMeshObject* m = root; m; m = m->GetFirstSubMesh()) {
                m->SetShowDistances(1);
                m->SetShowMeshNumber(1);
                m->SetShowPointNames(1);
            }
            // The rows start 10 apart, at y = 8, 18 and so on up to 198, inside the area from -10
            // to 215 that the drawing benchmarks map.
            root->SetOffsetPoint(Tensa::Vector2d(0, 10.0 * row + 8));
            root->SetRotationAngle(std::acos(-1.0) / 2);
            // Comes after the offset and the angle, so that the corners are worked out with both
            // in place. BM_PlainMeshLinesDraw1920x1080 reads them without another update.
            root->UpdateMeshPoints();
            // Until here the root is a plain pointer. The list now takes a reference and keeps the
            // chain until the program ends.
            n.roots.emplace_back(root);
        }
        return n;
    }();
    return net;
}

void BM_MeshNetworkUpdate(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& root : Network().roots) root->UpdateMeshPoints();
    // Only the twenty roots are called, and the 1000 items rest on each root passing the update on
    // to its 49 sub-meshes.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MeshNetworkUpdate)->Unit(benchmark::kMillisecond);

// The corners of the same strips of squares and triangles by a plain loop of the same trigonometry.
void BM_PlainMeshCornerLoop(benchmark::State& state)
{
    // Twenty rows of fifty meshes with four corners each, so k ends at exactly 4000.
    std::vector<Tensa::Vector2d> corners(4000);
    for (auto _ : state) {
        size_t k = 0;
        for (int row = 0; row < 20; ++row)
            for (int i = 0; i < 50; ++i) {
                const double x = 4.0 * i, y = 10.0 * row + 8;
                // The angle is 60 degrees plus zero, that of a triangle with sides of 4, whose
                // height is the root of 12. For row 0 and i = 1 the base starts at (4, 8) and the
                // third corner is about (6, 11.46).
                const double phi = std::atan2(std::sqrt(12.0), 2.0) + std::atan2(0.0, 4.0);
                corners[k++] = Tensa::Vector2d(x, y);
                corners[k++] = Tensa::Vector2d(x + 4, y);
                corners[k++] = Tensa::Vector2d(x + 4 * std::cos(phi), y + 4 * std::sin(phi));
                // The product with 0 leaves x as it is, and the term only adds the work of a
                // distance. The corner is (x, y + 4), the fourth of the square.
                corners[k++] = Tensa::Vector2d(x + std::hypot(x, y) * 0, y + 4);
            }
        benchmark::DoNotOptimize(corners.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlainMeshCornerLoop)->Unit(benchmark::kMillisecond);

void BM_MeshNetworkDraw1920x1080(benchmark::State& state)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(1920, 1080));
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(Zeichna::fRect(-10, 215, 215, -10), RECT{0, 0, 1920, 1080}, 0);
    Zeichna::TravContext ctx(nullptr, 0, nullptr, nullptr);
    for (auto _ : state) {
        dc.BeginDraw(&cdc);
        // The context lives through all passes, so the counter is put back. Otherwise each pass
        // would start from the count the last one left.
        ctx.m_nCounter = 0;
        for (const auto& root : Network().roots) root->Draw2D(dc, ctx, Zeichna::TravState());
        dc.EndDraw();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MeshNetworkDraw1920x1080)->Unit(benchmark::kMillisecond);

// The same sides and diagonals as plain lines, without texts, on the same device.
void BM_PlainMeshLinesDraw1920x1080(benchmark::State& state)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(1920, 1080));
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(Zeichna::fRect(-10, 215, 215, -10), RECT{0, 0, 1920, 1080}, 0);
    // Holds the lines as pairs of points, collected before the clock starts. A three-point mesh
    // gives 3 lines and a four-point mesh 4 sides and a diagonal, so 500 of each make 4000 lines
    // or 8000 points.
    std::vector<Tensa::Vector2d> ends;
    for (const auto& root : Network().roots)
        for (Zeichna::CMeshObject* m = root.get(); m; m = m->GetFirstSubMesh()) {
            const int n = m->GetNumCorners();
            for (int i = 0; i < n; ++i) {
                ends.push_back(m->GetGlobPoint(i));
                // The remainder brings the last side back to corner 0 and so closes the outline.
                ends.push_back(m->GetGlobPoint((i + 1) % n));
            }
            if (n == 4) {
                ends.push_back(m->GetGlobPoint(0));
                ends.push_back(m->GetGlobPoint(2));
            }
        }
    for (auto _ : state) {
        dc.BeginDraw(&cdc);
        dc.SetPen(Zeichna::PenStyle{0, 0, 0});
        for (size_t i = 0; i < ends.size(); i += 2) dc.DrawLine(ends[i], ends[i + 1], 0.0);
        dc.EndDraw();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlainMeshLinesDraw1920x1080)->Unit(benchmark::kMillisecond);

// One diagram with every curve, band and both kinds of region.
void BM_LimitMethodDraw1920x1080(benchmark::State& state)
{
    util::ref_ptr<Zeichna::CLimitMethodObject> diagram(new Zeichna::CLimitMethodObject());
    Zeichna::LimitMethodValues v = diagram->GetValues();
    // The flags come from the benchmark's argument, which is run once with the seven lowest bits
    // set and once with none. All values not set here keep the object's defaults.
    v.m_nFlags = uint32_t(state.range(0));
    v.m_dFirstSplinters = -5;
    diagram->SetValues(v);
    CDC cdc(std::make_unique<gdi::RasterDevice>(1920, 1080));
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(Zeichna::fRect(-55, 5, 5, -20), RECT{0, 0, 1920, 1080}, 0);
    const Zeichna::TravContext ctx(nullptr, 0, nullptr, nullptr);
    for (auto _ : state) {
        dc.BeginDraw(&cdc);
        diagram->Draw2D(dc, ctx, Zeichna::TravState());
        dc.EndDraw();
    }
}
BENCHMARK(BM_LimitMethodDraw1920x1080)->Arg(0x7F)->Arg(0)->Unit(benchmark::kMillisecond);

// The braking and throw curves' samples by a plain loop, drawn as one polyline each.
void BM_PlainDiagramCurves1920x1080(benchmark::State& state)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(1920, 1080));
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(Zeichna::fRect(-55, 5, 5, -20), RECT{0, 0, 1920, 1080}, 0);
    std::vector<Tensa::Vector2f> pts(500);
    for (auto _ : state) {
        dc.BeginDraw(&cdc);
        for (int curve = 0; curve < 10; ++curve) {
            for (size_t i = 0; i < pts.size(); ++i) {
                // The 500 samples are 0.1 apart, so d runs from 0 to 49.9 and the curve goes left
                // and down from the origin. In curve 0 sample 100 has d = 10 and gives the point
                // (-10, -7.2). The last curve passes the lower edge of the mapped area, -20, near
                // d = 27.6.
                const double d = 0.1 * double(i);
                pts[i] = Tensa::Vector2f(float(-d), float(-std::sqrt(2.0 * (5.0 + curve) * d) * 0.72));
            }
            dc.DrawPolyline(pts.size(), pts.data(), 0.0f, false);
        }
        dc.EndDraw();
    }
}
BENCHMARK(BM_PlainDiagramCurves1920x1080)->Unit(benchmark::kMillisecond);

// A curved six-lane street of 10 km at radius 2 km, its arcs cut into 0.1-m
// chords, generated and put in place; then reopened and applied.
fw::Profile& FineBendProfile()
{
    static fw::Profile profile = [] {
        fw::Profile p;
        p.WriteString(L"PARAMETERS", L"BENDINCR", L"0.1");
        return p;
    }();
    // Done on every call and not just when the profile is made, because another benchmark may have
    // set its own profile in between. The profile is static so that the pointer stays valid.
    fw::SetAppProfile(&profile);
    Zeichna::CLibSettings::SetHostApplication(true);
    return profile;
}

// Returns new properties on every call, so a caller such as BM_CurvedStreetReopenAndApply can
// change them without touching another's street.
util::ref_ptr<Zeichna::StreetProps> LongCurvedStreet()
{
    util::ref_ptr<Zeichna::StreetProps> s(new Zeichna::StreetProps);
    s->m_bStraight = 0;
    s->m_nLanes = 6;
    s->m_fRadius = 2000.0f;
    s->m_fLength = 10000.0f;
    s->m_bLeftPavement = s->m_bRightPavement = 1;
    return s;
}

size_t PointsOf(const Zeichna::CDxfDraw& draw)
{
    size_t n = 0;
    for (const auto& e : draw.GetEntities())
        if (const auto* l = dynamic_cast<const Zeichna::CDxfLine*>(e.get())) n += l->GetPoints().Size();
    return n;
}

void BM_CurvedStreetGenerateAndPlace(benchmark::State& state)
{
    FineBendProfile();
    size_t points = 0;
    for (auto _ : state) {
        Zeichna::CDxfDraw draw;
        Zeichna::ApplyRoad(draw, 0, *LongCurvedStreet(), Tensa::Vector2f(0, 0), 0.0f);
        // Counting the points runs inside the timed loop, as does the destruction of the drawing
        // at the end of each pass.
        points = PointsOf(draw);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_CurvedStreetGenerateAndPlace)->Unit(benchmark::kMillisecond);

void BM_CurvedStreetReopenAndApply(benchmark::State& state)
{
    FineBendProfile();
    Zeichna::CDxfDraw draw;
    // Group 0 is passed as there is no road to replace yet. The number returned names the placed
    // street for the first pass below.
    uint16_t group = Zeichna::ApplyRoad(draw, 0, *LongCurvedStreet(), Tensa::Vector2f(0, 0), 0.0f);
    for (auto _ : state) {
        Tensa::Vector2f at;
        float angle = 0;
        // The place and angle are read back from the drawing and passed on, so the street is
        // applied again where it stands.
        draw.GetLocation(group, at, angle);
        auto changed = LongCurvedStreet();
        changed->m_aWidths[1] = 3.5f;
        // The returned group is kept for the next pass, which must address the street by the
        // number it has now.
        group = Zeichna::ApplyRoad(draw, group, *changed, at, angle);
    }
}
BENCHMARK(BM_CurvedStreetReopenAndApply)->Unit(benchmark::kMillisecond);

// As many arc points as the street has, by a plain loop of cosines and sines
// into a vector.
void BM_PlainArcPointLoop(benchmark::State& state)
{
    FineBendProfile();
    size_t n = 0;
    {
        // The street is generated only to learn how many points it has. The block around it frees
        // the drawing before the timed loop starts.
        Zeichna::CDxfDraw draw;
        Zeichna::ApplyRoad(draw, 0, *LongCurvedStreet(), Tensa::Vector2f(0, 0), 0.0f);
        n = PointsOf(draw);
    }
    std::vector<Vector3f> pts;
    for (auto _ : state) {
        // Clearing keeps the vector's memory, so only the first pass allocates and later ones
        // measure the cosines, sines and writes alone.
        pts.clear();
        pts.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            // The angle runs from 0 to just under 5 radians, which is the street's 10,000 m of
            // length divided by its radius of 2000 m.
            const float a = 5.0f * static_cast<float>(i) / static_cast<float>(n);
            pts.emplace_back(2000.0f * std::cos(a), 2000.0f * std::sin(a), -0.015f);
        }
        benchmark::DoNotOptimize(pts.data());
    }
}
BENCHMARK(BM_PlainArcPointLoop)->Unit(benchmark::kMillisecond);

// The widest roads a damaged record can ask for: every value at its page's
// far limit (a vector of 1e30 or infinities), as a curved street, a junction
// and a roundabout.
void BM_DamagedRecordGenerate(benchmark::State& state)
{
    // A profile with nothing written to it, so the 0.1 of FineBendProfile is not in force through
    // it here.
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    Zeichna::CLibSettings::SetHostApplication(true);
    // The value 1e30 is finite, but its square no longer fits a float, so the two fills reach
    // overflow at different steps of a calculation.
    const float fill = state.range(0) ? std::numeric_limits<float>::infinity() : 1e30f;
    const int kind = static_cast<int>(state.range(1));
    float v[Zeichna::RoadProps::kProRecordValues];
    for (float& x : v) x = fill;
    // One value of the record is not the fill but the flag argument, 0 or 1: index 25 for kind 0
    // and index 37 for kind 1. It is written after the fill, which would otherwise overwrite it.
    v[kind == 0 ? 6 + 19 : 6 + 31] = static_cast<float>(state.range(2));
    for (auto _ : state) {
        // A new drawing for every pass, so the record with number 32001 is always added to an
        // empty one.
        Zeichna::CDxfDraw draw;
        draw.AppendToRoadProp(32001, static_cast<int16_t>(kind), v)->Generate(draw);
        benchmark::DoNotOptimize(draw.GetEntities().Size());
    }
}
// Two choices for each of the three arguments make eight runs. The names follow the order in which
// the function reads its ranges.
BENCHMARK(BM_DamagedRecordGenerate)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"inf", "kind", "flag"})
    ->Unit(benchmark::kMillisecond);

} // namespace
