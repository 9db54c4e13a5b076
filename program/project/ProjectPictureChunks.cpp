// The settings chunks of the background pictures: their drawing flags and
// locks, and their pixels stored in the project for when the files are gone.
#include "program/project/ProjectChunks.h"

#include "platform/fw/File.h"
#include "platform/fw/GlobalMemory.h"
#include "program/core/ProgramSettings.h"
#include "program/core/RasterImages.h"
#include "zeichna/document/BinInputFile.h"

// The locks follow as a separate run after all flag pairs: two pictures give the count 2, four
// flag bytes, then two lock bytes. Without a list the count is 0.
int WriteRasterImagesChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkRasterImages, 2);
    const RasterImage* head = g_pRasterImages ? g_pRasterImages->GetHead() : nullptr;
    file->lWrite(g_pRasterImages ? static_cast<int32_t>(g_pRasterImages->GetCount()) : 0);
    for (const RasterImage* p = head; p; p = p->m_pNext) {
        file->BWrite(p->m_bColorProcessing ? 1 : 0);
        file->BWrite(p->m_bWhiteTransparency ? 1 : 0);
    }
    for (const RasterImage* p = head; p; p = p->m_pNext) file->BWrite(p->m_bLocked ? 1 : 0);
    return 1;
}

int ReadRasterImagesChunk(ChunkBody& body)
{
    const int32_t count = body.I32();
    const int32_t version = body.Version();
    // Entries beyond the list are read and dropped; pictures beyond the
    // file's count keep their values.
    for (int32_t k = 0; k < count; ++k) {
        const bool colours = body.Byte() != 0;
        // The version test comes first so that no byte is consumed for version 0. Three pictures
        // take 3 bytes in version 0, 6 in version 1 and 9 with the locks of version 2.
        const bool white = version >= 1 && body.Byte() != 0;
        if (RasterImage* p = g_pRasterImages ? g_pRasterImages->GetAt(k) : nullptr) {
            p->SetColorProcessing(colours);
            if (version >= 1) p->SetWhiteTransparency(white);
        }
    }
    if (version >= 2)
        for (int32_t k = 0; k < count; ++k) {
            // Read before the lookup, so the position advances even when no picture has this
            // index.
            const uint8_t locked = body.Byte();
            if (RasterImage* p = g_pRasterImages ? g_pRasterImages->GetAt(k) : nullptr) p->m_bLocked = locked != 0;
        }
    return 1;
}

int WriteEmbeddedPictureChunk(Zeichna::CBinOutputFile* file, HDIB picture, const std::wstring& path, int32_t skip,
                              int32_t index)
{
    // Returns before the chunk is opened, so a missing picture leaves nothing in the file.
    if (!picture) return 1;
    ChunkScope chunk(file, kChunkEmbeddedPicture, 0);
    file->WriteString(path);
    file->lWrite(skip);
    file->lWrite(index);
    file->WriteDIB(picture);
    return 1;
}

int WriteEmbeddedPictures(Zeichna::CBinOutputFile* file)
{
    if (!g_pRasterImages || !GetProgramSettings()->m_bSaveBmpInPro) return 1;
    int32_t index = 0;
    // The index also counts pictures without a texture, because the reader finds its target by
    // list position: if only the second has one, it is stored with index 1.
    for (const RasterImage* p = g_pRasterImages->GetHead(); p; p = p->m_pNext, ++index)
        if (Zeichna::CTextureEntry* entry = p->GetTexture())
            WriteEmbeddedPictureChunk(file, entry->GetHDib(), p->m_strFileName, 0, index);
    return 1;
}

int ReadEmbeddedPictureChunk(ChunkBody& body)
{
    // Finding such a chunk turns the setting on, so the next save embeds the pictures again.
    GetProgramSettings()->m_bSaveBmpInPro = true;
    // The path is read only to get past it; the target is chosen by index.
    body.String();
    const int32_t skip = body.I32();
    const int32_t index = body.I32();
    fw::CMemFile rest(body.TakeRest());
    // A damaged picture gives none; the picture it was meant for keeps its state.
    HDIB dib = Zeichna::ReadDIB(&rest);
    // The picture list must already be filled here. A skip value other than 0 selects no target.
    RasterImage* target = g_pRasterImages && skip == 0 ? g_pRasterImages->GetAt(index) : nullptr;
    // The bitmap is freed here only when no picture receives it.
    if (target && dib)
        target->SetDib(dib, false);
    else
        fw::GlobalFree(dib);
    return 1;
}
