/*
 * Writes a whole EPS file around the image section: an optional binary header, comments, size
 * definitions, the picture, a frame and a TIFF preview. ConvertDIBtoEPSEx first brings the bitmap
 * to 1, 4, 8 or 24 bits, then writes to a staged path that is committed at the end or discarded on
 * cancelling. The binary header is written twice, first as a placeholder and then with the lengths
 * known only after the preview. EpsReader depends on the wording of several lines, so they must
 * change together.
 */
#include "rastex/EpsFile.h"

#include "platform/fw/Clock.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"
#include "rastex/DepthConversion.h"
#include "rastex/DibAccess.h"
#include "rastex/EpsImage.h"
#include "rastex/TifFile.h"
#include "rastex/WholeBitmap.h"

#include <unistd.h>

#include <cstdio>
#include <string>

using rastex::Warn;

namespace {

std::string Number(uint64_t v)
{
    return std::to_string(v);
}

// The year is cut to two digits, so 2005 prints as 05.
std::string CreationDate()
{
    const fw::LocalTime t = fw::Clock().Now();
    char text[64];
    std::snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u:%02u", unsigned(t.month), unsigned(t.day),
                  unsigned(t.year % 100), unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
    return text;
}

// Seven 4-byte fields and two 2-byte ones make exactly 32 bytes, the same 32 given as the start of
// the PostScript. The two zeros before the TIFF fields leave the metafile part empty.
std::string BinaryHeader(uint32_t psLength, uint32_t tiffOffset, uint32_t tiffLength)
{
    std::string h;
    rastex::AppendLe32(h, rastex::kEpsBinaryMagic);
    rastex::AppendLe32(h, 32);
    rastex::AppendLe32(h, psLength);
    rastex::AppendLe32(h, 0);
    rastex::AppendLe32(h, 0);
    rastex::AppendLe32(h, tiffOffset);
    rastex::AppendLe32(h, tiffLength);
    rastex::AppendLe16(h, 0xFFFF);
    rastex::AppendLe16(h, 0);
    return h;
}

// The preview picture's temporary file, gone with the object however the
// preview step ends.
class TemporaryPreview {
public:
    TemporaryPreview()
    {
        const auto dir = fw::PrivateTempDir();
        if (!dir) return;
        std::string pattern = (*dir / "tifXXXXXX").string();
        // mkstemp creates the file and replaces the X characters in the pattern itself. The
        // descriptor is closed because the TIFF writer takes a path. On failure m_path stays
        // empty, so Made returns false and the destructor removes nothing.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return;
        ::close(fd);
        m_path = pattern;
    }
    ~TemporaryPreview()
    {
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    TemporaryPreview(const TemporaryPreview&) = delete;
    TemporaryPreview& operator=(const TemporaryPreview&) = delete;
    bool Made() const { return !m_path.empty(); }
    std::wstring Wide() const { return fw::FromUtf8(m_path); }

private:
    std::string m_path;
};

// A bitmap that already has 1 bit is copied rather than returned, so that the caller owns the
// result in every case and can free it without touching the source.
HDIB ToOneBit(HDIB dib, unsigned bits)
{
    switch (bits) {
    case 4: return DIB4To1(dib);
    case 8: return DIB8To1(dib);
    case 24: return DIB24To1(dib);
    default: return CopyDIB(dib);
    }
}

// Writes the preview into the temporary file; false when no TIFF came out.
bool WritePreview(const TemporaryPreview& temp, HDIB dib, unsigned bits, int32_t kind)
{
    TifOptions tif;
    tif.version = uint16_t(ConvertTIFGetVersion());
    tif.bitsPerPixel = int32_t(bits);
    tif.compression = kTifNoCompression;
    tif.stripSize = 10;
    if (!temp.Made()) return false;
    const std::wstring path = temp.Wide();
    rastex::OwnedDib small, converted;
    // Kinds 1 and 3 shrink the picture, 1 and 2 reduce it to one bit, and 4 is written as it
    // stands. The caller has already refused kinds outside 1 to 4, which would otherwise end in
    // the default branch.
    switch (kind) {
    case 1:
        small.reset(SmallSizeDIB(dib));
        if (!small) return false;
        converted.reset(ToOneBit(small.get(), bits));
        tif.bitsPerPixel = 1;
        return converted && ConvertDIBtoTIFEx(path.c_str(), converted.get(), &tif) != 0;
    case 2:
        converted.reset(ToOneBit(dib, bits));
        tif.bitsPerPixel = 1;
        return converted && ConvertDIBtoTIFEx(path.c_str(), converted.get(), &tif) != 0;
    case 3: small.reset(SmallSizeDIB(dib)); return small && ConvertDIBtoTIFEx(path.c_str(), small.get(), &tif) != 0;
    default: return ConvertDIBtoTIFEx(path.c_str(), dib, &tif) != 0;
    }
}

// Closes the progress window on whichever path the export leaves.
struct ProgressScope {
    explicit ProgressScope(fw::ProgressHandle h) : handle(h) {}
    ~ProgressScope() { fw::Progress().Destroy(handle); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    fw::ProgressHandle handle;
};

} // namespace

int ConvertDIBtoEPSEx(const wchar_t* path, HDIB dib, const EpsOptions* options)
{
    if (!dib) {
        Warn(L"Keine DIB vorhanden!");
        return 0;
    }
    BITMAPINFOHEADER h;
    if (!rastex::ReadHeader(dib, h) || h.biSize != 40) {
        Warn(L"Keine Unterst\u00fctzung f\u00fcr OS/2-Bitmap!");
        return 0;
    }
    if (!options || !path) {
        Warn(L"Fehler beim Schreiben der EPS-Datei!");
        return 0;
    }
    // source points either to the caller's bitmap or to the one held by expanded, so expanded has
    // to live until the preview is done.
    rastex::OwnedDib expanded;
    HDIB source = rastex::ExpandRunLengths(dib, h, expanded, L"Fehler in RLE-Bitmap!");
    if (!source) return 0;
    // A negative height means rows stored from the top down, while the image section paints the
    // first row at the bottom.
    if (h.biHeight < 0) {
        Warn(L"Keine Unterst\u00fctzung f\u00fcr OS/2-Bitmap!");
        return 0;
    }
    // Window captures come as 16 or 32 bits: they are written as 24-bit pictures.
    if (h.biBitCount == 16 || h.biBitCount == 32) {
        // The new bitmap is made before reset frees the old one, which source may still point to.
        // The header is then read again because depth and row size have changed.
        expanded.reset(h.biBitCount == 16 ? DIB16To24(source, 0) : DIB32To24(source, 0));
        if (!expanded) {
            Warn(L"Fehler beim Schreiben der EPS-Datei!");
            return 0;
        }
        source = expanded.get();
        rastex::ReadHeader(source, h);
    }
    const unsigned bits = h.biBitCount;
    const rastex::Layout layout = rastex::LayoutOf(h);
    // Runs before the lock, because the image writers index rows and table without any checks of
    // their own.
    if (h.biWidth <= 0 || h.biHeight <= 0 || !(bits == 1 || bits == 4 || bits == 8 || bits == 24) ||
        !rastex::BlockHolds(source, layout)) {
        Warn(L"Fehler beim Schreiben der EPS-Datei!");
        return 0;
    }
    const ProgressScope progress(OpenConversionDialog(kDlgEpsConversion));
    rastex::StagedPath staged(path);
    rastex::OutputFile file;
    if (!file.Create(staged.c_str())) {
        Warn(L"EPS-Datei konnte nicht erzeugt werden!");
        return 0;
    }
    const EpsOptions& o = *options;
    // Reserves the 32 bytes; the real values are written over them once the lengths are known.
    if (o.printable) file.Write(BinaryHeader(0, 0, 0));
    const uint64_t w = uint64_t(h.biWidth), ht = uint64_t(h.biHeight);
    std::string text = "%!PS-Adobe-3.0 EPSF-3.0\r\n";
    text += "%%Title: " + fw::EncodeCodePage(path, fw::kCodePage1252, '?') + "\r\n";
    text += "%%Creator: ZIVIRU_DOD.DLL V1.0 (rastex)\r\n";
    text += "%%CreationDate: " + CreationDate() + "\r\n";
    text += "%%Pages: 1\r\n";
    // A pixel takes half a point and the margin is 36 points, so a picture 640 wide ends at 640 /
    // 2 + 36 = 356.
    text += "%%BoundingBox: 36 36 " + Number(w / 2 + 36) + " " + Number(ht / 2 + 36) + "\r\n";
    // EpsReader tells the pixel format from these two comments; a Level 1 grey file has neither.
    if (o.level == 2)
        text += "%%LanguageLevel: 2\r\n";
    else if (o.gray == 0)
        text += "%%Extensions: CMYK\r\n";
    text += "%%EndComments\r\n\r\n%%BeginProlog\r\n%%EndProlog\r\n\r\n%%Page: ? ?\r\n\r\n";
    text += "/RastexEpsX      " + Number(w) + " def\r\n";
    text += "/RastexEpsY      " + Number(ht) + " def\r\n";
    text += "/RastexEpsWidth  " + Number(w / 2) + " def\r\n";
    text += "/RastexEpsHeight " + Number(ht / 2) + " def\r\n\r\n";
    // The save lets the restore after the picture undo the translation and scaling. EpsReader
    // searches for the scale line to find where the data begin.
    text += "/RastexEpsObj save def\r\n36 36 translate\r\nRastexEpsWidth RastexEpsHeight scale\r\n";
    file.Write(text);

    int result;
    {
        fw::GlobalLockScope lock(source);
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(lock.get());
        rastex::EpsTarget target{file, progress.handle};
        const bool gray = o.gray != 0;
        switch (bits) {
        case 1:
            result = gray ? rastex::EpsWriteGray1(target, header, o) : rastex::EpsWriteColor1(target, header, o);
            break;
        case 4:
            result = gray ? rastex::EpsWriteGray4(target, header, o) : rastex::EpsWriteColor4(target, header, o);
            break;
        case 8:
            result = gray ? rastex::EpsWriteGray8(target, header, o) : rastex::EpsWriteColor8(target, header, o);
            break;
        // Only 24 bits can arrive here, as the other depths were refused above.
        default:
            result = gray ? rastex::EpsWriteGray24(target, header, o) : rastex::EpsWriteColor24(target, header, o);
            break;
        }
    }
    // Cancelled: no file, an existing one as it was, and no message.
    if (g_bConversionCancelled) {
        file.Close();
        staged.Discard();
        return 0;
    }
    text.clear();
    // The ">" ends the data for the hexadecimal filter. Level 1 reads a counted number of bytes,
    // and an LZW stream ends with its own code.
    if (o.level == 2 && o.compression == 1) text += "> % EOD\r\n";
    text += "RastexEpsObj restore\r\n\r\n";
    // After the restore the units are points again, so the frame starts at 36 36 and uses the
    // width and height directly. Both were defined before the save and so survive the restore.
    if (o.frame)
        text += "% Rahmen\r\n0.5 setlinewidth\r\nnewpath\r\n    36            36    moveto\r\n"
                "RastexEpsWidth       0    rlineto\r\n     0    RastexEpsHeight rlineto\r\n"
                "RastexEpsWidth neg   0    rlineto\r\nclosepath\r\nstroke\r\n\r\n";
    text += "showpage\r\n\r\n";
    file.Write(text);
    if (!file.Write("%%EOF\r\n")) {
        Warn(L"Platte voll!");
        result = 0;
    }
    if (o.printable && !file.Failed()) {
        // The end of the PostScript is also the start of the preview: with p = 10032 the header
        // gets a length of 10000 and a TIFF offset of 10032.
        const uint64_t p = file.Position();
        uint32_t tiffOffset = uint32_t(p), tiffLength = 0;
        // The temporary file must last until its bytes have been read back; it is removed at the
        // end of this block.
        const TemporaryPreview temp;
        const bool known = o.previewKind >= 1 && o.previewKind <= 4;
        if (!known) Warn(L"Unbekanntes Previewbildformat!");
        if (!known || !WritePreview(temp, source, bits, o.previewKind)) {
            Warn(L"Fehler beim Erzeugen des Preview-Bildes!");
            tiffOffset = 0;
            result = 0;
        } else {
            rastex::ReadFailure failure;
            const std::wstring tempPath = temp.Wide();
            const auto preview = rastex::ReadWholeFile(tempPath.c_str(), failure);
            // A preview that cannot be read back leaves tiffLength at 0 but does not change
            // result, unlike one that could not be made.
            if (!preview) {
                if (failure == rastex::ReadFailure::Memory) {
                    Warn(L"Zu wenig Speicher f\u00fcr Preview-Bild vorhanden!");
                    tiffOffset = 0;
                } else {
                    Warn(L"Fehler beim \u00d6ffnen des Preview-Bildes!");
                }
            } else if (file.Write(*preview)) {
                tiffLength = uint32_t(preview->size());
            }
        }
        file.WriteAt(0, BinaryHeader(uint32_t(p - 32), tiffOffset, tiffLength));
    }
    // Closed before the commit, so that the staged file is finished when it takes its final place.
    file.Close();
    if (file.Failed() || !staged.Commit()) result = 0;
    if (result == 0) Warn(L"Fehler beim Schreiben der EPS-Datei!");
    return result;
}
