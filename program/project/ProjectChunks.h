#pragma once
// The writers and readers of the single settings chunks. Each writer opens
// and closes its own chunk on the stream and returns 1; each reader takes the
// chunk's body (with its version) and returns 1, or throws ChunkBodyShort
// when a field runs past the chunk.
#include "program/project/ProjectChunkBody.h"
#include "rastex/Dib.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

#include <exception>
#include <string>

// Opens a chunk on the stream and closes it with its real size at the end of
// the scope (not while an exception leaves it).
class ChunkScope {
public:
    ChunkScope(Zeichna::CBinOutputFile* file, int32_t id, int32_t version) : m_file(file)
    {
        m_chunk.InitChunk(id, version, file);
    }
    ~ChunkScope() noexcept(false)
    {
        if (std::uncaught_exceptions() == m_uncaught) m_chunk.CloseChunk(m_file);
    }
    ChunkScope(const ChunkScope&) = delete;
    ChunkScope& operator=(const ChunkScope&) = delete;

private:
    Zeichna::CBinOutputFile* m_file;
    Zeichna::CKZVChunk m_chunk;
    int m_uncaught = std::uncaught_exceptions();
};

enum SettingsChunkId : int32_t {
    kChunkBitmapLock = 1,
    kChunkPrintText = 2,
    kChunkCurrentCar = 3,
    kChunkRurovList = 4,
    kChunkBuildDate = 18,
    kChunkPreview = 19,
    kChunkCarDisplay = 21,
    kChunkRefresh = 22,
    kChunk3DView = 23,
    kChunkCustomVehPos = 24,
    kChunkSimTables = 25,
    kChunkRasterImages = 27,
    kChunkSightLines = 28,
    kChunkMultibody = 29,
    kChunkLoadSecuring = 30,
    kChunkCarTrack = 31,
    kChunkDiagrams = 32,
    kChunkEmbeddedPicture = 33,
    kChunkFE = 34,
    kChunkTrafficLights = 44,
    kChunkRollover = 46,
    kChunkPathFlags = 47,
    kChunkSlopePolygons = 49,
    kChunkRoads = 50,
};

int WriteBitmapLockChunk(Zeichna::CBinOutputFile* file);
int ReadBitmapLockChunk(ChunkBody& body);
int WritePrintTextChunk(Zeichna::CBinOutputFile* file);
int WriteCustomVehPosChunk(Zeichna::CBinOutputFile* file);
int ReadCustomVehPosChunk(ChunkBody& body);
int WriteLoadSecuringChunk(Zeichna::CBinOutputFile* file);
int ReadLoadSecuringChunk(ChunkBody& body);
int ReadPrintTextChunk(ChunkBody& body);
int WriteCurrentCarChunk(Zeichna::CBinOutputFile* file);
int ReadCurrentCarChunk(ChunkBody& body);
int WriteRurovListChunk(Zeichna::CBinOutputFile* file);
int ReadRurovListChunk(ChunkBody& body);
int WriteBuildDateChunk(Zeichna::CBinOutputFile* file);
int WritePreviewChunk(Zeichna::CBinOutputFile* file);
int WriteCarDisplayChunk(Zeichna::CBinOutputFile* file);
int ReadCarDisplayChunk(ChunkBody& body);
int WriteRefreshChunk(Zeichna::CBinOutputFile* file);
int ReadRefreshChunk(ChunkBody& body);
int Write3DViewChunk(Zeichna::CBinOutputFile* file);
int Read3DViewChunk(ChunkBody& body);
int WriteSimTablesChunk(Zeichna::CBinOutputFile* file);
int ReadSimTablesChunk(ChunkBody& body);
int WriteCarTrackChunk(Zeichna::CBinOutputFile* file);
int ReadCarTrackChunk(ChunkBody& body);
// The multibody flags, the belt-point switch and each joint's type and limits.
int WriteMultibodyChunk(Zeichna::CBinOutputFile* file);
int ReadMultibodyChunk(ChunkBody& body);
int WriteRolloverChunk(Zeichna::CBinOutputFile* file);
int ReadRolloverChunk(ChunkBody& body);
int WritePathFlagsChunk(Zeichna::CBinOutputFile* file);
int ReadPathFlagsChunk(ChunkBody& body);
int WriteRasterImagesChunk(Zeichna::CBinOutputFile* file);
int ReadRasterImagesChunk(ChunkBody& body);
// One chunk for the picture at index; nothing for a null picture.
int WriteEmbeddedPictureChunk(Zeichna::CBinOutputFile* file, HDIB picture, const std::wstring& path, int32_t skip,
                              int32_t index);
// A chunk for every background picture with pixels, when the settings ask for it.
int WriteEmbeddedPictures(Zeichna::CBinOutputFile* file);
int ReadEmbeddedPictureChunk(ChunkBody& body);
int WriteSightLinesChunk(Zeichna::CBinOutputFile* file);
// Appends the chunk's lines to g_SightLines, only when every line was read.
int ReadSightLinesChunk(ChunkBody& body);
int WriteSlopePolygonsChunk(Zeichna::CBinOutputFile* file);
// The entities are inserted only when the whole chunk was read.
int ReadSlopePolygonsChunk(ChunkBody& body);
