/*
 * Stores the entity in three forms and reads it back: a plain object with the path alone, a chunk
 * with path and placement, and a tagged archive that also carries the part colours. Each reader
 * hands the path to Initialize, which leaves a mesh or a kept record, and the chunk and archive
 * readers then lay the stored placement over it. Savers fetch the placement through GetTransform,
 * so a kept record goes out like a loaded model.
 */
#include "zeichna/entities/DXMeshObject.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

#include <optional>
#include <utility>

namespace Zeichna {

namespace {

// These values stand in stored archives, so an existing one must not be renumbered.
enum : uint8_t { TagEnd = 0, TagPath = 1, TagRotation = 2, TagTranslation = 3, TagScale = 4, TagColors = 5 };

// Rotation x, y, z, w, translation and scale: ten floats.
constexpr uint64_t kPlacementBytes = 40;

} // namespace

int CDXMeshObject::SaveObject(CBinOutputFile& file, const CDxfDraw*, uint32_t, int) const
{
    // ReadObject begins at the path, so this type word must have been consumed before it is
    // called.
    file.usWrite(TypeDXMesh);
    file.WriteString(m_strPath);
    return 1;
}

int CDXMeshObject::ReadObject(CBinInputFile& file, uint32_t)
{
    std::wstring path;
    file.ReadString(path);
    // Initialize has to run first, since it is what sets m_pKept. A kept record counts as success,
    // so the entity stays in the drawing.
    return Initialize(path) || m_pKept ? 1 : 0;
}

int CDXMeshObject::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    Tensa::Vector3f scale;
    Tensa::Quat4f rotation;
    Tensa::Vector3f translation;
    GetTransform(scale, rotation, translation);
    CKZVChunk chunk;
    // Version 1 tells ReadChunk that a placement follows the path. The order written below,
    // rotation, translation, scale, is the order it reads.
    chunk.InitChunk(kChunkId, 1, &file);
    CDxfObject::SaveChunk(file, draw);
    file.WriteString(m_strPath);
    for (float v : {rotation.x, rotation.y, rotation.z, rotation.w}) file.fWrite(v);
    for (float v : {translation.x, translation.y, translation.z}) file.fWrite(v);
    for (float v : {scale.x, scale.y, scale.z}) file.fWrite(v);
    chunk.CloseChunk(&file);
    return 1;
}

int CDXMeshObject::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    std::wstring path;
    file.ReadString(path);
    if (!Initialize(path) && !m_pKept) return 0;
    // A version 0 chunk ends with the path, and the placement made by Initialize stands.
    if (chunk.GetVersion() > 0) {
        // A section too short for the placement is damaged: the model goes.
        const uint64_t end = chunk.GetStart() + static_cast<uint64_t>(chunk.GetSize());
        // The position is compared first because the unsigned difference would wrap round past the
        // end. With the end at 200, position 160 leaves exactly 40 bytes and passes; 170 leaves 30
        // and fails.
        if (file.GetPosition() > end || end - file.GetPosition() < kPlacementBytes) {
            FreeAll();
            return 0;
        }
        Tensa::Quat4f rotation;
        rotation.x = file.fRead();
        rotation.y = file.fRead();
        rotation.z = file.fRead();
        rotation.w = file.fRead();
        Tensa::Vector3f translation;
        translation.x = file.fRead();
        translation.y = file.fRead();
        translation.z = file.fRead();
        Tensa::Vector3f scale;
        scale.x = file.fRead();
        scale.y = file.fRead();
        scale.z = file.fRead();
        if (m_pMesh) {
            // Replaces the true-length scale and ground shift of Initialize; the saved placement
            // was taken after them, so applying both would count them twice.
            m_pMesh->SetTransform(scale, rotation, translation);
        } else {
            // Without a mesh there is a kept record here, as the test after Initialize let nothing
            // else through.
            m_pKept->scale = scale;
            m_pKept->rotation = rotation;
            m_pKept->translation = translation;
        }
    }
    // SetTransform on the mesh goes past PropertyChanged, so the bounds are reported here.
    BoundsChanged();
    return 1;
}

void CDXMeshObject::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        Tensa::Vector3f scale;
        Tensa::Quat4f rotation;
        Tensa::Vector3f translation;
        GetTransform(scale, rotation, translation);
        CDXMesh::ColorItem colors;
        if (m_pKept)
            colors = m_pKept->colors;
        else
            GetMeshColor(colors);
        ar << TagPath << m_strPath;
        ar << TagRotation << rotation.x << rotation.y << rotation.z << rotation.w;
        ar << TagTranslation << translation.x << translation.y << translation.z;
        ar << TagScale << scale.x << scale.y << scale.z;
        ar << TagColors;
        WriteColorItem(ar, colors);
        ar << TagEnd;
        return;
    }
    // Collected until the end tag, so that a part the archive lacks can be told from one it holds.
    std::optional<Tensa::Quat4f> rotation;
    std::optional<Tensa::Vector3f> translation;
    std::optional<Tensa::Vector3f> scale;
    CDXMesh::ColorItem colors;
    for (;;) {
        uint8_t tag = TagEnd;
        ar >> tag;
        switch (tag) {
        case TagEnd: {
            if (m_pKept) {
                // A part without a tag keeps the record's initial value.
                m_pKept->scale = scale.value_or(m_pKept->scale);
                m_pKept->rotation = rotation.value_or(m_pKept->rotation);
                m_pKept->translation = translation.value_or(m_pKept->translation);
                m_pKept->colors = std::move(colors);
                return;
            }
            // The drawing's block leaves out a model that could not be found.
            if (!m_pMesh) throw fw::NotSupportedException();
            Tensa::Vector3f s;
            Tensa::Quat4f r;
            Tensa::Vector3f t;
            // The current placement stands in for missing parts: without a scale tag, the scale
            // found by Initialize stays.
            GetTransform(s, r, t);
            m_pMesh->SetTransform(scale.value_or(s), rotation.value_or(r), translation.value_or(t));
            BoundsChanged();
            return;
        }
        case TagPath: {
            std::wstring path;
            ar >> path;
            // The result is not needed here, as the end tag looks at m_pMesh and m_pKept. Reading
            // on after a failure consumes the whole record, so the archive stands at the next one
            // when the exception is thrown.
            Initialize(path);
            break;
        }
        case TagRotation: {
            Tensa::Quat4f r;
            ar >> r.x >> r.y >> r.z >> r.w;
            rotation = r;
            break;
        }
        case TagTranslation: {
            Tensa::Vector3f t;
            ar >> t.x >> t.y >> t.z;
            translation = t;
            break;
        }
        case TagScale: {
            Tensa::Vector3f s;
            ar >> s.x >> s.y >> s.z;
            scale = s;
            break;
        }
        case TagColors: {
            ReadColorItem(ar, colors);
            // Reaches the mesh only if the path tag came earlier, which is the order written
            // above. For a kept record the colours wait for the end tag.
            if (m_pMesh) m_pMesh->SetColorItems(colors);
            break;
        }
        // Tags carry no length, so the data of an unknown one cannot be skipped.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
