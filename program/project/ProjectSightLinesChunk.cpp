#include "program/project/ProjectChunks.h"
#include "program/model/vehicledata/SightLines.h"

#include <vector>

namespace {
constexpr uint64_t kLineSize = 56;
}

int WriteSightLinesChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkSightLines, 1);
    file->lWrite(static_cast<int32_t>(g_SightLines.size()));
    for (const CSightLine& line : g_SightLines) {
        file->lWrite(line.car1);
        file->lWrite(line.car2);
        for (const Tensa::Vector3d* p : {&line.point1, &line.point2}) {
            file->dWrite(p->x);
            file->dWrite(p->y);
            file->dWrite(p->z);
        }
    }
    return 1;
}

int ReadSightLinesChunk(ChunkBody& body)
{
    const int32_t count = body.I32();
    if (count < 0) throw ChunkBodyShort{};
    body.Require(static_cast<uint64_t>(count), kLineSize);
    // Lines on vehicles the table lacks are kept as they are: the plan view
    // passes over them, and the file keeps what the engineer laid.
    std::vector<CSightLine> lines(static_cast<size_t>(count));
    for (CSightLine& line : lines) {
        line.car1 = body.I32();
        line.car2 = body.I32();
        for (Tensa::Vector3d* p : {&line.point1, &line.point2}) {
            p->x = body.FiniteF64();
            p->y = body.FiniteF64();
            p->z = body.FiniteF64();
        }
    }
    for (const CSightLine& line : lines) g_SightLines.Insert(line);
    return 1;
}
