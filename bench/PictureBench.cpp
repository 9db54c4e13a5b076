// Background pictures: reading a 6000 x 4000 photograph as BMP, PNG and JPEG
// through the pictures' texture entries, beside OpenCV's reader on the same
// file, and the 1920 x 1080 plan view redrawing that picture turned by 30
// degrees, with colour processing and white transparency, under the
// 100,000-entity site plan.
#include "SitePlan.h"

#include "program/core/RasterImages.h"
#include "program/windows/planview/SceneLinks.h"
#include "zeichna/render/DrawContext.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <numbers>
#include <random>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kPictureW = 6000, kPictureH = 4000;
constexpr int64_t kPixelBytes = int64_t(kPictureW) * kPictureH * 3;

// A photograph-like picture (smooth shading, edges, a little noise) written
// once in the three formats; the folder goes with the program.
class PictureFiles {
public:
    PictureFiles()
    {
        m_folder = fs::temp_directory_path() / ("colvex-picture-bench-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        cv::Mat picture(kPictureH, kPictureW, CV_8UC3);
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> noise(-6, 6);
        for (int y = 0; y < kPictureH; ++y) {
            auto* row = picture.ptr<cv::Vec3b>(y);
            for (int x = 0; x < kPictureW; ++x) {
                const int road = ((x / 400 + y / 300) % 3 == 0) ? 60 : 0;
                const int b = 90 + x * 120 / kPictureW - road + noise(rng);
                const int g = 110 + y * 100 / kPictureH - road + noise(rng);
                const int r = 130 + (x + y) * 80 / (kPictureW + kPictureH) - road + noise(rng);
                row[x] =
                    cv::Vec3b(cv::saturate_cast<uchar>(b), cv::saturate_cast<uchar>(g), cv::saturate_cast<uchar>(r));
            }
        }
        cv::imwrite(Path("bmp"), picture);
        cv::imwrite(Path("png"), picture);
        cv::imwrite(Path("jpg"), picture, {cv::IMWRITE_JPEG_QUALITY, 92});
    }
    ~PictureFiles()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    std::string Path(const std::string& extension) const { return (m_folder / ("site." + extension)).string(); }

private:
    fs::path m_folder;
};

PictureFiles& Files()
{
    static PictureFiles files;
    return files;
}

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

const char* kExtensions[] = {"bmp", "png", "jpg"};

// The picture's own reading: the texture entry reads the file again.
void BM_PictureRead(benchmark::State& state)
{
    const std::string path = Files().Path(kExtensions[state.range(0)]);
    state.SetLabel(kExtensions[state.range(0)]);
    C2DBitmap picture;
    for (auto _ : state) {
        picture.Load(Wide(path), false, false);
        if (picture.GetTexture() == nullptr || picture.GetTexture()->GetDibWidth() != kPictureW) {
            state.SkipWithError("the picture was not read");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_PictureRead)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The plain library call over the same file.
void BM_PictureReadOpenCV(benchmark::State& state)
{
    const std::string path = Files().Path(kExtensions[state.range(0)]);
    state.SetLabel(kExtensions[state.range(0)]);
    for (auto _ : state) {
        cv::Mat picture = cv::imread(path, cv::IMREAD_COLOR);
        if (picture.cols != kPictureW) {
            state.SkipWithError("the picture was not read");
            break;
        }
        benchmark::DoNotOptimize(picture.data);
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_PictureReadOpenCV)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The plan view's picture layer as the program will draw it: every picture
// of the list through its own drawing, the colour matrix applied.
class PictureLayer : public PlanViewSceneLink {
public:
    void DrawRasterImages(Zeichna::DrawContext& dc, const Tensa::AffineTransformation3d*) override
    {
        if (!g_pRasterImages) return;
        for (RasterImage* p = g_pRasterImages->GetHead(); p; p = p->m_pNext) p->Draw(dc.GetDC(), dc, true);
    }
};

// Arg 1: the site plan over the picture; arg 0: the site plan alone.
void BM_PlanViewPictureRedraw(benchmark::State& state)
{
    bench_site::SitePlan plan;
    RasterImageList pictures;
    PictureLayer layer;
    ScopedPlanViewLink<PlanViewSceneLink> link(&layer);
    if (state.range(0)) {
        RasterImage* picture = pictures.AddFromFile(Wide(Files().Path("bmp")));
        if (!picture) {
            state.SkipWithError("the picture was not read");
            return;
        }
        // 6000 pixels over 1200 m, turned by 30 degrees about its corner.
        picture->SetScale(20.0);
        picture->SetPosition(-500.0, 250.0);
        picture->SetAngle(std::numbers::pi / 6);
        picture->MulColors(1.1f);
        picture->SetWhiteTransparency(true);
        plan.refresh.m_RefreshMode = 0x10 | 0x20; // the drawing and the pictures
    }
    plan.window.Paint(*plan.view);
    for (auto _ : state) plan.window.Paint(*plan.view);
}
BENCHMARK(BM_PlanViewPictureRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
