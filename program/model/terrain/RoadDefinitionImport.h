#pragma once
// Importing a road definition file into a road that is being edited: the
// file is read into a copy, and the road takes it only when the file is whole.
#include <cstdint>
#include <cstdio>
#include <string>

class CRoadParams;

// Reads the open text file into a copy of the road. The road takes the
// copy's definition (settings and curves) only when the file was read to its
// end, holds no binary bytes and gives finite values in the ranges the road
// pages allow; otherwise false and the road is as it was.
bool ImportDefinitionFile(CRoadParams& road, FILE* file);

// The same with a file by name: a file that cannot be opened is passed over
// in silence, a damaged one is reported with a message naming it. True when
// the road took the file.
bool ImportDefinitionPath(CRoadParams& road, const std::wstring& path);

// Whether the road's settings lie in the ranges of the road pages.
bool DefinitionInRange(const CRoadParams& road);
