#pragma once
// Our picture files as ImageMagick, netpbm and libtiff's tools see them, and
// theirs as we see them: netpbm output taken back to red, green and blue,
// and the source pictures those programs write in our formats.
#include "tests/rastex/PictureModels.h"
#include "tests/support/OutsidePrograms.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace rastex_test {

struct Size {
    int w = 0, h = 0;
};
// Odd sizes: a lone pixel, rows shorter than a byte or a word, and rows and
// strips that end in the middle of everything.
inline const Size kOddSizes[] = {{1, 1}, {5, 3}, {257, 23}};

inline std::string SizeText(Size s)
{
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// A picture as a program printed it: red, green and blue, scaled to 0-255.
struct Shown {
    Size size;
    std::string rgb;
};

// The binary PBM, PGM and PPM pictures of a stream, one after another
// (ImageMagick prints one for each file it reads); up to anything else.
inline std::vector<Shown> NetpbmPictures(const std::string& stream)
{
    std::vector<Shown> pictures;
    size_t at = 0;
    while (at + 2 < stream.size() && stream[at] == 'P' && stream[at + 1] >= '4' && stream[at + 1] <= '6') {
        const char kind = stream[at + 1];
        at += 2;
        const auto number = [&](int& n) {
            while (at < stream.size() && (std::isspace(uint8_t(stream[at])) || stream[at] == '#')) {
                if (stream[at] == '#')
                    while (at < stream.size() && stream[at] != '\n') ++at;
                else
                    ++at;
            }
            n = 0;
            const size_t start = at;
            while (at < stream.size() && std::isdigit(uint8_t(stream[at]))) n = n * 10 + (stream[at++] - '0');
            return at > start;
        };
        Shown p;
        int maxval = 1;
        if (!number(p.size.w) || !number(p.size.h) || (kind != '4' && !number(maxval)) || maxval <= 0 || maxval > 65535)
            break;
        ++at; // the one white-space character before the pixels
        const size_t samples = kind == '6' ? 3 : 1, width = maxval > 255 ? 2 : 1;
        const size_t rowBytes = kind == '4' ? (size_t(p.size.w) + 7) / 8 : size_t(p.size.w) * samples * width;
        if (stream.size() < at + rowBytes * size_t(p.size.h)) break;
        for (int y = 0; y < p.size.h; ++y)
            for (int x = 0; x < p.size.w; ++x) {
                const uint8_t* row = reinterpret_cast<const uint8_t*>(stream.data()) + at + rowBytes * size_t(y);
                if (kind == '4') {
                    p.rgb += std::string(3, (row[x / 8] >> (7 - x % 8) & 1) ? '\0' : '\xFF'); // 1 is black
                    continue;
                }
                for (size_t s = 0; s < 3; ++s) {
                    const uint8_t* v = row + (size_t(x) * samples + (samples == 3 ? s : 0)) * width;
                    const unsigned value = width == 2 ? unsigned(v[0] << 8 | v[1]) : v[0];
                    p.rgb += char((value * 255 + unsigned(maxval) / 2) / unsigned(maxval));
                }
            }
        at += rowBytes * size_t(p.size.h);
        pictures.push_back(std::move(p));
    }
    return pictures;
}

// Where two pictures of the width first differ, for the failure message.
inline std::string FirstDifference(const std::string& seen, const std::string& expected, int w)
{
    if (seen.size() != expected.size())
        return "sizes " + std::to_string(seen.size()) + " and " + std::to_string(expected.size());
    for (size_t i = 0; i < seen.size(); i += 3)
        if (seen.compare(i, 3, expected, i, 3) != 0) {
            const auto text = [](const std::string& p, size_t at) {
                return std::to_string(uint8_t(p[at])) + "," + std::to_string(uint8_t(p[at + 1])) + "," +
                       std::to_string(uint8_t(p[at + 2]));
            };
            return "pixel " + std::to_string(i / 3 % size_t(w)) + "," + std::to_string(i / 3 / size_t(w)) + ": " +
                   text(seen, i) + " instead of " + text(expected, i);
        }
    return "none";
}

// A program that printed pictures: it ended well and said nothing on
// standard error, no warning either.
inline void ExpectQuiet(const test_support::ProgramRun& run)
{
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// Picture i of those printed is the expected one, every pixel of it.
inline void ExpectShown(const std::vector<Shown>& pictures, size_t i, Size size, const std::string& rgb)
{
    ASSERT_LT(i, pictures.size());
    EXPECT_EQ(pictures[i].size.w, size.w);
    EXPECT_EQ(pictures[i].size.h, size.h);
    EXPECT_TRUE(pictures[i].rgb == rgb) << FirstDifference(pictures[i].rgb, rgb, size.w);
}

// The pictures we give the outside writers: as many colours as the depth
// they are to be written in can hold.
enum class Source { Bilevel, Grey4, Grey8, Colours7, Colours40, Rgb };

inline std::string SourceRgb(Source kind, Size s)
{
    static const uint8_t seven[7][3] = {{255, 0, 0},  {0, 160, 0}, {0, 0, 255},   {255, 255, 255},
                                        {16, 32, 48}, {0, 0, 0},   {250, 200, 10}};
    std::string rgb;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            switch (kind) {
            case Source::Bilevel: rgb += std::string(3, (x * x + y) % 3 == 0 ? '\0' : '\xFF'); break;
            case Source::Grey4: rgb += std::string(3, char(17 * ((x + 2 * y) % 16))); break;
            case Source::Grey8: rgb += std::string(3, char((x * 9 + y * 17) % 256)); break;
            case Source::Colours7: {
                const uint8_t* c = seven[(x / 3 + y) % 7];
                rgb += std::string{char(c[0]), char(c[1]), char(c[2])};
                break;
            }
            case Source::Colours40: {
                const int k = (x * 3 + y * 5) % 40;
                rgb += std::string{char(k * 53 % 256), char(k * 97 % 256), char(40 + k * 5)};
                break;
            }
            case Source::Rgb: rgb += std::string{char(x * 7 + y * 3), char(x * x + y * 11), char((x ^ y) * 5)}; break;
            }
        }
    return rgb;
}

// The source as the netpbm file the writers take: PBM for two colours, PGM
// (of maxval 15 for 16 greys) for greys, PPM for colours.
inline std::string SourceNetpbm(Source kind, Size s)
{
    const std::string rgb = SourceRgb(kind, s);
    const std::string size = std::to_string(s.w) + " " + std::to_string(s.h) + "\n";
    std::string out;
    if (kind == Source::Bilevel) {
        out = "P4\n" + size;
        for (int y = 0; y < s.h; ++y) {
            std::string row((size_t(s.w) + 7) / 8, '\0');
            for (int x = 0; x < s.w; ++x)
                if (rgb[3 * (size_t(y) * size_t(s.w) + size_t(x))] == '\0') row[size_t(x) / 8] |= char(0x80 >> (x % 8));
            out += row;
        }
    } else if (kind == Source::Grey4 || kind == Source::Grey8) {
        out = "P5\n" + size + (kind == Source::Grey4 ? "15\n" : "255\n");
        for (size_t i = 0; i < rgb.size(); i += 3) out += kind == Source::Grey4 ? char(uint8_t(rgb[i]) / 17) : rgb[i];
    } else {
        out = "P6\n" + size + "255\n" + rgb;
    }
    return out;
}

// ImageMagick's own program, not a stand-in earlier in the path.
inline const std::string kImageMagick = "/usr/bin/convert";

// A file an outside program writes from a source picture. In its arguments
// $in stands for the source as a netpbm file, $gif for the source as a GIF
// (pamtogif's: ImageMagick keeps a GIF's palette, while reducing colours
// itself costs it seconds), $out for the file made and @name for the file of
// another case, made first. Without $out the program writes the file on its
// standard output.
struct TheirFile {
    std::string name;
    Source source;
    Size size;
    std::vector<std::string> args;
};

// Makes the files as name + extension in the folder.
inline void MakeTheirFiles(const test_support::TempFolder& folder, const std::vector<TheirFile>& files,
                           const std::string& extension)
{
    const auto path = [&](const std::string& name, const std::string& ext) { return (folder / (name + ext)).string(); };
    std::vector<std::string> gifNames;
    std::vector<std::vector<std::string>> gifs;
    for (const TheirFile& f : files) {
        folder.Write(f.name + ".pnm", SourceNetpbm(f.source, f.size));
        if (std::find(f.args.begin(), f.args.end(), "$gif") == f.args.end()) continue;
        gifNames.push_back(f.name + ".gif");
        gifs.push_back({"pamtogif", "-quiet", path(f.name, ".pnm")});
    }
    const auto gifRuns = test_support::RunPrograms(gifs);
    for (size_t i = 0; i < gifRuns.size(); ++i) {
        ASSERT_EQ(gifRuns[i].exitCode, 0) << gifRuns[i].err;
        folder.Write(gifNames[i], gifRuns[i].out);
    }
    // Those that copy another case's file after the others.
    for (const bool copies : {false, true}) {
        std::vector<const TheirFile*> made;
        std::vector<std::vector<std::string>> runs;
        for (const TheirFile& f : files) {
            std::vector<std::string> args = f.args;
            bool copy = false;
            for (std::string& a : args) {
                if (a == "$gif") a = path(f.name, ".gif");
                if (const size_t at = a.find("$in"); at != std::string::npos) a.replace(at, 3, path(f.name, ".pnm"));
                if (const size_t at = a.find("$out"); at != std::string::npos)
                    a.replace(at, 4, path(f.name, extension));
                if (a.size() > 1 && a[0] == '@') {
                    a = path(a.substr(1), extension);
                    copy = true;
                }
            }
            if (copy != copies) continue;
            made.push_back(&f);
            runs.push_back(args);
        }
        const auto results = test_support::RunPrograms(runs);
        for (size_t i = 0; i < results.size(); ++i) {
            SCOPED_TRACE(made[i]->name);
            ASSERT_EQ(results[i].exitCode, 0) << results[i].err;
            const auto& args = made[i]->args;
            const auto names = [](const std::string& a) { return a.find("$out") != std::string::npos; };
            if (std::none_of(args.begin(), args.end(), names)) folder.Write(made[i]->name + extension, results[i].out);
        }
    }
}

} // namespace rastex_test
