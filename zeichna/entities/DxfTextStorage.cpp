/*
 * Stores and loads a text in three forms: a versioned chunk, the fixed-length record of the older
 * project file, and a tagged archive. Each loader gathers the text's own values in locals and sets
 * the members only after its last check, then clears the width, forgets the drawn memo and reports
 * changed bounds. Chunk and archive share the 92-byte wide font of WriteLogFontW and ReadLogFontW.
 * The project record holds a 60-byte narrow font, 8-bit text, lengths times 100 and the angle in
 * degrees.
 */
#include "zeichna/entities/DxfText.h"

#include "platform/fw/Archive.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/ArchiveTensa.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/StorageHelpers.h"

#include <algorithm>
#include <cstring>

namespace Zeichna {

namespace {

using V3f = Tensa::Vector3f;

// SaveChunk writes this version. ReadChunk expects two extra colour words in version 1 only, and
// the alignment from version 3 on.
constexpr int32_t kChunkVersion = 3;
constexpr size_t kLogFontWSize = 92;
constexpr size_t kLogFontASize = 60;
constexpr size_t kZeroBlock = 180;
constexpr size_t kOldTextField = 40;
constexpr size_t kTextField = 200;
constexpr uint8_t kEastEuropeCharset = 238;

constexpr uint32_t kProWithWords = 0x13131316u; // above it, also z
constexpr uint32_t kProWithFont = 0x1313135Cu;  // from it on
constexpr uint32_t kProWithLayer = 0x131313A6u; // from it on
// 72 bytes are eight floats, 32 bytes, and the 40-byte text field. The layout without z uses only
// 60 of them: five floats and the text.
constexpr size_t kOldRecordSize = 72;
constexpr size_t kFontRecordSize = 512;

void PutLE32(std::string& out, uint32_t v)
{
    // Shifting puts the low byte first whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetLE32(const unsigned char* p)
{
    // The casts come before the shifts: an unsigned char would be promoted to int, and a top byte
    // of 0x80 or more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The code page of the 8-bit text of the older records.
unsigned TextCodePage(const gdi::LOGFONTW& font)
{
    return font.lfCharSet == kEastEuropeCharset ? fw::kCodePage1250 : fw::GetAnsiCodePage();
}

// Up to the first NUL of a fixed text field.
std::string FieldText(const unsigned char* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n]) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

} // namespace

// Appends to out without clearing it: five 4-byte numbers, eight single bytes and 32 two-byte
// characters, 20 + 8 + 64 = 92 bytes. ReadLogFontW depends on this order.
void WriteLogFontW(std::string& out, const gdi::LOGFONTW& f)
{
    for (int32_t v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
        PutLE32(out, static_cast<uint32_t>(v));
    for (uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                      f.lfQuality, f.lfPitchAndFamily})
        out.push_back(static_cast<char>(b));
    for (wchar_t c : f.lfFaceName) {
        // A character has to fit two bytes. Where wchar_t is 32 bits wide, one above 0xFFFF
        // becomes a question mark: U+1F600 is written as 3F 00.
        const uint32_t u = static_cast<uint32_t>(c) > 0xFFFF ? '?' : static_cast<uint32_t>(c);
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
}

// The caller must supply at least 92 bytes: the face name starts at offset 28, and its last
// character takes bytes 90 and 91.
gdi::LOGFONTW ReadLogFontW(const unsigned char* p)
{
    gdi::LOGFONTW f;
    f.lfHeight = static_cast<int32_t>(GetLE32(p));
    f.lfWidth = static_cast<int32_t>(GetLE32(p + 4));
    f.lfEscapement = static_cast<int32_t>(GetLE32(p + 8));
    f.lfOrientation = static_cast<int32_t>(GetLE32(p + 12));
    f.lfWeight = static_cast<int32_t>(GetLE32(p + 16));
    uint8_t* bytes[8] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                         &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i) *bytes[i] = p[20 + i];
    for (int i = 0; i < 32; ++i) f.lfFaceName[i] = static_cast<wchar_t>(p[28 + 2 * i] | (p[29 + 2 * i] << 8));
    // The name always ends inside the record.
    f.lfFaceName[31] = L'\0';
    return f;
}

int CDxfText::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    // The chunk is opened before the base class writes and closed after the alignment, so it
    // encloses both parts. The order of the fields between must stay that of ReadChunk.
    chunk.InitChunk(kChunkId, kChunkVersion, &file);
    CDxfObject::SaveChunk(file, draw);
    for (float f : {m_position.x, m_position.y, m_position.z, m_fHeight, m_fAngle}) file.fWrite(f);
    file.WriteString(m_strContents);
    std::string font;
    WriteLogFontW(font, m_font);
    file.Write(font.data(), static_cast<uint32_t>(font.size()));
    file.lWrite(m_nAlignment);
    chunk.CloseChunk(&file);
    return 1;
}

int CDxfText::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    const int32_t version = chunk.GetVersion();
    // Checks the part of known size: five floats, 20 bytes, and at least 4 for the string. Version
    // 1 has two 4-byte words ahead of them, so it needs 32.
    if (BytesLeft(file, chunk) < (version == 1 ? 8u : 0u) + 20u + 4u) return 0;
    uint16_t c1 = 0, c2 = 0;
    if (version == 1) {
        c1 = static_cast<uint16_t>(file.lRead());
        c2 = static_cast<uint16_t>(file.lRead());
    }
    float v[5];
    for (float& f : v) f = file.fRead();
    // The string's length is not known beforehand, so running out of data inside it is noticed by
    // a change in the count of short reads.
    const uint64_t shortBefore = file.GetShortReads();
    std::wstring contents;
    file.ReadString(contents);
    if (file.GetShortReads() != shortBefore) return 0;
    if (BytesLeft(file, chunk) < kLogFontWSize + (version >= 3 ? 4u : 0u)) return 0;
    unsigned char font[kLogFontWSize];
    file.Read(font, sizeof font);
    // Before version 3 no alignment was stored, and the text keeps the one it has.
    const int32_t alignment = version >= 3 ? file.lRead() : m_nAlignment;

    if (version == 1) SetColormod(c1, c2);
    m_position = V3f(v[0], v[1], v[2]);
    m_fHeight = v[3];
    m_fAngle = v[4];
    m_strContents = contents;
    m_font = ReadLogFontW(font);
    m_nAlignment = alignment;
    // UpdateBounds keeps a width that is not 0, so the width of the former contents must not
    // remain.
    m_fWidth = 0.0f;
    m_drawn.Forget();
    BoundsChanged();
    return 1;
}

int CDxfText::WriteToProFile(CBinOutputFile& file, uint32_t, const CDxfDraw* draw) const
{
    file.fWrite(static_cast<float>(GetColormod1()));
    file.fWrite(static_cast<float>(GetColormod2()));
    file.fWrite(static_cast<float>(m_nGroupNr));
    // Lengths are stored times 100: a height of 0.5 is written as 50, and ReadFromProFile divides
    // it back.
    for (float f : {m_position.x, m_position.y, m_position.z, m_fHeight}) file.fWrite(f * 100.0f);
    file.fWrite(m_fAngle * Tensa::kRadToDegF);
    gdi::LOGFONTA narrow;
    CopyLogFontW2A(&m_font, &narrow);
    std::string block;
    for (int32_t v : {narrow.lfHeight, narrow.lfWidth, narrow.lfEscapement, narrow.lfOrientation, narrow.lfWeight})
        PutLE32(block, static_cast<uint32_t>(v));
    for (uint8_t b : {narrow.lfItalic, narrow.lfUnderline, narrow.lfStrikeOut, narrow.lfCharSet, narrow.lfOutPrecision,
                      narrow.lfClipPrecision, narrow.lfQuality, narrow.lfPitchAndFamily})
        block.push_back(static_cast<char>(b));
    block.append(narrow.lfFaceName, sizeof narrow.lfFaceName);
    // The zeros stand between font and text, where the reader skips them. The whole record is
    // eight floats, 60 bytes of font, 180 zeros, 200 of text, the layer float and ten zero floats:
    // 32 + 60 + 180 + 200 + 4 + 40 = 516.
    block.append(kZeroBlock, '\0');
    // At most 199 bytes, so the field always ends in a zero.
    std::string text = fw::EncodeCodePage(m_strContents, TextCodePage(m_font));
    if (text.size() > kTextField - 1) text.resize(kTextField - 1);
    text.resize(kTextField, '\0');
    block += text;
    file.Write(block.data(), static_cast<uint32_t>(block.size()));
    // Without a drawing there is no layer table to look in, and -1 is written, which the reader
    // accepts as no layer.
    file.fWrite(static_cast<float>(draw ? draw->GetLayers()->GetItemIndex(m_pLayer) : -1));
    for (int i = 0; i < 10; ++i) file.fWrite(0.0f);
    return 1;
}

int CDxfText::ReadFromProFile(CBinInputFile& file, uint32_t version)
{
    const bool words = version > kProWithWords;
    const bool withFont = version >= kProWithFont;
    const bool withLayer = version >= kProWithLayer;
    const size_t recordSize = withLayer ? kProRecordSize : withFont ? kFontRecordSize : kOldRecordSize;
    // The whole record must be there before the first read, so a cut one is refused without moving
    // the file position.
    if (file.GetRemaining() < recordSize) return 0;
    const uint64_t start = file.GetPosition();

    float v[16];
    // Head, position, then height and angle: 3 + 3 + 2 = 8 floats in the newer layouts, 1 + 2 + 2
    // = 5 in the oldest. All fit in v.
    const size_t numbers = (words ? 3 : 1) + (words ? 3 : 2) + 2;
    for (size_t k = 0; k < numbers; ++k) v[k] = file.fRead();
    size_t at = 0;
    ProRecordHead head;
    const bool headOk = head.Parse(v, at, words);
    // Starts from the present position, because the oldest layout has no z and leaves it
    // unchanged.
    V3f position = m_position;
    position.x = v[at++] / 100.0f;
    position.y = v[at++] / 100.0f;
    if (words) position.z = v[at++] / 100.0f;
    const float height = v[at++] / 100.0f;
    const float angle = v[at++] * Tensa::kDegToRadF;

    gdi::LOGFONTW font = m_font;
    unsigned char field[kTextField];
    size_t fieldSize = kOldTextField;
    if (withFont) {
        unsigned char narrowBytes[kLogFontASize];
        file.Read(narrowBytes, sizeof narrowBytes);
        gdi::LOGFONTA narrow;
        narrow.lfHeight = static_cast<int32_t>(GetLE32(narrowBytes));
        narrow.lfWidth = static_cast<int32_t>(GetLE32(narrowBytes + 4));
        narrow.lfEscapement = static_cast<int32_t>(GetLE32(narrowBytes + 8));
        narrow.lfOrientation = static_cast<int32_t>(GetLE32(narrowBytes + 12));
        narrow.lfWeight = static_cast<int32_t>(GetLE32(narrowBytes + 16));
        uint8_t* bytes[8] = {&narrow.lfItalic,  &narrow.lfUnderline,     &narrow.lfStrikeOut,
                             &narrow.lfCharSet, &narrow.lfOutPrecision,  &narrow.lfClipPrecision,
                             &narrow.lfQuality, &narrow.lfPitchAndFamily};
        for (int i = 0; i < 8; ++i) *bytes[i] = narrowBytes[20 + i];
        std::memcpy(narrow.lfFaceName, narrowBytes + 28, 32);
        // The face name comes from the file and may fill all 32 bytes, so it is ended here before
        // the conversion reads it as a string.
        narrow.lfFaceName[31] = '\0';
        CopyLogFontA2W(&narrow, &font);
        file.Seek(static_cast<int64_t>(kZeroBlock), fw::CFile::current);
        fieldSize = kTextField;
    }
    file.Read(field, static_cast<uint32_t>(fieldSize));
    int32_t layer = 0;
    // -1 stands for a text without layer.
    const bool layerOk = !withLayer || FloatToInt(file.fRead(), -1, 0xFFFF, layer);
    // Goes to the record's end by its size, since the reads stop earlier: at byte 476 of 516 in
    // the newest layout. This comes before the refusal below, so a record with bad numbers is
    // still stepped over and the next one starts in the right place.
    file.Seek(static_cast<int64_t>(start + recordSize), fw::CFile::begin);
    if (!headOk || !layerOk) return 0;

    if (words) {
        SetColormod(static_cast<uint16_t>(head.word1), static_cast<uint16_t>(head.word2));
        m_nGroupNr = static_cast<uint16_t>(head.group);
    } else {
        // The oldest layout has a colour index in place of the colour words. It is capped at 256
        // and lowered by one, so 300 becomes 255.
        SetColor(GetColormod(std::min(head.colorIndex, 256) - 1));
    }
    m_position = position;
    m_fHeight = height;
    m_fAngle = angle;
    m_font = font;
    // m_font must already be the new font, because its character set chooses the code page the
    // text is decoded with.
    m_strContents = fw::DecodeCodePage(FieldText(field, fieldSize), TextCodePage(m_font));
    // -1 becomes 0xFFFF in the 16-bit number.
    if (withLayer) m_nLayerNr = static_cast<uint16_t>(layer);
    m_fWidth = 0.0f;
    m_drawn.Forget();
    BoundsChanged();
    return 1;
}

void CDxfText::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        // Contents and position are written in every case; height, angle and alignment only when
        // they differ from the values a new text starts with. Changing those starting values would
        // change what archives without the tags load as.
        ar << static_cast<uint8_t>(1) << m_strContents;
        ar << static_cast<uint8_t>(2);
        fw::operator<<(ar, m_position);
        if (m_fHeight != 0.5f) ar << static_cast<uint8_t>(3) << m_fHeight;
        if (m_fAngle != 0.0f) ar << static_cast<uint8_t>(4) << m_fAngle;
        if (m_nAlignment != 0) ar << static_cast<uint8_t>(5) << m_nAlignment;
        std::string font;
        WriteLogFontW(font, m_font);
        ar << static_cast<uint8_t>(6);
        // The font goes out without a length, so the reader takes exactly 92 bytes after tag 6.
        ar.Write(font.data(), static_cast<uint32_t>(font.size()));
        ar << static_cast<uint8_t>(0);
        return;
    }
    // The locals start from the present members, so a field whose tag is absent keeps its value.
    std::wstring contents = m_strContents;
    V3f position = m_position;
    float height = m_fHeight, angle = m_fAngle;
    int32_t alignment = m_nAlignment;
    gdi::LOGFONTW font = m_font;
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == 0) break;
        switch (tag) {
        case 1: ar >> contents; break;
        case 2: fw::operator>>(ar, position); break;
        case 3: ar >> height; break;
        case 4: ar >> angle; break;
        case 5: ar >> alignment; break;
        case 6: {
            unsigned char bytes[kLogFontWSize];
            // Read can return fewer bytes than asked for, and the rest of the buffer would then be
            // uninitialised.
            if (ar.Read(bytes, sizeof bytes) != sizeof bytes) ar.Fail(fw::ArchiveException::endOfFile);
            font = ReadLogFontW(bytes);
            break;
        }
        // Nothing tells how long an unknown field is, so reading cannot go on behind it.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    m_strContents = contents;
    m_position = position;
    m_fHeight = height;
    m_fAngle = angle;
    m_nAlignment = alignment;
    m_font = font;
    m_fWidth = 0.0f;
    m_drawn.Forget();
    BoundsChanged();
}

} // namespace Zeichna
