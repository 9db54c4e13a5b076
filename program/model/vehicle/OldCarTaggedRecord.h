#pragma once
// One stored time step of the oldest project layout: a 12-byte head holding
// the record's length, then optional tagged items in a fixed order.
#include "program/model/vehicle/DataSet.h"

#include <cstdint>

namespace fw {
class CFile;
}

// Reads the record at the file position into the zeroed data set. 0, or 2
// when the position cannot be reached (message 1127) or the record is cut
// short or damaged (message 1117).
int ReadOldCarTaggedRecord(fw::CFile* file, int32_t position, CDataSet& image);
