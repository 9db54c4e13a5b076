// Traffic lights and point clouds in the drawing's archive form, and the
// point-cloud text import, from files the program writes itself.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/fw/Archive.h"
#include "platform/fw/File.h"
#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/survey/PointCloud.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

template <class F>
std::string Stored(F f)
{
    fw::CMemFile file;
    fw::CArchive ar(&file, fw::CArchive::store);
    f(ar);
    ar.Close();
    return file.GetData();
}

// Reads the bytes into the object; false when the reader refused them.
template <class T>
bool Read(T& object, const std::string& bytes)
{
    try {
        fw::CMemFile file(bytes);
        fw::CArchive ar(&file, fw::CArchive::load);
        object.Serialize(ar);
        ar.Close();
        return true;
    } catch (const fw::ArchiveException&) {
        return false;
    } catch (const fw::FileException&) {
        return false;
    }
}

void DrawOnce(Entity& e)
{
    RecordingDrawContext dc;
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 1);
    e.Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
    e.UpdateBounds();
}

} // namespace

TEST(Fuzz, TrafficLightArchives)
{
    CDxfTrafficLight::GetGlobTrafficLights().clear();
    util::ref_ptr<CDxfTrafficLight> full(new CDxfTrafficLight(Vector3f(1, 2, 3), 0.3f));
    full->SetDirection(1.5f);
    full->SetTLIndex(1);
    full->SetDrawMode(5);
    full->SetTimeOffset(2.5f);
    const std::vector<std::string> valid = {
        Stored([&](fw::CArchive& ar) { full->Serialize(ar); }),
        Stored([&](fw::CArchive& ar) { util::ref_ptr<CDxfTrafficLight>(new CDxfTrafficLight)->Serialize(ar); }),
    };
    const auto check = [&](const std::string& bytes) -> std::string {
        util::ref_ptr<CDxfTrafficLight> l(new CDxfTrafficLight);
        if (Read(*l, bytes)) DrawOnce(*l);
        return {};
    };
    fuzz::Run("traffic-light archives", valid, check, fuzz::SettingsFor(400));
    CDxfTrafficLight::GetGlobTrafficLights().clear();
    CDxfTrafficLight::m_fT0 = 0;
}

TEST(Fuzz, PointCloudArchives)
{
    util::ref_ptr<PointCloud> cloud(new PointCloud);
    for (int i = 0; i < 40; ++i) cloud->AddPoint(Vector3f(float(i), float(i % 7), 0.5f), uint32_t(i * 0x010203));
    cloud->SetPointSize(3);
    const std::vector<std::string> valid = {Stored([&](fw::CArchive& ar) { cloud->Serialize(ar); })};
    const auto check = [&](const std::string& bytes) -> std::string {
        util::ref_ptr<PointCloud> c(new PointCloud);
        if (!Read(*c, bytes)) return {};
        int n = 0;
        std::string wrong;
        c->ForEachPoint([&](const PointCloud::Point& p, bool) {
            ++n;
            if (!std::isfinite(p.first.x) || !std::isfinite(p.first.y) || !std::isfinite(p.first.z))
                wrong = "a point without a place";
            if (p.second & PointCloud::kMark) wrong = "a stored selection mark";
        });
        if (n != c->GetNumPoints()) return "a count that is not the tree's";
        DrawOnce(*c);
        return wrong;
    };
    fuzz::Run("point-cloud archives", valid, check, fuzz::SettingsFor(400));
}

TEST(Fuzz, PointCloudTextImport)
{
    PointCloud::RegisterKind();
    test_support::TempFolder dir;
    // A file as the cloud tool saves it, and one of three numbers a line.
    util::ref_ptr<PointCloud> cloud(new PointCloud);
    for (int i = 0; i < 30; ++i) cloud->AddPoint(Vector3f(0.5f * float(i), 2, -1), 0x00FF8040);
    cloud->SelectAll(0);
    const auto saved = dir.Path("colvex_saved.asc").string();
    FILE* f = std::fopen(saved.c_str(), "w");
    ASSERT_NE(f, nullptr);
    cloud->SaveSelectedPoints(f);
    std::fclose(f);
    const std::vector<std::string> valid = {dir.Read("colvex_saved.asc"), "1 2 3\n4 5 6\n7 8 9\n-1e3 2.5 0\n"};
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("colvex_case.xyz"), bytes);
        fw::ScopedRecordingMessages messages;
        CDxfDraw draw;
        ImportPointCloudText(dir.Wide("colvex_case.xyz"), &draw);
        for (const auto& e : draw.GetEntities()) {
            auto* c = dynamic_cast<PointCloud*>(e.get());
            if (!c) return "an entity that is not a cloud";
            std::string wrong;
            c->ForEachPoint([&](const PointCloud::Point& p, bool) {
                if (!std::isfinite(p.first.x) || !std::isfinite(p.first.y) || !std::isfinite(p.first.z))
                    wrong = "a point without a place";
            });
            if (!wrong.empty()) return wrong;
        }
        return {};
    };
    fuzz::Run("point-cloud text import", valid, check, fuzz::SettingsFor(300));
}
