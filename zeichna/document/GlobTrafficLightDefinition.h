#pragma once
// The section (id 44, version 0) that stores the process-wide table of
// traffic-light phase plans: the plan count, then per plan its name, its
// phase count and the phases (start, end, state).
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

// Writes the section for the current table; 0 without a file.
int WriteGlobTrafficLightDefinition(Zeichna::CBinOutputFile* file);

// Reads the body of a section whose header the caller has read; the caller
// moves behind it with GotoNextChunk. Without append the table is replaced,
// with append the plans read are added behind. A body whose counts run past
// the section's end, or with a phase time that is no number, leaves the
// table unchanged and gives 0.
int ReadGlobTrafficLightDefinition(Zeichna::CBinInputFile* file, const Zeichna::CKZVChunk& header, bool append);
