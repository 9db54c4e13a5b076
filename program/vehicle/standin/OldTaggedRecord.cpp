/*
 * Passes a record to the installed decoder and returns its result, or 2 without one.
 */
#include "program/vehicle/standin/OldTaggedRecord.h"

std::function<int(fw::CFile*, int32_t, CDataSet&)> g_OldTaggedRecordDecoder;

int ReadOldCarTaggedRecord(fw::CFile* file, int32_t position, CDataSet& image)
{
    if (!g_OldTaggedRecordDecoder) return 2;
    return g_OldTaggedRecordDecoder(file, position, image);
}
