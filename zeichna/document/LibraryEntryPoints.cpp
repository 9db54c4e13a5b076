/*
 * Offers the library's functions for loading, saving and measuring drawings, as a thin layer over
 * the reader and writer classes. The file functions check their pointers, build a reader or writer
 * on the stack, lend it the caller's drawing and turn the outcome into 1 or 0. ReadIDF and
 * SaveSelected choose the format by the file extension. Point clouds are made through a registered
 * kind, so their import works once SetPointCloudKind has been called. The rest are helpers for
 * text lines, rounding, axis steps and face normals.
 */
#include "zeichna/document/LibraryEntryPoints.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVHelpers.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/interchange/DxfIntFileIO.h"
#include "zeichna/interchange/DxfReader.h"
#include "zeichna/interchange/DxfWriter.h"
#include "zeichna/interchange/ExifInfo.h"
#include "zeichna/interchange/JpegExifScanner.h"
#include "zeichna/interchange/VrmlReader.h"
#include "platform/util/RefBase.h"

#include <charconv>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Zeichna {

namespace {

// Borrowed, not owned: the registered object has to live as long as it is set here. While it is
// null, IsPointCloud answers false and the import reports itself as not available.
const PointCloudKind* g_pointCloudKind = nullptr;

constexpr size_t kLineBuffer = 256;

// One line as a reader with a buffer of 256 characters sees it: at most 255
// characters, the line feed kept when it fits.
bool ReadPiece(FILE* file, std::string& piece)
{
    piece.clear();
    int c = 0;
    // The length is tested before the next character is taken, so nothing is lost at the cut: a
    // line of 300 characters comes as a piece of 255 and one with the other 45 and the line feed.
    while (piece.size() < kLineBuffer - 1 && (c = std::getc(file)) != EOF) {
        piece += static_cast<char>(c);
        if (c == '\n') break;
    }
    return !piece.empty();
}

// Up to six numbers in the C locale, stopping at the first that is not one.
int ScanNumbers(const std::string& line, double (&values)[6])
{
    int count = 0;
    const char* p = line.data();
    const char* end = p + line.size();
    while (count < 6) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')) ++p;
        // from_chars does not accept a leading plus, so it is stepped over here.
        if (p < end && *p == '+') ++p;
        float v = 0.0f;
        const auto r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Too large for a float: infinite, as the scanner of the platform gives it.
            double d = 0.0;
            std::from_chars(p, end, d, std::chars_format::general);
            v = d > 0 ? HUGE_VALF : (d < 0 ? -HUGE_VALF : 0.0f);
        } else if (r.ec != std::errc()) {
            // The numbers before the bad one count: "1.5 2 3 red" gives 3, while "1,2,3" gives 1
            // because the comma is not skipped.
            break;
        }
        values[count++] = v;
        p = r.ptr;
    }
    return count;
}

void ReportNotAvailable(const wchar_t* what)
{
    fw::ShowMessage(std::wstring(what) + L" is not available in this version.", fw::MB_OK | fw::MB_ICONWARNING);
}

// The framework's report of an exhausted memory.
void ReportOutOfMemory()
{
    fw::ShowMessage(L"Out of memory.", fw::MB_OK | fw::MB_ICONERROR);
}

} // namespace

int ZeichnaLibraryMain(const void* module, uint32_t reason)
{
    if (reason == LibraryProcessAttach) {
        // Without a module address the one found by the constructor stays. Init reads the profile,
        // so a host has to declare itself before this call.
        if (module) g_LibSettings.m_hInstance = module;
        g_LibSettings.Init();
    }
    return 1;
}

void SetPointCloudKind(const PointCloudKind* kind)
{
    g_pointCloudKind = kind;
}

bool IsPointCloud(const Entity* entity)
{
    return g_pointCloudKind && entity && g_pointCloudKind->IsCloud(entity);
}

uint8_t ColourByte(double value)
{
    if (!std::isfinite(value)) return 0;
    // fmod is exact, so any finite value gives the low byte of its integer part.
    double m = std::fmod(std::trunc(value), 256.0);
    if (m < 0) m += 256.0;
    return static_cast<uint8_t>(m);
}

int ImportPointCloudText(const std::wstring& path, CDxfDraw* drawing, size_t limit)
{
    if (!drawing) return 0;
    const PointCloudKind* kind = g_pointCloudKind;
    if (!kind) {
        ReportNotAvailable(L"The point-cloud import");
        return 0;
    }
    // A limit of 0 selects the standard number of points per cloud.
    if (limit == 0) limit = kPointCloudLimit;
    // Read in the C locale (the window toolkit may switch the global one) and
    // held to what a float holds.
    const double size = KZVLib::LeadingDouble(g_LibSettings.GetProfileString(L"PARAMETERS", L"PCLOUDPTSIZE", L"2."));
    const float pointSize = static_cast<float>(std::clamp(size, -double(FLT_MAX), double(FLT_MAX)));
    FILE* file = std::fopen(fw::ToUtf8(path).c_str(), "r");
    if (!file) return 0;

    drawing->SelectNone();
    // The number of entities before the import marks where the new ones begin; SelectAll starts
    // there at the end, so that the clouds of this file are grouped. The old selection is dropped
    // first to stay out of that group.
    const uint64_t first = drawing->GetNumEntities();
    // Kept from line to line: a line with just three numbers takes the colour of the line before
    // it, and the first such line is black.
    double values[6] = {};
    util::ref_ptr<Entity> cloud;
    std::string line;
    try {
        while (ReadPiece(file, line)) {
            // A cloud is made when there is a line to read, so an empty file adds none. The clamp
            // lets a NaN through, which is why the size is tested again.
            if (!cloud) cloud = kind->NewCloud(std::isfinite(pointSize) ? pointSize : 2.0f);
            double parsed[6];
            const int n = ScanNumbers(line, parsed);
            for (int i = 0; i < n; ++i) values[i] = parsed[i];
            // A point needs three finite coordinates.
            if (n >= 3 && std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2])) {
                const uint32_t colour = uint32_t(ColourByte(values[3])) | uint32_t(ColourByte(values[4])) << 8 |
                                        uint32_t(ColourByte(values[5])) << 16;
                kind->AddPoint(cloud.get(),
                               Tensa::Vector3f(static_cast<float>(values[0]), static_cast<float>(values[1]),
                                               static_cast<float>(values[2])),
                               colour);
            }
            // A full cloud goes to the drawing and the next line starts another: with a limit of
            // 1000, 2500 points make clouds of 1000, 1000 and 500.
            if (kind->GetNumPoints(cloud.get()) >= limit) {
                drawing->AddEntityImpl(cloud.get(), false);
                cloud.reset();
            }
        }
        if (cloud && kind->GetNumPoints(cloud.get()) > 0) drawing->AddEntityImpl(cloud.get(), false);
    } catch (const std::bad_alloc&) {
        // The clouds handed over before the memory ran out stay in the drawing and are still
        // selected and grouped below, and the result is 1 as after a full import.
        ReportOutOfMemory();
    }
    cloud.reset();
    drawing->SelectAll(static_cast<size_t>(first), 0);
    drawing->GroupSelected(0, 0);
    std::fclose(file);
    return 1;
}

} // namespace Zeichna

using Zeichna::CDxfDraw;

uint16_t GetZeichnaVersion()
{
    return 311;
}

namespace {

// Reads at most 256 characters up to the next line feed, consumes the
// character behind them and trims blanks and tabs; true while not at the end.
int ReadTrimmedLine(FILE* file, std::string& text)
{
    text.clear();
    if (std::feof(file)) return 0;
    int c = 0;
    while (text.size() < 256 && (c = std::getc(file)) != EOF && c != '\n') text += static_cast<char>(c);
    // Reached when 256 characters were read without a line feed. For a line of exactly that length
    // this takes the line feed itself; in a longer line the 257th character is dropped and the
    // rest comes with the next call.
    if (c != EOF && c != '\n') std::getc(file);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        text.clear();
    else
        text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // A last line without a line feed runs into the end of the file, so 0 can come with a filled
    // text; callers have to use the text before they stop.
    return std::feof(file) ? 0 : 1;
}

} // namespace

int FReadLine(FILE* file, char* buffer)
{
    if (!file || !buffer) return 0;
    buffer[0] = '\0';
    std::string text;
    const int more = ReadTrimmedLine(file, text);
    // The buffer has to hold 257 characters: up to 256 of text and the terminator.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return more;
}

int FReadLine(FILE* file, std::wstring& line)
{
    if (!file) return 0;
    line.clear();
    std::string text;
    const int more = ReadTrimmedLine(file, text);
    line = fw::DecodeCodePage(text, fw::GetAnsiCodePage());
    return more;
}

int ReadDXF(const std::wstring& path, CDxfDraw* drawing, uint32_t flags)
{
    if (!drawing) return 0;
    // A malformed file throws; the drawing is then unchanged.
    Zeichna::DxfReader reader;
    // An exception passes on to the caller, so 1 is returned only after a complete read.
    reader.Read(path.c_str(), drawing, flags);
    reader.ReportDropped();
    return 1;
}

int WriteDXFNew(const std::wstring& path, const CDxfDraw* drawing, uint32_t flags)
{
    if (!drawing) return 0;
    Zeichna::DxfWriter writer(1);
    writer.SetDrawing(drawing, flags, nullptr);
    return writer.WriteDXF(path) ? 1 : 0;
}

namespace {

void AddLine(Zeichna::DxfWriter* writer, const Tensa::AffineTransformation3d* transform, float x1, float y1, float z1,
             float x2, float y2, float z2, uint32_t colour)
{
    if (!writer) return;
    util::ref_ptr<Zeichna::dxfout::LineObject> line(new Zeichna::dxfout::LineObject);
    line->m_nColor = Zeichna::GetNearestDxfColorIndex(static_cast<int32_t>(colour));
    line->m_start = Tensa::Vector3f(x1, y1, z1);
    line->m_end = Tensa::Vector3f(x2, y2, z2);
    // The ends are set first, since the transformation works on the line as it stands; the writer
    // then gets the finished line.
    if (transform) line->Transform(*transform);
    writer->AddEntityObject(*line);
}

} // namespace

void DXFLine(Zeichna::DxfWriter* writer, float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour)
{
    AddLine(writer, nullptr, x1, y1, z1, x2, y2, z2, colour);
}

void DXFLineWithTransform(Zeichna::DxfWriter* writer, const Tensa::AffineTransformation3d& transform, float x1,
                          float y1, float z1, float x2, float y2, float z2, uint32_t colour)
{
    AddLine(writer, &transform, x1, y1, z1, x2, y2, z2, colour);
}

int ReadWRL(const std::wstring& path, CDxfDraw* drawing)
{
    if (!drawing) return 0;
    Zeichna::CVrmlReader reader;
    reader.m_pDraw = drawing;
    return reader.Read(path);
}

int WriteIDF(const std::wstring& path, CDxfDraw* drawing)
{
    if (!drawing) return 0;
    Zeichna::CDxfIntFileIO io;
    io.m_pDraw = drawing;
    return io.Write(path);
}

int ReadIDF(const std::wstring& path, CDxfDraw* drawing, bool append)
{
    if (!drawing) return 0;
    // The extension keeps its dot and is compared in upper case, so "a.wrl" is found too. The
    // append choice reaches the IDF reader alone, and an unknown extension gives 0.
    const std::wstring ext = Zeichna::AsciiUpper(DxfGetExt(path));
    if (ext == L".WRL") return ReadWRL(path, drawing);
    if (ext == L".IDF") {
        Zeichna::CDxfIntFileIO io;
        io.m_pDraw = drawing;
        return io.Read(path, append);
    }
    if (ext == L".ASC" || ext == L".XYZ") return Zeichna::ImportPointCloudText(path, drawing);
    return 0;
}

int SaveSelected(const CDxfDraw* drawing, const std::wstring& path)
{
    if (!drawing || !drawing->HasElements()) return 0;
    if (Zeichna::AsciiUpper(DxfGetExt(path)) == L".IDF") {
        // The IDF writer gets a second drawing built from the first, which lives on the stack
        // until the write is over. The DXF branch needs no such copy and passes a flag to the
        // writer instead.
        CDxfDraw selection(*drawing, true);
        Zeichna::CDxfIntFileIO io;
        io.m_pDraw = &selection;
        return io.Write(path);
    }
    return WriteDXFNew(path, drawing, 256);
}

int GetExifInfo(const std::wstring& path, Zeichna::CExifInfo* info)
{
    if (!info || !MyFileExists(path.c_str())) return 0;
    // Cleared before the file is opened, so a failed open does not leave an old answer. A result
    // of 1 says that the file could be opened, not that it holds EXIF data.
    info->m_bIsExif = 0;
    {
        Zeichna::CJpegExifScanner scanner(info);
        FILE* file = std::fopen(fw::ToUtf8(path).c_str(), "rb");
        if (!file) return 0;
        scanner.ReadSections(file);
        std::fclose(file);
    }
    // The file's metadata segments stand for the picture's property items.
    std::vector<uint8_t> block;
    uint32_t count = 0;
    Zeichna::CollectJpegMetadata(path, block, count);
    info->SetPropertyItems(std::move(block), count);
    return 1;
}

double Round(double x, int n)
{
    // The sign of n does not matter: -2 rounds to two decimals like 2.
    n = std::abs(n);
    double c = 1.0;
    for (int i = 0; i < n; ++i) c *= 10.0;
    // Halves go upwards, also below zero: with one decimal 1.25 gives 1.3 and -1.25 gives -1.2.
    return std::floor(c * x + 0.5) / c;
}

float Round(float x, int n)
{
    n = std::abs(n);
    float c = 1.0f;
    for (int i = 0; i < n; ++i) c *= 10.0f;
    // The product is rounded to single precision before the half is added: 1.005f with two
    // decimals becomes 100.5 and gives 1.01, where a product in double would stay just below and
    // give 1.
    const float scaled = c * x;
    return static_cast<float>(std::floor(static_cast<double>(scaled) + 0.5) / c);
}

namespace {

// Steps 1 to 3 of the step series: the sign and decade in s, the mantissa in
// v (below 5); false when the value is too small to count.
bool SplitStep(float x, double& s, double& v)
{
    s = x >= 0 ? 1.0 : -1.0;
    v = std::fabs(static_cast<double>(x));
    // An infinite value would never fall below 5 in the loop.
    if (!std::isfinite(v)) return false;
    // 1200 ends as 1.2 with s at 1000, and 5 as 0.5 with s at 10. Values that start below 5 keep
    // their size and an s of 1 or -1.
    while (v >= 5.0) {
        v /= 10.0;
        s *= 10.0;
    }
    return v >= 0.001;
}

} // namespace

float Conv2even125(float x, float)
{
    double s = 0.0, v = 0.0;
    if (!SplitStep(x, s, v)) return 0.0f;
    // Rounds up to the next step: 1200 gives 2000 and 30 gives 50, with the sign carried by s.
    if (v <= 1.0) return static_cast<float>(s);
    if (v <= 2.0) return static_cast<float>(s * 2.0);
    return static_cast<float>(s * 5.0);
}

float Conv2even1245(float x, float, int up)
{
    double s = 0.0, v = 0.0;
    if (!SplitStep(x, s, v)) return 0.0f;
    if (up) {
        // Upwards 30 gives 40 and 7, split into 0.7 and 10, gives 10.
        if (v <= 1.0) return static_cast<float>(s);
        if (v <= 2.0) return static_cast<float>(s * 2.0);
        if (v <= 4.0) return static_cast<float>(s * 4.0);
        return static_cast<float>(s * 5.0);
    }
    // Going down from a mantissa below 1 means a step of the decade beneath: 7 arrives as 0.7 and
    // 10, becomes 7 and 1, and gives 5. 30 stays at 3 and 10 and gives 20.
    if (v < 1.0) {
        v *= 10.0;
        s /= 10.0;
    }
    if (v <= 2.0) return static_cast<float>(s);
    if (v <= 4.0) return static_cast<float>(s * 2.0);
    if (v <= 5.0) return static_cast<float>(s * 4.0);
    return static_cast<float>(s * 5.0);
}

namespace {

// Takes the directions from point 0 to two later points and returns their normalised cross
// product: (0,0,0), (1,0,0), (0,1,0) give (0,0,1). Fewer than three points give that upward vector
// as well.
template <class T>
Tensa::Vector3<T> CalcNormal(const Tensa::Vector3<T>* points, int count, const Tensa::Vector3<T>* reference, int orient)
{
    using V = Tensa::Vector3<T>;
    if (!points || count < 3) return V(0, 0, 1);
    int i = 1;
    // The next point away from point 0, or the last one looked at.
    auto next = [&](V& d) {
        d = V::ZERO;
        while (i < count) {
            d = points[i++] - points[0];
            // Points nearer than 0.001 to point 0 are passed over, as their direction would be
            // unreliable. The index runs on between the two calls, so the second direction comes
            // from a later point than the first.
            if (d.SquaredLength() >= T(1e-6)) break;
        }
    };
    V a, b;
    next(a);
    next(b);
    a.Normalize();
    b.Normalize();
    V n = a.Cross(b);
    n.Normalize();
    // A usable normal has a length of about 1 here; a much shorter one means that the points span
    // no plane, and the upward vector takes its place.
    if (n.Length() < T(0.1)) n = V(0, 0, 1);
    if (orient) {
        const V r = reference ? *reference : V(0, 0, 100000);
        // Turns the normal to the side of the reference point, by default one high above the
        // origin: (0,0,0), (0,1,0), (1,0,0) give (0,0,-1), which is flipped to (0,0,1).
        if (n.Dot(r - points[0]) < 0) n = -n;
    }
    return n;
}

} // namespace

Tensa::Vector3f DXFCalcNormalVector(const Tensa::Vector3f* points, int count, Tensa::Vector3f* reference, int orient)
{
    return CalcNormal(points, count, reference, orient);
}

Tensa::Vector3d DXFdCalcNormalVector(const Tensa::Vector3d* points, int count, Tensa::Vector3d* reference, int orient)
{
    return CalcNormal(points, count, reference, orient);
}
