/*
 * Stores a resized capture of the main frame as a chunk of the project file, and fetches that
 * picture and the project's comments back without loading the project. On a save,
 * WritePreviewChunk asks the installed capture object for a bitmap, takes the target size from
 * PreviewSize and writes the result. For the dialog, ReadProjectPreview reads the four header
 * words, seeks to the first chunk and walks from chunk to chunk until it meets the preview. The
 * capture pointer is the one piece of state that outlives a call.
 */
#include "program/project/ProjectPreview.h"

#include "program/project/ProjectChunks.h"
#include "program/project/ProjectFile.h"
#include "rastex/Geometry.h"
#include "rastex/Dib.h"
#include "platform/fw/FwException.h"
#include "zeichna/document/BinInputFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

MainFrameCapture* s_capture = nullptr;

constexpr uint32_t kVersionWithPreview = 0x13131412;
constexpr int32_t kPreviewWidth = 320;
constexpr int32_t kHeaderSize = 12;
// A preview is 320 pixels wide and at most 320 high; a larger picture in a
// file is no preview of ours.
constexpr int32_t kPreviewMaxSide = 4096;

struct ReleaseName {
    uint32_t version;
    const wchar_t* name;
};

constexpr ReleaseName kReleaseNames[] = {
    {0x13131400, L"V82a"}, {0x13131401, L"V82b"}, {0x13131402, L"V82c"}, {0x13131403, L"V82d"}, {0x13131404, L"V82e"},
    {0x13131405, L"V82f"}, {0x13131406, L"V82g"}, {0x13131407, L"V82h"}, {0x13131408, L"V82i"}, {0x13131409, L"V82j"},
    {0x1313140a, L"V82k"}, {0x1313140b, L"V82l"}, {0x1313140c, L"V82m"}, {0x1313140d, L"V82n"}, {0x1313140e, L"V82o"},
    {0x1313140f, L"V82p"}, {0x13131410, L"V83a"}, {0x13131411, L"V83b"}, {0x13131412, L"V83c"}, {0x13131420, L"V90a"},
    {0x13131421, L"V90b"}, {0x13131422, L"V90c"}, {0x13131430, L"V91a"}, {0x13131431, L"V91b"}, {0x13131432, L"V91c"},
    {0x13131440, L"V92a"},
};

// Pictures may be stored top-down: the rows are the height's magnitude.
int64_t PictureRows(fw::HGLOBAL dib)
{
    // The height is widened to 64 bits before abs, because -2147483648 has no positive counterpart
    // in 32 bits.
    return std::abs(int64_t(GetDIBHeight(dib)));
}

// The picture of chunk 19, read from the chunk's own bytes so that no size
// in it reaches past the chunk.
fw::HGLOBAL ReadPreviewPicture(const std::string& body)
{
    fw::CMemFile bytes(body);
    fw::HGLOBAL dib = Zeichna::ReadDIB(&bytes);
    // The library's size functions warn about a missing picture; none is no error here.
    if (!dib) return nullptr;
    // The width may carry a sign as well, so its magnitude is tested. As in Win32, GlobalFree
    // returns null on success, which makes a refused picture look like an absent one.
    if (std::abs(int64_t(GetDIBWidth(dib))) > kPreviewMaxSide || PictureRows(dib) > kPreviewMaxSide)
        return fw::GlobalFree(dib);
    return dib;
}

} // namespace

std::wstring GetProjectVersionName(uint32_t version)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", version);
    std::wstring text = L"Version: " + std::wstring(hex, hex + std::char_traits<char>::length(hex)) + L" - ";
    const auto it = std::find_if(std::begin(kReleaseNames), std::end(kReleaseNames),
                                 [version](const ReleaseName& r) { return r.version == version; });
    // 0x13131412 gives "Version: 13131412 - V83c:\n". A version without an entry keeps the number
    // and an empty name, as in "Version: 13131415 - :\n".
    if (it != std::end(kReleaseNames)) text += it->name;
    return text + L":\n";
}

void PreviewSize(int32_t width, int32_t height, int32_t& previewWidth, int32_t& previewHeight)
{
    const float w = static_cast<float>(std::max<int32_t>(width, 1));
    // A width below 1 counts as 1, so the division is defined. 1920 x 1080 gives 1080 / 1920 * 320
    // = 180; 1000 x 200 gives 64 and is raised to 100; 600 x 1200 gives 640 and is cut to 320.
    float h = static_cast<float>(height) / w * static_cast<float>(kPreviewWidth);
    if (h <= 100.0f) h = 100.0f;
    if (h >= 320.0f) h = 320.0f;
    previewWidth = kPreviewWidth;
    previewHeight = static_cast<int32_t>(h);
}

void SetMainFrameCapture(MainFrameCapture* capture)
{
    s_capture = capture;
}

MainFrameCapture* GetMainFrameCapture()
{
    return s_capture;
}

int WritePreviewChunk(Zeichna::CBinOutputFile* file)
{
    // A save without a picture still succeeds: every exit returns 1, and the chunk is opened only
    // once a preview exists, so none is left empty.
    if (!s_capture) return 1;
    fw::HGLOBAL captured = s_capture->CaptureMainFrame();
    if (!captured) return 1;
    int32_t w = 0, h = 0;
    PreviewSize(GetDIBWidth(captured), int32_t(PictureRows(captured)), w, h);
    fw::HGLOBAL preview = ResizeDIB(captured, unsigned(w), unsigned(h), 0);
    fw::GlobalFree(captured);
    if (!preview) return 1;
    // Frees the preview on leaving the function, also when the chunk or the drawing throws. It is
    // declared before the chunk scope and so outlives it.
    struct Free {
        fw::HGLOBAL dib;
        ~Free() { fw::GlobalFree(dib); }
    } freeLater{preview};
    ChunkScope chunk(file, kChunkPreview, 0);
    file->WriteDIB(preview);
    return 1;
}

fw::HGLOBAL ReadProjectPreview(const std::wstring& path, std::wstring& description)
{
    Zeichna::CBinInputFile file(1024);
    if (!file.Open(path, fw::CFile::modeRead)) return nullptr;
    description.clear();
    if (file.GetLength() < kProHeaderBytes) return nullptr;
    // Of the four words, the second is the version and the fourth the file position of the first
    // chunk.
    int32_t header[4];
    for (int32_t& w : header) w = file.lRead();
    const auto version = static_cast<uint32_t>(header[1]);
    const int64_t first = header[3];
    fw::HGLOBAL picture = nullptr;
    std::wstring comments;
    const uint64_t length = file.GetLength();
    // The dialog shows whatever file the user points at: a file that breaks
    // the walk in any way has no picture.
    if (version >= kVersionWithPreview && first >= kProHeaderBytes && static_cast<uint64_t>(first) <= length) try {
            file.Seek(first, fw::CFile::begin);
            // Every chunk moves the walk at least one header on, and each must lie
            // inside the file: the walk ends.
            while (!picture && file.GetRemaining() >= kHeaderSize) {
                Zeichna::CKZVChunk chunk;
                if (!chunk.ReadChunkHeader(&file)) break;
                const uint64_t start = chunk.GetStart();
                // A chunk's size includes its 12-byte header. Comparing it with length - start
                // avoids a sum that could overflow.
                if (chunk.GetSize() < kHeaderSize || static_cast<uint64_t>(chunk.GetSize()) > length - start) break;
                const int32_t id = chunk.GetChunkID();
                if (id == kChunkPrintText || id == kChunkPreview) {
                    std::string body(static_cast<size_t>(chunk.GetSize() - kHeaderSize), '\0');
                    if (!body.empty() && file.Read(body.data(), static_cast<uint32_t>(body.size())) != body.size())
                        break;
                    if (id == kChunkPreview) {
                        picture = ReadPreviewPicture(body);
                        break;
                    }
                    try {
                        ChunkBody fields(body, chunk.GetVersion());
                        // The title, the four comment lines and the date come first; the project's
                        // comments are the seventh string, present from chunk version 1 on. They
                        // are found only if this chunk lies before the preview, where the walk
                        // ends.
                        for (int k = 0; k < 6; ++k) fields.String();
                        if (fields.Version() >= 1) comments = fields.String();
                    } catch (const ChunkBodyShort&) {
                        break;
                    }
                }
                chunk.GotoNextChunk(&file);
            }
        } catch (const fw::Exception&) {
            // Comments read before the exception are kept, and the description is still set below.
            picture = fw::GlobalFree(picture);
        }
    file.Close();
    description = GetProjectVersionName(version) + comments;
    return picture;
}
