#pragma once
// Writes drawings as ASCII DXF files of release 12, 14 or 2000. The drawing
// is first collected into output objects that take their handles at once;
// WriteDXF then writes the whole file in one pass into a new file that
// replaces the target only when every byte reached the disc.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/util/RefVector.h"
#include "zeichna/entities/DxfOutLineObjects.h"
#include "zeichna/entities/DxfOutTableObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fw {
class FileReplacer;
}

namespace Zeichna {

class CDxfDraw;

// 0 and below: release 12; 1: release 14; 2 and above: release 2000.
using DxfVersion = int;

class DxfWriter {
public:
    // Flag word of AddDrawing and SetDrawing.
    enum : uint32_t { AllBlocks = 0x40, SelectedOnly = 0x100 };

    explicit DxfWriter(DxfVersion version = 1);
    ~DxfWriter();
    DxfWriter(const DxfWriter&) = delete;
    DxfWriter& operator=(const DxfWriter&) = delete;

    // Back to the state after construction; the linetype scale stays.
    void ClearAll();
    // Tables merge by name (the first of equal names stays); the entities
    // follow those already collected. The transformation moves the main
    // block's entities only.
    void AddDrawing(const CDxfDraw* drawing, uint32_t flags, const Tensa::AffineTransformation3d* transform);
    // ClearAll, the drawing's bounds and linetype scale, then AddDrawing.
    void SetDrawing(const CDxfDraw* drawing, uint32_t flags, const Tensa::AffineTransformation3d* transform);
    // False, with the target untouched, when the file cannot be created or a
    // write fails; nothing is shown. The collected objects stay.
    bool WriteDXF(const std::wstring& path);
    void AddEntityObject(dxfout::EntityObject& object);

    uint32_t GetNextHandle() const { return m_nNextHandle; }
    DxfVersion GetVersion() const { return m_nVersion; }
    const util::RefVector<dxfout::EntityObject>& GetEntities() const { return m_entities; }
    const util::RefVector<dxfout::BlockObject>& GetBlocks() const { return m_blocks; }
    const util::RefVector<dxfout::LayerObject>& GetLayers() const { return m_layers; }
    const util::RefVector<dxfout::LinetypeObject>& GetLinetypes() const { return m_linetypes; }

private:
    bool IsR12() const { return m_nVersion <= 0; }
    bool IsR2000() const { return m_nVersion >= 2; }

    void AddDefaultTables();
    void AddLayer(dxfout::LayerObject& layer);
    void AddLinetype(dxfout::LinetypeObject& linetype);
    void AddTextStyle(dxfout::TextStyleObject& style);
    void AddBlock(dxfout::BlockObject& block);
    // Release 12 has neither SPLINE nor ELLIPSE: there they become 3D polylines
    // through their points. Null when nothing of the object can be written.
    util::ref_ptr<dxfout::EntityObject> ForRelease(util::ref_ptr<dxfout::EntityObject> object) const;

    // --- Groups ---
    void WriteCode(int code);
    void WriteLine(std::string_view value);
    void WriteGroup(int code, std::string_view value);
    void WriteGroupInt(int code, int value);
    void WriteGroupHandle(int code, uint32_t value);
    void WriteGroupFloat(int code, float value);
    void WriteGroupDouble(int code, double value);
    void WriteGroupText(int code, std::wstring_view text);
    void WriteGroupName(int code, std::wstring_view name, bool keepLeadingStar = false);
    void WriteGroupNumber(int code, double value, int precision);
    void WriteGroupPoint(int code, const Tensa::Vector3f& p);
    void WriteGroupPoint(int code, const Tensa::Vector3d& p);
    void WriteExtrusion(const Tensa::Vector3f& e);
    void WriteMarker(const char* subclass);
    void Append(const char* bytes, size_t n);
    void AppendAligned(int value, int width);
    // At least n bytes of room at the end of the buffer.
    char* Room(size_t n);
    // Ends the line that reaches up to end, in the buffer.
    void EndLine(char* end);
    void Flush();

    // --- Sections and objects ---
    void BeginSection(const char* name);
    void EndSection();
    void BeginTable(const char* name, int count);
    void WriteHeader();
    void WriteTables();
    void WriteViewport(const dxfout::ViewportObject& v);
    void WriteLinetype(const dxfout::LinetypeObject& l);
    void WriteLayer(const dxfout::LayerObject& l);
    void WriteTextStyle(const dxfout::TextStyleObject& s);
    void WriteRegApp(const dxfout::RegAppObject& a);
    void WriteBlockRecord(const dxfout::BlockRecord& r);
    void WriteBlock(const dxfout::BlockObject& b);
    void WriteDictionary(const dxfout::DictionaryObject& d);
    void WriteEntity(const dxfout::EntityObject& e);
    void WritePolyline(const dxfout::PolylineObject& p);
    void WriteVertexHead(const dxfout::DxfObject& v, const char* type, std::wstring_view layer);

    uint32_t m_nNextHandle = 1;
    std::unique_ptr<fw::FileReplacer> m_file; // open only inside WriteDXF
    bool m_bWriteFailed = false;
    DxfVersion m_nVersion;
    float m_extMin[3];
    float m_extMax[3];
    double m_dLinetypeScale = 1.0;
    util::RefVector<dxfout::ViewportObject> m_viewports;
    util::RefVector<dxfout::LayerObject> m_layers;
    util::RefVector<dxfout::LinetypeObject> m_linetypes;
    util::RefVector<dxfout::BlockObject> m_blocks;
    util::RefVector<dxfout::TextStyleObject> m_textStyles;
    util::RefVector<dxfout::RegAppObject> m_regApps;
    util::RefVector<dxfout::EntityObject> m_entities;
    std::unique_ptr<char[]> m_buffer; // bytes not yet handed to the file, inside WriteDXF
    size_t m_nUsed = 0;
    std::string m_narrowWork; // a text value being converted
    std::wstring m_wideWork;  // a name being cleaned
    std::wstring m_unitsWork; // the UTF-16 units of a text value
};

} // namespace Zeichna
