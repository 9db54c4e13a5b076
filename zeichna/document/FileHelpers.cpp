/*
 * Splits and rebuilds path strings, lists folders by wildcard, and handles picture and drawing
 * files for callers that want a preview, a symbol index, a metafile check or an SVG export. The
 * path getters rest on SplitPath, so they agree on where drive, folder, name and extension begin.
 * Folder listings go through ListMatchingFiles, which filters with MatchWildcardNoCase and sorts,
 * so their callers see a fixed order. The metafile reader keeps its last placeable picture in a
 * file-wide buffer that the next placeable read replaces. Failures come back as empty strings, 0
 * or -1, or as a message, depending on the function.
 */
#include "zeichna/document/FileHelpers.h"

#include "kzvlib/KZVHelpers.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/TempFolder.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/VectorDevice.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/interchange/DxfReader.h"
#include "zeichna/render/DrawContextGDI.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace Zeichna {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Changes a to z only, whatever the locale. Names that differ in the case of an umlaut therefore
// count as different in matching and sorting.
wchar_t UpperAscii(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

fs::path LocalPath(const std::wstring& path)
{
    return fs::path(fw::ToUtf8(path));
}

// The files (not folders) of a folder whose names match the pattern, in name
// order without regard to case, so that the result does not depend on the
// order the file system happens to keep.
std::vector<std::wstring> ListMatchingFiles(const std::wstring& folder, const std::wstring& pattern)
{
    std::vector<std::wstring> names;
    std::error_code ec;
    // The error-code form does not throw for a missing or unreadable folder: the loop is then
    // skipped and the list stays empty.
    fs::directory_iterator it(LocalPath(folder.empty() ? L"." : folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, so that one entry whose type cannot be read does not end the
        // listing. Such an entry is not taken for a folder and is still matched by name.
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        const std::wstring name = fw::FromUtf8(it->path().filename().string());
        if (MatchWildcardNoCase(pattern, name)) names.push_back(name);
    }
    // Names equal but for case are ordered by their raw text. Without this second key "a.dxf" and
    // "A.dxf" would compare equal, and their order would depend on the file system.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const std::wstring ua = AsciiUpper(a), ub = AsciiUpper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

} // namespace

std::wstring AsciiUpper(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out) c = UpperAscii(c);
    return out;
}

// Cuts the path from the front: drive, then the folder up to and including its last separator,
// then name and extension. "C:\lib\a.b.dxf" gives "C:", "\lib\", "a.b" and ".dxf". Nothing is
// dropped, so the four parts joined give the path again.
PathParts SplitPath(std::wstring_view path)
{
    PathParts parts;
    if (path.size() >= 2 && path[1] == L':') {
        parts.drive = std::wstring(path.substr(0, 2));
        path.remove_prefix(2);
    }
    size_t lastSep = std::wstring_view::npos;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i])) lastSep = i;
    if (lastSep != std::wstring_view::npos) {
        parts.dir = std::wstring(path.substr(0, lastSep + 1));
        path.remove_prefix(lastSep + 1);
    }
    // Searched only after the folder is cut off, so a dot in a folder name never starts an
    // extension. The last dot counts, and a name such as ".dxf" is all extension with an empty
    // fname.
    const size_t dot = path.rfind(L'.');
    if (dot != std::wstring_view::npos) {
        parts.ext = std::wstring(path.substr(dot));
        path = path.substr(0, dot);
    }
    parts.fname = std::wstring(path);
    return parts;
}

// Walks both texts once and remembers only the latest star. On a mismatch that star takes one more
// character and matching resumes behind it. With "*.dxf" and "a.b.dxf" the first dot fits, but "d"
// against "b" fails, so the star grows until it covers "a.b" and the rest fits. A dot is an
// ordinary character here: "*.*" does not match a name without one.
bool MatchWildcardNoCase(std::wstring_view pattern, std::wstring_view name)
{
    size_t p = 0, n = 0;
    size_t starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    // The name is used up, and only stars can match nothing: "a*" fits "a", but "a?" does not.
    return p == pattern.size();
}

} // namespace Zeichna

using Zeichna::SplitPath;

std::wstring DxfGetExt(const std::wstring& path)
{
    return SplitPath(path).ext;
}

std::wstring DxfGetFName(const std::wstring& path)
{
    return SplitPath(path).fname;
}

std::wstring DxfGetFNameExt(const std::wstring& path)
{
    const auto parts = SplitPath(path);
    return parts.fname + parts.ext;
}

std::wstring DxfGetDir(const std::wstring& path)
{
    return SplitPath(path).dir;
}

// The result keeps the folder's closing separator, so a file name can be appended directly.
std::wstring DxfGetDrivePath(const std::wstring& path)
{
    const auto parts = SplitPath(path);
    return parts.drive + parts.dir;
}

// Unlike SplitPath, this also knows network paths: "\\server\share\x.dxf" gives "\\server\share",
// while SplitPath leaves the drive empty and puts server and share into dir.
std::wstring DxfGetDrive(const std::wstring& path)
{
    const auto parts = SplitPath(path);
    if (!parts.drive.empty() || path.size() <= 2 || !Zeichna::IsSeparator(path[0]) || !Zeichna::IsSeparator(path[1]))
        return parts.drive;
    // A network path: the two separators, the server and the share.
    size_t end = 2;
    while (end < path.size() && !Zeichna::IsSeparator(path[end])) ++end;
    // A path that ends with the server name has no share to add and is returned whole.
    if (end < path.size()) {
        ++end;
        while (end < path.size() && !Zeichna::IsSeparator(path[end])) ++end;
    }
    return path.substr(0, end);
}

std::wstring DxfGetDrivePathFName(const std::wstring& path)
{
    const auto parts = SplitPath(path);
    return parts.drive + parts.dir + parts.fname;
}

// Leaves out the drive: "C:\lib\a.dxf" gives "\lib\a.dxf".
std::wstring DxfGetPathFNameExt(const std::wstring& path)
{
    const auto parts = SplitPath(path);
    return parts.dir + parts.fname + parts.ext;
}

// Gives the file name without its folder. newExt must bring its own dot: "a.dxf" with ".idf"
// becomes "a.idf". Null or an empty text keeps the old extension. The parts are copies, so out may
// be the same string as path.
void GetFNameExt(const std::wstring& path, std::wstring& out, const wchar_t* newExt)
{
    const auto parts = SplitPath(path);
    if (newExt && *newExt && parts.ext != newExt)
        out = parts.fname + newExt;
    else
        out = parts.fname + parts.ext;
}

std::wstring DxfGetAppDataPath()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    const fs::path documents = fs::path(home) / "Documents";
    std::error_code ec;
    fs::create_directories(documents, ec);
    // This test alone decides, not the result of the creation: a folder that already exists is
    // fine, and a plain file of that name gives an empty result.
    if (!fs::is_directory(documents, ec)) return {};
    return KZVFixPath(fw::FromUtf8(documents.string()));
}

std::wstring DxfGetTempPath()
{
    return KZVGetTempPath();
}

std::wstring DxfGetTempFName()
{
    const std::wstring folder = DxfGetTempPath();
    if (folder.empty()) return {};
    // The folder is joined without a separator, so it must already end in one. mkstemps needs the
    // six X directly before the suffix, whose length of 4 is passed below.
    std::string name = fw::ToUtf8(folder) + "TMPXXXXXX.tmp";
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) return {};
    // The empty file stays on disk and so reserves the name. Whoever asked for the name has to
    // delete the file.
    close(fd);
    return fw::FromUtf8(name);
}

// Returns the bare name without the folder, the first in the sorted order; empty when nothing
// matches.
std::wstring DxfFindFirstFile(const std::wstring& folder, const std::wstring& pattern)
{
    const auto names = Zeichna::ListMatchingFiles(KZVFixPath(folder), pattern);
    return names.empty() ? std::wstring() : names.front();
}

// Returns the position in the table, so "image/png" gives 4, or -1 for an unknown or null type.
// The comparison minds case. out may be null and is left untouched when nothing is found.
int DxfGetEncoderClsid(const wchar_t* mimeType, Zeichna::EncoderClsid* out)
{
    // The picture encoders, in the order and with the class ids the platform
    // gives them; the image library and libpng do the encoding.
    struct Encoder {
        const wchar_t* mime;
        uint32_t id;
    };
    static constexpr Encoder kEncoders[] = {
        {L"image/bmp", 0x557CF400},  {L"image/jpeg", 0x557CF401}, {L"image/gif", 0x557CF402},
        {L"image/tiff", 0x557CF405}, {L"image/png", 0x557CF406},
    };
    if (!mimeType) return -1;
    for (size_t i = 0; i < std::size(kEncoders); ++i) {
        if (std::wcscmp(kEncoders[i].mime, mimeType) != 0) continue;
        if (out)
            *out = Zeichna::EncoderClsid{
                kEncoders[i].id, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        return static_cast<int>(i);
    }
    return -1;
}

// Shrinks the rectangle about its centre to the ratio w:h; one side keeps its length. For 0,0 to
// 200,100 and a ratio of 1:1 the rectangle is too wide: the centre is 100, half the new width is
// 50, and left and right become 50 and 150.
void DxfMatchAspectRect(RECT* rect, int w, int h)
{
    // A ratio with a side of 0 or less has no shape to match.
    if (!rect || w <= 0 || h <= 0) return;
    int32_t width = rect->right - rect->left;
    int32_t height = rect->bottom - rect->top;
    // Keeps the division below from meeting 0. A rectangle with swapped sides also counts as one
    // unit wide.
    if (width <= 1) width = 1;
    if (height <= 1) height = 1;
    if (static_cast<float>(width) / static_cast<float>(height) > static_cast<float>(w) / static_cast<float>(h)) {
        const int32_t c = (rect->left + rect->right) / 2;
        // Calculated in double, so height times w cannot overflow an integer. The half is cut to a
        // whole number: a height of 25 at 1:1 gives 12 and thus a width of 24.
        const int32_t d = static_cast<int32_t>(static_cast<double>(height) * w / h * 0.5);
        rect->left = c - d;
        rect->right = c + d;
    } else {
        const int32_t c = (rect->top + rect->bottom) / 2;
        const int32_t d = static_cast<int32_t>(static_cast<double>(width) * h / w * 0.5);
        rect->top = c - d;
        rect->bottom = c + d;
    }
}

// Writes a heading and then one path per line. Each entry is folder and name joined as they are,
// so folder must end in a separator. An existing file is emptied on opening, even when no drawing
// is found.
void MakeSymLib(const std::wstring& file, const std::wstring& folder)
{
    constexpr size_t kMaxEntries = 500;
    std::ofstream out(Zeichna::LocalPath(file), std::ios::binary | std::ios::trunc);
    if (!out) return;
    std::vector<std::wstring> entries;
    for (const wchar_t* pattern : {L"*.dxf", L"*.idf"}) {
        for (const std::wstring& name : Zeichna::ListMatchingFiles(folder, pattern)) {
            // The limit covers both patterns together: 500 DXF files leave no room for an IDF
            // file.
            if (entries.size() >= kMaxEntries) break;
            entries.push_back(folder + name);
        }
    }
    // Neighbour exchanges keep equal names in the order found.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < entries.size(); ++i) {
            // Compares names without folder or extension, so "b.dxf" and "B.idf" count as equal
            // and the DXF file stays first. The comparison must remain strict: exchanging equal
            // neighbours would keep the loop running forever.
            if (Zeichna::AsciiUpper(DxfGetFName(entries[i - 1])) > Zeichna::AsciiUpper(DxfGetFName(entries[i]))) {
                std::swap(entries[i - 1], entries[i]);
                swapped = true;
            }
        }
    }
    std::string text = "Lumavo_V_2.2_Symbolbibliothek\n";
    for (const std::wstring& entry : entries) {
        text += fw::EncodeCodePage(entry, fw::GetAnsiCodePage());
        text += '\n';
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeader = 22;
constexpr size_t kMetaHeader = 18;

// The metafile of the last placeable file read.
std::vector<uint8_t> g_placeableMetafile;

uint16_t Word(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// The low word comes first, so the bytes D7 CD C6 9A give 0x9AC6CDD7, the placeable key. Reading
// byte by byte works at any alignment, and the cast keeps the shift unsigned.
uint32_t DWord(const uint8_t* p)
{
    return Word(p) | static_cast<uint32_t>(Word(p + 2)) << 16;
}

void MetafileError(unsigned id)
{
    fw::Messages().Show({Zeichna::g_LibSettings.GetString(id), L"", fw::MB_OK | fw::MB_ICONERROR, nullptr});
}

// Walks the records behind the header; each record gives its size in words.
// True when the walk reached the end record or the end of the data.
bool EnumerateRecords(const std::vector<uint8_t>& data)
{
    if (data.size() < kMetaHeader) return false;
    // The header states its own length in 16-bit words: 9 words put the first record at byte 18.
    const size_t headerWords = Word(data.data() + 2);
    size_t pos = headerWords * 2;
    while (pos + 6 <= data.size()) {
        const uint64_t words = DWord(data.data() + pos);
        const uint16_t function = Word(data.data() + pos + 4);
        if (function == 0) return true;
        // A record is at least 3 words long, its size and function number. Without this bound a
        // size of 0 would never move the walk forward. The doubling is done in 64 bits and cannot
        // wrap.
        if (words < 3 || words * 2 > data.size() - pos) return false;
        pos += static_cast<size_t>(words * 2);
    }
    return pos == data.size();
}

} // namespace

// Returns 0 when the path is null, the file does not open, or it is too short for the key or, if
// plain, for the header. Later problems are reported by message and still return 1.
int ReadMetafile(void*, const char* path)
{
    if (!path) return 0;
    FILE* file = std::fopen(path, "rb");
    if (!file) return 0;
    std::error_code ec;
    const uint64_t fileSize = fs::file_size(path, ec);
    uint8_t key[4] = {};
    uint8_t header[kMetaHeader] = {};
    bool placeable = false;
    bool haveMetafile = false;
    std::vector<uint8_t> plain;
    int result = 1;
    if (std::fread(key, 1, 4, file) < 4) {
        MetafileError(1117);
        result = 0;
    } else if (DWord(key) == kPlaceableKey) {
        placeable = true;
        // Emptied before anything is read, so a failed read leaves no picture rather than the
        // previous one.
        g_placeableMetafile.clear();
        uint8_t placeableHeader[kPlaceableHeader] = {};
        std::fseek(file, 0, SEEK_SET);
        if (std::fread(placeableHeader, 1, kPlaceableHeader, file) < kPlaceableHeader) {
            MetafileError(116);
        } else if (std::fread(header, 1, kMetaHeader, file) < kMetaHeader) {
            MetafileError(114);
        } else {
            // The size the header claims must fit in what the file holds.
            const uint64_t bytes = uint64_t(DWord(header + 6)) * 2;
            // ec is asked first because a failed size query yields the largest possible number,
            // which would admit every claim. The subtraction cannot go below zero, since both
            // headers have already been read. The header counts in words: 1000 words mean 2000
            // bytes.
            if (ec || bytes < kMetaHeader || bytes > fileSize - kPlaceableHeader) {
                MetafileError(117);
            } else {
                std::vector<uint8_t> block(static_cast<size_t>(bytes));
                // Goes back to just behind the placeable header, so that the block begins with the
                // metafile's own header, where EnumerateRecords expects it.
                std::fseek(file, static_cast<long>(kPlaceableHeader), SEEK_SET);
                if (std::fread(block.data(), 1, block.size(), file) < block.size()) {
                    MetafileError(118);
                } else {
                    // Handed over only after a complete read, so the shared buffer never holds
                    // half a picture.
                    g_placeableMetafile = std::move(block);
                    haveMetafile = true;
                }
            }
        }
    } else {
        std::fseek(file, 0, SEEK_SET);
        if (std::fread(header, 1, kMetaHeader, file) < kMetaHeader) {
            MetafileError(114);
            result = 0;
        } else if (!ec && fileSize <= (uint64_t(1) << 31)) {
            // A plain metafile is walked from its own file.
            plain.resize(static_cast<size_t>(fileSize));
            // Files above 2^31 bytes or of unknown size do not get here; haveMetafile then stays
            // false and message 118 follows.
            std::fseek(file, 0, SEEK_SET);
            haveMetafile = std::fread(plain.data(), 1, plain.size(), file) == plain.size();
        }
    }
    std::fclose(file);
    if (!result) return 0;

    const uint16_t type = Word(header);
    if (type != 1 && type != 2) MetafileError(115);
    if (!haveMetafile) {
        MetafileError(118);
        return 1;
    }
    EnumerateRecords(placeable ? g_placeableMetafile : plain);
    return 1;
}

void DxfGroupDlg(Zeichna::CDxfDraw* drawing)
{
    if (drawing) drawing->GroupSelected(0, 0);
}

void DxfUngroupDlg(Zeichna::CDxfDraw* drawing)
{
    if (drawing) drawing->UnGroupSelected();
}

// Reads the file into a temporary drawing and fits it into rect. The extension picks the reader
// without regard to case, and everything but .DXF goes to ReadIDF. Reading must come first,
// because the mapping needs the drawing's extent.
void DxfPreview(const std::wstring& path, CDC* dc, const RECT& rect)
{
    if (!dc) return;
    Zeichna::CDxfDraw drawing;
    // A preview reads quietly: what it leaves out is told when the file is opened.
    if (Zeichna::AsciiUpper(DxfGetExt(path)) == L".DXF")
        Zeichna::DxfReader().Read(path.c_str(), &drawing, 0);
    else
        ReadIDF(path, &drawing, false);
    Zeichna::DrawContextGDI context;
    context.SetMapping(drawing.GetEnclosingRect(), rect, 1);
    context.BeginDraw(dc);
    drawing.Draw2D(context, 0);
    context.EndDraw();
}

namespace {

// Picture units per millimetre of the SVG page.
constexpr int32_t kPictureDpi = 254;
// Comes to 10 units per millimetre, so an area 2000 units wide makes a page of 200 mm.
constexpr double kUnitsPerMm = kPictureDpi / 25.4;

} // namespace

int WriteEnhMetafile(Zeichna::CDxfDraw* drawing, const std::wstring& file)
{
    if (!drawing || file.empty()) return 0;
    const RECT area = Zeichna::MetafileDeviceRect(drawing->GetEnclosingRect());
    // An empty or flat drawing still gets a page at least one unit wide and high.
    const int32_t width = std::max<int32_t>(area.right - area.left, 1);
    const int32_t height = std::max<int32_t>(area.bottom - area.top, 1);
    auto device = gdi::VectorDevice::Create(gdi::VectorDevice::Format::Svg, Zeichna::LocalPath(file),
                                            width / kUnitsPerMm, height / kUnitsPerMm, kPictureDpi);
    if (!device) return 0;
    // The DC takes over the device below, so this plain pointer is kept for Finish. It is valid
    // only while dc lives.
    gdi::VectorDevice* picture = device.get();
    CDC dc(std::move(device));
    // The picture is drawn about the origin; the page starts at its corner.
    dc.SetViewportOrg(-area.left, -area.top);
    drawing->DrawMetafile(dc, 0);
    return picture->Finish() ? 1 : 0;
}
