/*
 * Stores the 3D view's settings as one versioned chunk and reads them back. The writer copies the
 * current values through View3DProject() and writes them in a fixed order. The reader takes them
 * in that same order and hands them over with a single Set.
 */
#include "program/project/ProjectChunkBody.h"
#include "program/project/ProjectChunks.h"
#include "program/project/View3DProjectLink.h"
#include "zeichna/document/BinOutputFile.h"

int Write3DViewChunk(Zeichna::CBinOutputFile* file)
{
    const View3DProjectValues v = View3DProject().Get();
    ChunkScope chunk(file, kChunk3DView, 5);
    file->fWrite(v.phiX);
    file->WriteColor(v.groundColor);
    file->WriteColor(v.fogColor);
    file->WriteColor(v.backgroundColor);
    file->dWrite(v.animTMin);
    file->dWrite(v.animTMax);
    file->dWrite(v.scale);
    file->fWrite(v.textureAngle);
    file->BWrite(v.photoShown);
    file->BWrite(v.photoInFront);
    file->lWrite(v.textureTransparency);
    return 1;
}

int Read3DViewChunk(ChunkBody& body)
{
    // Read whole before anything is taken: a chunk cut short changes nothing.
    View3DProjectValues v = View3DProject().Get();
    const int32_t version = body.Version();
    v.phiX = body.F32();
    v.groundColor = body.Color();
    // Each version only adds fields at the end. A version 2 chunk stops after animTMax, so scale,
    // textureAngle and the photo values stay as Get() returned them.
    if (version >= 1) {
        v.fogColor = body.Color();
        v.backgroundColor = body.Color();
    }
    if (version >= 2) {
        v.animTMin = body.F64();
        v.animTMax = body.F64();
    }
    if (version >= 3) v.scale = body.F64();
    if (version >= 4) v.textureAngle = body.F32();
    if (version >= 5) {
        v.photoShown = body.Byte() != 0;
        v.photoInFront = body.Byte() != 0;
        v.textureTransparency = body.I32();
    }
    View3DProject().Set(v);
    return 1;
}
