/*
 * Stores and loads a solid in three forms: a versioned chunk, a tagged archive record and a record
 * made of floats only. The chunk and the float record rely on field order, the archive record on
 * its tags. Loading sets just the texture number and leaves the entry to FixTextureEntry. Corners
 * are assigned directly, not through SetPoint, so a successful load ends with BoundsChanged.
 */
#include "zeichna/entities/DxfSolid.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/document/Layer.h"
#include "zeichna/entities/DxfOutFaceObjects.h"
#include "zeichna/entities/StorageHelpers.h"

#include <algorithm>
#include <new>

namespace Zeichna {

namespace {

using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

// ReadChunk still takes older chunks: version 1 has four extra colour words before the corners,
// and up to version 2 one particular colour marks a transparent solid.
constexpr int32_t kChunkVersion = 3;
// Corners, normals, texture number, texture coordinates, tiles and flags.
constexpr uint64_t kChunkBody = 48 + 48 + 2 + 32 + 8 + 2;
constexpr uint32_t kYellowTransparent = 0xFFFF00u;

// The tests are strictly greater. Versions 0x13131315 and 0x13131316 thus have z values but still
// a single head number instead of three.
constexpr uint32_t kProWithWords = 0x13131316u;   // above it
constexpr uint32_t kProWithZ = 0x13131314u;       // above it
constexpr uint32_t kProWithNormals = 0x13131325u; // above it
constexpr uint32_t kProWithLayer = 0x131313A5u;   // above it
constexpr uint32_t kProWithTexture = 0x131313B1u; // above it
constexpr uint32_t kProWithTiles = 0x131313B5u;   // above it

const V2f kDefaultTexCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

} // namespace

// Numbers start at 1 because 0 stands for no texture; FixTextureEntry takes the 1 off again.
uint16_t CDxfSolid::TextureNumberToStore() const
{
    return m_texture ? static_cast<uint16_t>(1 + CTextureEntry::GetSafeIndex(m_texture.get())) : 0;
}

int CDxfSolid::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, kChunkVersion, &file);
    CDxfObject::SaveChunk(file, draw);
    for (const V3f* list : {m_points, m_normals})
        for (int i = 0; i < 4; ++i) {
            file.fWrite(list[i].x);
            file.fWrite(list[i].y);
            file.fWrite(list[i].z);
        }
    file.usWrite(TextureNumberToStore());
    for (const V2f& uv : m_texCoords) {
        file.fWrite(uv.x);
        file.fWrite(uv.y);
    }
    file.fWrite(m_fTileX);
    file.fWrite(m_fTileY);
    // Only the texture flags go into the chunk. The high byte reads back as 0, so all edges are
    // visible after loading.
    file.usWrite(static_cast<uint16_t>(m_nFlags16 & 0xFF));
    chunk.CloseChunk(&file);
    return 1;
}

int CDxfSolid::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    m_nStyle = StyleFilled;
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    const int32_t version = chunk.GetVersion();
    // The fixed body takes 140 bytes, and 156 in version 1 with its four words of 4 bytes. A short
    // chunk is refused before the corners change, but the style and the base part have been set by
    // then.
    if (BytesLeft(file, chunk) < kChunkBody + (version == 1 ? 16 : 0)) return 0;
    if (version == 1) {
        const uint16_t c1 = static_cast<uint16_t>(file.lRead());
        const uint16_t c2 = static_cast<uint16_t>(file.lRead());
        const uint16_t f1 = static_cast<uint16_t>(file.lRead());
        const uint16_t f2 = static_cast<uint16_t>(file.lRead());
        SetColormod(c1, c2);
        SetCmFill(f1, f2);
    }
    if (version <= 2 && m_crColor == kYellowTransparent) m_nStyle |= StyleTransparent;
    for (V3f* list : {m_points, m_normals})
        for (int i = 0; i < 4; ++i) {
            list[i].x = file.fRead();
            list[i].y = file.fRead();
            list[i].z = file.fRead();
        }
    m_nTextureNr = file.usRead();
    for (V2f& uv : m_texCoords) {
        uv.x = file.fRead();
        uv.y = file.fRead();
    }
    m_fTileX = file.fRead();
    m_fTileY = file.fRead();
    m_nFlags16 = file.usRead();
    BoundsChanged();
    return 1;
}

void CDxfSolid::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    // Values equal to the constructor's defaults are left out, and reading keeps what the solid
    // holds for a missing tag, so it expects a newly built solid. If only normal 2 differs, the
    // tags are 10 to 13, 22 and 0.
    if (ar.IsStoring()) {
        for (int i = 0; i < 4; ++i) {
            ar << static_cast<uint8_t>(10 + i);
            fw::operator<<(ar, m_points[i]);
        }
        for (int i = 0; i < 4; ++i) {
            if (m_normals[i] == V3f(0.0f, 0.0f, 1.0f)) continue;
            ar << static_cast<uint8_t>(20 + i);
            fw::operator<<(ar, m_normals[i]);
        }
        for (int i = 0; i < 4; ++i) {
            if (m_texCoords[i] == kDefaultTexCoords[i]) continue;
            ar << static_cast<uint8_t>(30 + i);
            fw::operator<<(ar, m_texCoords[i]);
        }
        if (m_texture) ar << static_cast<uint8_t>(40) << TextureNumberToStore();
        // The whole word is stored, hidden edges included, unlike in the chunk.
        if (m_nFlags16 != 0) ar << static_cast<uint8_t>(41) << m_nFlags16;
        if (m_fTileX != 1.0f) ar << static_cast<uint8_t>(42) << m_fTileX;
        if (m_fTileY != 1.0f) ar << static_cast<uint8_t>(43) << m_fTileY;
        ar << static_cast<uint8_t>(0);
        return;
    }

    // Read into a copy so that a bad record leaves the solid as it was.
    V3f points[4], normals[4];
    V2f uv[4];
    for (int i = 0; i < 4; ++i) {
        points[i] = m_points[i];
        normals[i] = m_normals[i];
        uv[i] = m_texCoords[i];
    }
    uint16_t textureNr = m_nTextureNr, flags = m_nFlags16;
    float tileX = m_fTileX, tileY = m_fTileY;
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == 0) break;
        // The tag carries the corner number: 22 is the normal of corner 2. Tags come without a
        // length, so an unknown one cannot be skipped and the record fails.
        if (tag >= 10 && tag <= 13)
            fw::operator>>(ar, points[tag - 10]);
        else if (tag >= 20 && tag <= 23)
            fw::operator>>(ar, normals[tag - 20]);
        else if (tag >= 30 && tag <= 33)
            fw::operator>>(ar, uv[tag - 30]);
        else if (tag == 40)
            ar >> textureNr;
        else if (tag == 41)
            ar >> flags;
        else if (tag == 42)
            ar >> tileX;
        else if (tag == 43)
            ar >> tileY;
        else
            ar.Fail(fw::ArchiveException::genericException);
    }
    for (int i = 0; i < 4; ++i) {
        m_points[i] = points[i];
        m_normals[i] = normals[i];
        m_texCoords[i] = uv[i];
    }
    m_nTextureNr = textureNr;
    m_nFlags16 = flags;
    m_fTileX = tileX;
    m_fTileY = tileY;
    BoundsChanged();
}

// Whole numbers are written as floats too, which hold them exactly up to 2^24. Corners are stored
// times 100, and ReadFromProFile multiplies them by 0.01.
int CDxfSolid::WriteToProFile(CBinOutputFile& file, uint32_t version, const CDxfDraw* draw) const
{
    file.fWrite(static_cast<float>(GetColormod1() & 0xFFFF));
    file.fWrite(static_cast<float>(GetColormod2()));
    file.fWrite(static_cast<float>(m_nGroupNr));
    for (const V3f& p : m_points) {
        file.fWrite(p.x * 100.0f);
        file.fWrite(p.y * 100.0f);
        if (version > kProWithZ) file.fWrite(p.z * 100.0f);
    }
    if (version > kProWithNormals)
        for (const V3f& n : m_normals) {
            file.fWrite(n.x);
            file.fWrite(n.y);
            file.fWrite(n.z);
        }
    if (version > kProWithLayer) file.fWrite(static_cast<float>(draw ? draw->GetLayers()->GetItemIndex(m_pLayer) : -1));
    if (version > kProWithTexture) {
        file.fWrite(static_cast<float>(TextureNumberToStore()));
        for (const V2f& uv : m_texCoords) {
            file.fWrite(uv.x);
            file.fWrite(uv.y);
        }
    }
    if (version > kProWithTiles) {
        file.fWrite(m_fTileX);
        file.fWrite(m_fTileY);
        file.fWrite(static_cast<float>(m_nFlags16 & 0xFF));
    }
    return 1;
}

// Reads all floats into an array, checks them and only then assigns. Fields the version lacks keep
// their values, except that z becomes 0 and normals are computed.
int CDxfSolid::ReadFromProFile(CBinInputFile& file, uint32_t version)
{
    const bool words = version > kProWithWords;
    const bool withZ = version > kProWithZ;
    // The newest record has 3 + 12 + 12 + 1 + 9 + 3 = 40 floats, the oldest 1 + 8 = 9. The sum
    // must stay within the 48 of v when a field is added.
    size_t count = (words ? 3 : 1) + (withZ ? 12 : 8);
    if (version > kProWithNormals) count += 12;
    if (version > kProWithLayer) count += 1;
    if (version > kProWithTexture) count += 9;
    if (version > kProWithTiles) count += 3;
    if (file.GetRemaining() < count * 4) return 0;
    float v[48];
    for (size_t k = 0; k < count; ++k) v[k] = file.fRead();

    // Every whole number is checked before anything changes.
    size_t at = 0;
    ProRecordHead head;
    if (!head.Parse(v, at, words)) return 0;
    // Positions are noted for the assignments after the last check. In the newest record the
    // corners start at 3, the normals at 15, the layer is at 27, the texture at 28 and the tiles
    // at 37.
    const size_t cornersAt = at;
    at += withZ ? 12 : 8;
    const size_t normalsAt = at;
    if (version > kProWithNormals) at += 12;
    int32_t layer = 0, textureNr = 0, flags = 0;
    // -1 stands for a solid without layer.
    if (version > kProWithLayer && !FloatToInt(v[at++], -1, 0xFFFF, layer)) return 0;
    const size_t textureAt = at;
    if (version > kProWithTexture) {
        if (!FloatToInt(v[at], 0, 0xFFFF, textureNr)) return 0;
        at += 9;
    }
    // From here on at stays on the first tile value, so the tiles are read below from at and at +
    // 1.
    if (version > kProWithTiles && !FloatToInt(v[at + 2], 0, 0xFF, flags)) return 0;

    m_nStyle = StyleFilled;
    if (words) {
        SetColormod(static_cast<uint16_t>(head.word1), static_cast<uint16_t>(head.word2));
        SetCmFill(static_cast<uint16_t>(head.word1 & 0xFF), static_cast<uint16_t>(head.word2));
        m_nGroupNr = static_cast<uint16_t>(head.group);
    } else {
        // Old colour numbers start at 1, and those above 256 count as 256, which gives index 255.
        SetColor(GetColormod(std::min(head.colorIndex, 256) - 1));
    }
    if (m_crColor == kYellowTransparent) m_nStyle |= StyleTransparent;
    for (int i = 0, k = static_cast<int>(cornersAt); i < 4; ++i) {
        m_points[i].x = v[k++] * 0.01f;
        m_points[i].y = v[k++] * 0.01f;
        m_points[i].z = withZ ? v[k++] * 0.01f : 0.0f;
    }
    if (version > kProWithNormals) {
        for (int i = 0, k = static_cast<int>(normalsAt); i < 4; ++i, k += 3)
            m_normals[i] = V3f(v[k], v[k + 1], v[k + 2]);
    } else {
        // Has to follow the corner loop, since the normal is taken from the corners just read.
        CalcNormals(0);
    }
    // A layer of -1 becomes 0xFFFF in the 16-bit field.
    if (version > kProWithLayer) m_nLayerNr = static_cast<uint16_t>(layer);
    if (version > kProWithTexture) {
        m_nTextureNr = static_cast<uint16_t>(textureNr);
        // The number sits at textureAt and the coordinates follow: with textureAt 28, corner 3
        // reads 35 and 36.
        for (int i = 0; i < 4; ++i) m_texCoords[i] = V2f(v[textureAt + 1 + 2 * i], v[textureAt + 2 + 2 * i]);
    }
    if (version > kProWithTiles) {
        m_fTileX = v[at];
        m_fTileY = v[at + 1];
        m_nFlags16 = static_cast<uint16_t>(flags);
    }
    BoundsChanged();
    return 1;
}

dxfout::EntityObject* CDxfSolid::DxfOut() const
{
    // A failed allocation gives a null pointer instead of an exception, so callers have to test
    // the result.
    return new (std::nothrow) dxfout::Face3DObject(*this);
}

} // namespace Zeichna
