#pragma once
// Stand-in for the decoder of one record of the oldest project layout until
// the project file exists: it decodes through a function a test installs and
// otherwise reports that nothing could be read.
#include "program/vehicle/DataSet.h"

#include <cstdint>
#include <functional>

namespace fw {
class CFile;
}

// 0 when the record at the position was decoded into the image, else 2.
int ReadOldCarTaggedRecord(fw::CFile* file, int32_t position, CDataSet& image);

extern std::function<int(fw::CFile*, int32_t, CDataSet&)> g_OldTaggedRecordDecoder;
