#pragma once
// Imports the polygon faces of VRML 2.0 files (".WRL") as solids: Shape nodes
// with a material colour, a texture url and IndexedFaceSet geometry. Other
// nodes, Transform and DEF/USE included, are passed over token by token, so
// coordinates are taken as the file states them. VRML's upward y axis
// becomes the drawing's z axis.
//
// The solids join the drawing together once the whole file was read: a
// cancelled import leaves the drawing unchanged.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Zeichna {

class CDxfDraw;
class CDxfSolid;
class StatusProgress;

// One face of an index list: at most ten indices.
struct CoordIndexEntry {
    static constexpr int kMaxIndices = 10;
    int32_t count = 0;
    int32_t indices[kMaxIndices] = {};
};

class CVrmlReader {
public:
    static constexpr size_t kMaxToken = 255;
    static constexpr size_t kBufferSize = 102400;

    CVrmlReader();
    ~CVrmlReader();
    CVrmlReader(const CVrmlReader&) = delete;
    CVrmlReader& operator=(const CVrmlReader&) = delete;

    // Not owned; assigned before Read.
    CDxfDraw* m_pDraw = nullptr;
    // The dialog Read shows; the process-wide default unless set.
    void SetStatusProgress(StatusProgress* progress) { m_pProgress = progress; }

    // TRUE when the file opened, its first line named VRML 2.0 in UTF-8 and
    // the import was not cancelled.
    int Read(const std::wstring& path);

    // 0 at the end of the file (or once cancelled), else 1.
    int NextToken(std::string& token);

private:
    int ReadShape();
    int ReadAppearance();
    int ReadMaterial();
    int ReadTexture();
    int SkipNode();
    int ReadGeometry();
    int ReadIndexedFaceSet(std::string& last);
    int ReadCoord();
    int ReadNormal();
    int ReadTexCoord();
    int ReadCoordIndex();
    int ReadNormalIndex();
    int ReadTexCoordIndex();
    int ReadPointList();
    int ReadVectorList();
    int ReadTexPointList();
    template <size_t n, class Add>
    void ReadTuples(bool byFirstChar, Add add);
    int ReadIndexList(std::vector<CoordIndexEntry>& list);
    void Progress(const wchar_t* stage);
    // The rest of the line, as the first-line and comment tests read it.
    void SkipLine();
    // The texture file beside the VRML file; empty for a name that would
    // leave its folder.
    std::wstring TexturePath() const;
    void MakeSolids();

    StatusProgress* m_pProgress = nullptr;
    FILE* m_pFile = nullptr;
    std::unique_ptr<char[]> m_buffer;
    uint64_t m_nFileLength = 0;
    bool m_bCancelled = false;
    std::wstring m_strPath;

    std::vector<Tensa::Vector3f> m_coords;
    std::vector<Tensa::Vector2f> m_texCoords;
    std::vector<Tensa::Vector3f> m_normals;
    std::vector<CoordIndexEntry> m_coordIndex;
    std::vector<CoordIndexEntry> m_texCoordIndex;
    std::vector<CoordIndexEntry> m_normalIndex;
    std::string m_strTextureName; // 8-bit, as the file gives it
    uint32_t m_nColor = 0;

    // Solids made so far with the texture file each one takes.
    std::vector<std::pair<util::ref_ptr<CDxfSolid>, std::wstring>> m_solids;
};

} // namespace Zeichna
