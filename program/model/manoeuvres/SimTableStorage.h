#pragma once
// The braking and steering time tables of all vehicles in the project file's
// settings chunk 25 (its body; the project file writes the chunk around it).
namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

void WriteSimTables(Zeichna::CBinOutputFile& file);
// 0, changing no table, for a vehicle count above the vehicles in use or
// counts the rest of the file cannot hold.
int ReadSimTables(Zeichna::CBinInputFile& file);
