// The exchange file, VRML models and the Exif data of photos.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/UseAccepted.h"

#include "platform/fw/MessageService.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/interchange/DxfIntFileIO.h"
#include "zeichna/interchange/ExifInfo.h"
#include "zeichna/interchange/VrmlReader.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// The texture list holds its entries without owning them.
void ReleaseTextures(CDxfDraw& d)
{
    std::vector<util::ref_ptr<CTextureEntry>> held;
    for (uint64_t i = 0; i < d.GetTextures().GetNrOfTextures(); ++i)
        held.emplace_back(d.GetTextures().GetTextureEntry(i));
}

std::string Floats(std::initializer_list<float> values)
{
    std::string s;
    for (const float v : values) s += test_support::LeFloat(v);
    return s;
}

} // namespace

TEST(Fuzz, ExchangeFiles)
{
    test_support::TempFolder dir;
    std::vector<std::string> valid;
    {
        fw::ScopedRecordingMessages messages;
        CDxfDraw draw;
        draw.AddEntityImpl(new CDxfLine(Vector3f(0, 0, 0), Vector3f(3, 4, 0), Vector3f(0, 0, 1), 0), false);
        draw.AddEntityImpl(new CDxfPoint(Vector3f(5, 5, 0), 0.2f, CDxfPoint::StyleCross), false);
        draw.GetTextures().AddBitmap(L"road.bmp", true);
        ASSERT_EQ(WriteIDF(dir.Wide("written.idf"), &draw), 1);
        valid.push_back(test_support::ReadFile(dir.Path("written.idf")));
        ReleaseTextures(draw);
        // Tables of version 105: a line, a circle, a text and a textured solid.
        std::string tables = "DXFINTERNFILE_BINARY" + test_support::Le32(105);
        tables += test_support::Le32(1) +
                  Floats({float(0x8005), 0, 1, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 2});
        tables += test_support::Le32(1) + Floats({0, 0, 0, 0, 0, 0, 100, 100, 0, 3});
        tables += test_support::Le32(0) + test_support::Le32(0);
        std::string text = "Hello";
        text.resize(200, '\0');
        tables += test_support::Le32(1) + Floats({0, 0, 0, 0, 0, 0, 50, 90}) + std::string(240, 'x') + text +
                  Floats({0}) + std::string(40, '\0');
        tables += test_support::Le32(1) + test_support::Le32(1) + test_support::Le32(5) + "a.bmp";
        tables += Floats({0, 0, 0});                                    // colours, group
        tables += Floats({0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0}); // corners
        tables += Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});         // normals
        tables += Floats({0, 1});                                       // layer, texture
        tables += Floats({0, 0, 1, 0, 1, 1, 0, 1});                     // texture coordinates
        tables += Floats({1, 1, 0});                                    // tiles, flags
        valid.push_back(tables);
        valid.push_back("DXFINTERNFILE\n104\nL\n1\n0 0 0\n0 0 0\n100 0 0\n0 0 0\n0 0 0\n0\n0 0\n0 0\n1\nC\n0\nT\n0\n"
                        "A\n1\n0 0 0\n0 0 0\n100 0 1.5\n2\nX\n1\n0 0 0\n0 0 0\n10 0\nText\n0\nS\n0\n");
    }
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.idf"), bytes);
        fw::ScopedRecordingMessages messages;
        CDxfDraw draw;
        auto* mine = new CDxfPoint(Vector3f(77, 0, 0), 0.2f, CDxfPoint::StyleCross);
        draw.AddEntityImpl(mine, false);
        const uint64_t layers = draw.GetNumLayers();
        const int result = ReadIDF(dir.Wide("case.idf"), &draw, true);
        std::string fault;
        if (result == 0) {
            if (draw.GetNumEntities() != 1 || draw.GetEntity(0) != mine || draw.GetNumLayers() != layers ||
                draw.GetTextures().GetNrOfTextures() != 0)
                fault = "a file that failed left part of itself in the drawing";
        } else if (result != 1) {
            fault = "result " + std::to_string(result);
        } else if (std::string used = fuzz::DrawAndPick(draw); !used.empty()) {
            fault = used;
        } else if (WriteIDF(dir.Wide("again.idf"), &draw) != 1) {
            fault = "what was read does not write";
        } else {
            CDxfDraw back;
            if (ReadIDF(dir.Wide("again.idf"), &back, false) != 1 || back.GetNumEntities() != draw.GetNumEntities())
                fault = "what was read does not read back";
            ReleaseTextures(back);
        }
        ReleaseTextures(draw);
        return fault;
    };
    fuzz::Run("exchange file", valid, check, fuzz::SettingsFor(500));
}

TEST(Fuzz, VrmlModels)
{
    test_support::TempFolder dir;
    const std::vector<std::string> valid = {
        "#VRML V2.0 utf8\n"
        "Transform { children [ Shape { appearance Appearance { material Material { diffuseColor 0.5 1 0 }\n"
        " texture ImageTexture { url \"tex/a.png\" } }\n"
        " geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
        " coordIndex [ 0 1 2 3 -1 0 2 3 -1 ]\n"
        " normal Normal { vector [ 0 1 0, 0 0 1 ] } normalIndex [ 0 0 1 1 -1 ]\n"
        " texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1 ] } texCoordIndex [ 0 1 2 -1 0 1 2 -1 ] } } ] }\n"};
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.wrl"), bytes);
        CDxfDraw draw;
        const int result = ReadWRL(dir.Wide("case.wrl"), &draw);
        std::string fault;
        if (result != 0 && result != 1)
            fault = "result " + std::to_string(result);
        else if (result == 0 && draw.GetNumEntities() != 0)
            fault = "a refused file left solids";
        else
            fault = fuzz::DrawAndPick(draw);
        ReleaseTextures(draw);
        return fault;
    };
    fuzz::Run("VRML", valid, check, fuzz::SettingsFor(500));
}

TEST(Fuzz, ExifDataOfPhotos)
{
    using test_support::Be16;
    using test_support::Bytes;
    using test_support::Le16;
    using test_support::Le32;
    test_support::TempFolder dir;
    // IFD0 with make, a GPS position and links to the Exif directory and the thumbnail's.
    std::string tiff = "II" + Le16(42) + Le32(8);
    tiff += Le16(3) + Le16(271) + Le16(2) + Le32(4) + "Cam" + std::string(1, '\0');
    tiff += Le16(34665) + Le16(4) + Le32(1) + Le32(50);
    tiff += Le16(34853) + Le16(4) + Le32(1) + Le32(68);
    tiff += Le32(86);
    tiff += Le16(1) + Le16(37510) + Le16(7) + Le32(12) + Le32(116) + Le32(0);
    tiff += Le16(1) + Le16(2) + Le16(5) + Le32(3) + Le32(128) + Le32(0);
    tiff += Le16(2) + Le16(513) + Le16(4) + Le32(1) + Le32(152) + Le16(514) + Le16(4) + Le32(1) + Le32(4) + Le32(0);
    tiff += "ASCII" + std::string(3, '\0') + "hey!";
    tiff += Le32(48) + Le32(1) + Le32(30) + Le32(1) + Le32(1234) + Le32(100);
    tiff += Bytes({0xFF, 0xD8, 0xFF, 0xD9});
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const auto segment = [](int marker, const std::string& payload) {
        return Bytes({0xFF, marker}) + Be16(static_cast<uint16_t>(payload.size() + 2)) + payload;
    };
    const std::string photo = Bytes({0xFF, 0xD8}) + segment(0xE0, "JFIF") + segment(0xE1, exif) +
                              segment(0xFE, "note") + segment(0xC0, Bytes({8, 0, 4, 0, 4, 3})) +
                              segment(0xDA, Bytes({1, 1, 0, 0, 0x3F, 0})) + std::string(40, '\x44') +
                              Bytes({0xFF, 0xD9});
    test_support::WriteFile(dir.Path("target.jpg"), photo);
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.jpg"), bytes);
        CExifInfo info;
        if (GetExifInfo(dir.Wide("case.jpg"), &info) != 1) return "an existing file gave no record";
        if (info.m_nThumbnailSize && !info.m_pThumbnail) return "a thumbnail size without its bytes";
        // What a photo gave goes into another one, which stays a JPEG with the same record.
        test_support::WriteFile(dir.Path("copy.jpg"), photo);
        if (info.m_nPropertyCount && info.SaveExifInfo(dir.Wide("copy.jpg")) == 1) {
            CExifInfo again;
            if (GetExifInfo(dir.Wide("copy.jpg"), &again) != 1 || again.m_nPropertySize != info.m_nPropertySize)
                return "the photo written back lost its metadata";
        }
        return {};
    };
    fuzz::Run("Exif", {photo}, check, fuzz::SettingsFor(800));
}
