#pragma once
// Plain functions the drawing library exports to the main program: its start
// and end, the version, reading a text line, the file import and export entry
// points, rounding and step values, and the normal of a point list.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Zeichna {

class CDxfDraw;
class CExifInfo;
class DxfWriter;
class Entity;

// Reasons handed to the library's entry point, in the platform's numbering.
enum LibraryReason : uint32_t {
    LibraryProcessDetach = 0,
    LibraryProcessAttach = 1,
    LibraryThreadAttach = 2,
    LibraryThreadDetach = 3,
};

// The host calls it as it loads and unloads the library: on attach the
// module is stored in the settings and the settings are read. Always 1.
int ZeichnaLibraryMain(const void* module, uint32_t reason);

// A point-cloud entity kind for the text import. The survey objects register
// theirs; until one is registered, ".ASC" and ".XYZ" files are not available.
class PointCloudKind {
public:
    // A new empty cloud with its point size (the caller takes the reference).
    virtual Entity* NewCloud(float pointSize) const = 0;
    virtual void AddPoint(Entity* cloud, const Tensa::Vector3f& point, uint32_t colour) const = 0;
    virtual size_t GetNumPoints(const Entity* cloud) const = 0;
    // Whether an entity is a cloud of this kind (modifying tools move clouds
    // in place and never copy them).
    virtual bool IsCloud(const Entity* entity) const = 0;

protected:
    ~PointCloudKind() = default;
};
// Not owned; null removes it.
void SetPointCloudKind(const PointCloudKind* kind);
// False while no kind is registered.
bool IsPointCloud(const Entity* entity);

constexpr size_t kPointCloudLimit = 1000000;

// The text import of ".ASC" and ".XYZ" files: lines of "x y z [r g b]",
// filled into clouds of at most `limit` points, then selected and grouped.
// Returns 0 when the file cannot be opened or no kind is registered.
int ImportPointCloudText(const std::wstring& path, CDxfDraw* drawing, size_t limit = kPointCloudLimit);

// The low byte of the integer part of a colour value; non-finite values give 0.
uint8_t ColourByte(double value);

} // namespace Zeichna

uint16_t GetZeichnaVersion();

// One line of at most 256 characters, trimmed of blanks and tabs; 1 while
// the file is not at its end. The buffer holds 257 bytes.
int FReadLine(FILE* file, char* buffer);
int FReadLine(FILE* file, std::wstring& line);

// The file entry points, each 1 when the work was done and 0 without a
// message when it was not; a file that could not be read leaves the drawing
// as it was, one that could not be written leaves an existing file as it was.
// ReadIDF chooses the reader by extension (".IDF", ".WRL", ".ASC", ".XYZ");
// SaveSelected writes an exchange file for ".IDF", else a DXF file.
int ReadDXF(const std::wstring& path, Zeichna::CDxfDraw* drawing, uint32_t flags);
int WriteDXFNew(const std::wstring& path, const Zeichna::CDxfDraw* drawing, uint32_t flags);
int ReadWRL(const std::wstring& path, Zeichna::CDxfDraw* drawing);
int WriteIDF(const std::wstring& path, Zeichna::CDxfDraw* drawing);
int ReadIDF(const std::wstring& path, Zeichna::CDxfDraw* drawing, bool flag);
int SaveSelected(const Zeichna::CDxfDraw* drawing, const std::wstring& path);
// Fills the record from the photo's sections and Exif block, and keeps the
// file's metadata segments as its property items; 0 for a missing file or
// record, else 1.
int GetExifInfo(const std::wstring& path, Zeichna::CExifInfo* info);

// One LINE of the colour (a drawing colour, by layer -2, by block -1) into the
// writer, on layer "0"; the second form moves it first.
void DXFLine(Zeichna::DxfWriter* writer, float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour);
void DXFLineWithTransform(Zeichna::DxfWriter* writer, const Tensa::AffineTransformation3d& transform, float x1,
                          float y1, float z1, float x2, float y2, float z2, uint32_t colour);

double Round(double x, int n);
float Round(float x, int n);
float Conv2even125(float x, float second);
float Conv2even1245(float x, float second, int up);

Tensa::Vector3f DXFCalcNormalVector(const Tensa::Vector3f* points, int count, Tensa::Vector3f* reference, int orient);
Tensa::Vector3d DXFdCalcNormalVector(const Tensa::Vector3d* points, int count, Tensa::Vector3d* reference, int orient);
