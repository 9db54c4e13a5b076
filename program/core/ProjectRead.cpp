/*
 * Stops the open of a cut-short project, either before a read or after short ones, by showing the
 * message first and then throwing.
 */
#include "program/core/ProjectRead.h"

#include "program/core/MessageBoxes.h"
#include "zeichna/document/BinInputFile.h"

void FailProjectOpen(uint32_t message)
{
    ErrorBox(message);
    throw ProjectOpenFailed{};
}

void RequireProjectBytes(const Zeichna::CBinInputFile& file, uint64_t bytes)
{
    if (file.GetRemaining() < bytes) FailProjectOpen(kStrProReadFailed);
}

void CheckProjectNotShort(const Zeichna::CBinInputFile& file)
{
    if (file.GetShortReads() != 0) FailProjectOpen(kStrProReadFailed);
}
