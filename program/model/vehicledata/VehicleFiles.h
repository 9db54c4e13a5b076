#pragma once
// A single vehicle as a file of its own: the vehicle XML file, written and
// read, and the text report, written only.
#include <string>

// By the extension: ".XML" (any case) the XML file, anything else the
// report. 1 when written, 2 when the file could not be made.
int ExportVehicleDataFile(const std::wstring& path, int vehicle);
// Non-zero when the XML file was written.
int WriteVehicleXml(const std::wstring& path, int vehicle);
// 1 when read; 0, the vehicle untouched, for a file that cannot be read, has
// no "Vehicle" root or holds a value that is not a number of its kind (an
// axle count outside 1 to 20 among them).
int ImportVehicleXml(const std::wstring& path, int vehicle);
// The report lines to an open file descriptor; write errors are ignored.
void WriteVehicleReport(int fd, int vehicle);
