/*
 * Collects the tables, blocks and entities of drawings as dxfout objects and writes them as an
 * ASCII DXF file for R12, R14 or R2000. The constructor and ClearAll set up the default table
 * entries, AddDrawing converts a drawing's content into the lists, and WriteDXF walks those lists
 * section by section. Objects get their handles from the running counter m_nNextHandle when they
 * are added, and table heads draw from it during writing, so the order of these steps matters. All
 * output passes as code and value lines through one buffer, and a failed write is remembered in
 * m_bWriteFailed until the end.
 */
#include "zeichna/interchange/DxfWriter.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/Symbol.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/DxfOutCurveObjects.h"
#include "zeichna/entities/DxfOutSplineObject.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/interchange/NameCase.h"

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <filesystem>

#include <locale.h>
#include <wctype.h>

namespace Zeichna {

namespace {

// Fill limit of the output buffer, 1 MiB; a value longer than this bypasses the buffer.
constexpr size_t kFlushSize = size_t(1) << 20;
// Room behind a full buffer for one number or code formatted in place.
constexpr size_t kSlack = 128;
// Longest value in bytes once characters had to be escaped; text that needs no escape is not cut.
constexpr size_t kMaxEscapedText = 2048;

// Compares without regard to case, so "Walls" and "WALLS" count as the same table entry.
template <class T>
bool NameTaken(const util::RefVector<T>& list, const std::wstring& name)
{
    for (const auto& o : list)
        if (CompareNameNoCase(o->m_strName, name) == 0) return true;
    return false;
}

// Letters and digits of every script, whatever the user's locale: the
// classification of the C.UTF-8 locale, created once.
bool IsLetterOrDigit(wchar_t c)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter, so one range test covers both
    // cases.
    if (c < 0x80) return (c >= L'0' && c <= L'9') || ((c | 0x20) >= L'a' && (c | 0x20) <= L'z');
    // Made on the first character beyond ASCII and kept for the life of the process. If the locale
    // cannot be created, every such character counts as no letter and WriteGroupName turns it into
    // an underscore.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return unicode && iswalnum_l(static_cast<wint_t>(c), unicode);
}

} // namespace

DxfWriter::DxfWriter(DxfVersion version) : m_nVersion(version)
{
    // The box starts inside out, so the first bounds merged in AddDrawing replace it whole.
    // WriteHeader recognises an empty drawing by a minimum still above its maximum.
    for (int i = 0; i < 3; ++i) {
        m_extMin[i] = FLT_MAX;
        m_extMax[i] = -FLT_MAX;
    }
    AddDefaultTables();
}

DxfWriter::~DxfWriter() = default;

void DxfWriter::ClearAll()
{
    for (int i = 0; i < 3; ++i) {
        m_extMin[i] = FLT_MAX;
        m_extMax[i] = -FLT_MAX;
    }
    // The lists must be emptied before the defaults return: the handle count restarts at 1, and a
    // leftover entry of the same name would make the Add methods refuse the new default.
    m_viewports.Free();
    m_layers.Free();
    m_linetypes.Free();
    m_blocks.Free();
    m_textStyles.Free();
    m_regApps.Free();
    m_entities.Free();
    AddDefaultTables();
}

void DxfWriter::AddDefaultTables()
{
    // Each writer has its own: another writer's numbering never reaches them.
    m_nNextHandle = 1;
    util::ref_ptr<dxfout::ViewportObject> viewport(new dxfout::ViewportObject(L"*Active"));
    // AssignHandles takes the first free handle and returns the next one. Its result must be
    // stored each time, or the following object would get the same numbers.
    m_nNextHandle = viewport->AssignHandles(m_nNextHandle);
    m_viewports.PushBack(viewport);
    util::ref_ptr<dxfout::LayerObject> layer(new dxfout::LayerObject(Layer::GetDefaultName()));
    AddLayer(*layer);
    for (const wchar_t* name : {L"ByLayer", L"ByBlock", L"Continuous"}) {
        util::ref_ptr<dxfout::LinetypeObject> linetype(new dxfout::LinetypeObject(name));
        AddLinetype(*linetype);
    }
    // R12 gets neither these two blocks nor, in WriteTables, a BLOCK_RECORD table.
    if (!IsR12()) {
        for (const wchar_t* name : {L"*MODEL_SPACE", L"*PAPER_SPACE"}) {
            util::ref_ptr<dxfout::BlockObject> block(new dxfout::BlockObject(name, 1));
            AddBlock(*block);
        }
    }
    util::ref_ptr<dxfout::TextStyleObject> style(new dxfout::TextStyleObject(L"STANDARD", L"simplex.shx"));
    AddTextStyle(*style);
    util::ref_ptr<dxfout::RegAppObject> app(new dxfout::RegAppObject(L"ACAD"));
    m_nNextHandle = app->AssignHandles(m_nNextHandle);
    m_regApps.PushBack(app);
}

// The first layer of a name wins: an unnamed or repeated one is dropped silently and uses up no
// handle. The list keeps the object after the caller's ref_ptr is gone, so it has to be a
// reference-counted heap object. The other Add methods share this ownership rule.
void DxfWriter::AddLayer(dxfout::LayerObject& layer)
{
    if (layer.m_strName.empty() || NameTaken(m_layers, layer.m_strName)) return;
    m_nNextHandle = layer.AssignHandles(m_nNextHandle);
    m_layers.PushBack(&layer);
}

void DxfWriter::AddLinetype(dxfout::LinetypeObject& linetype)
{
    if (linetype.m_strName.empty() || NameTaken(m_linetypes, linetype.m_strName)) return;
    m_nNextHandle = linetype.AssignHandles(m_nNextHandle);
    m_linetypes.PushBack(&linetype);
}

void DxfWriter::AddTextStyle(dxfout::TextStyleObject& style)
{
    if (NameTaken(m_textStyles, style.m_strName)) return;
    m_nNextHandle = style.AssignHandles(m_nNextHandle);
    m_textStyles.PushBack(&style);
}

// Works like NameTaken but reads the name through GetName. As the first block of a name stays, the
// default space blocks win over blocks of those names in a drawing.
void DxfWriter::AddBlock(dxfout::BlockObject& block)
{
    for (const auto& b : m_blocks)
        if (CompareNameNoCase(b->GetName(), block.GetName()) == 0) return;
    m_nNextHandle = block.AssignHandles(m_nNextHandle);
    m_blocks.PushBack(&block);
}

// R12 knows neither SPLINE nor ELLIPSE, so for that release both are sampled into a polyline;
// everything else comes back unchanged. The result is null for a null object or a curve with fewer
// than two points, and callers must leave it out. Call it before handles are assigned, since the
// polyline is a new object.
util::ref_ptr<dxfout::EntityObject> DxfWriter::ForRelease(util::ref_ptr<dxfout::EntityObject> object) const
{
    if (!IsR12() || !object) return object;
    std::vector<Tensa::Vector3d> points;
    if (object->GetKind() == dxfout::EntityObject::KindSpline)
        points = static_cast<const dxfout::SplineObject&>(*object).SamplePoints();
    else if (object->GetKind() == dxfout::EntityObject::KindEllipse)
        points = static_cast<const dxfout::EllipseObject&>(*object).SamplePoints();
    else
        return object;
    if (points.size() < 2) return {};
    return util::ref_ptr<dxfout::EntityObject>(new dxfout::PolylineObject(*object, points));
}

// Entities are numbered and written in the order of these calls.
void DxfWriter::AddEntityObject(dxfout::EntityObject& object)
{
    m_nNextHandle = object.AssignHandles(m_nNextHandle);
    m_entities.PushBack(&object);
}

// Adds to what is already collected, so several drawings can go into one file; names already
// present keep their first definition. A null drawing adds nothing, and one without a main block
// still gives its linetypes, layers and blocks.
void DxfWriter::AddDrawing(const CDxfDraw* drawing, uint32_t flags, const Tensa::AffineTransformation3d* transform)
{
    if (!drawing) return;
    Block* main = drawing->GetMainBlock();
    if (main) {
        const Tensa::AxisAlignedBox3f& bounds = main->GetBounds();
        for (int i = 0; i < 3; ++i) {
            m_extMin[i] = std::min(m_extMin[i], bounds.minimum[i]);
            m_extMax[i] = std::max(m_extMax[i], bounds.maximum[i]);
        }
    }
    // The first three linetypes and the first layer are the drawing's own
    // by-layer, by-block, continuous and "0", which the defaults stand for.
    if (const SymbolTable* linetypes = drawing->GetLinetypes()) {
        for (size_t i = 3; i < linetypes->GetNumItems(); ++i) {
            const auto* linetype = dynamic_cast<const Linetype*>(linetypes->GetItem(i));
            if (!linetype) continue;
            util::ref_ptr<dxfout::LinetypeObject> out(new dxfout::LinetypeObject(*linetype));
            AddLinetype(*out);
        }
    }
    if (const SymbolTable* layers = drawing->GetLayers()) {
        for (size_t i = 1; i < layers->GetNumItems(); ++i) {
            const auto* layer = dynamic_cast<const Layer*>(layers->GetItem(i));
            if (!layer) continue;
            util::ref_ptr<dxfout::LayerObject> out(new dxfout::LayerObject(*layer));
            AddLayer(*out);
        }
    }
    if (const SymbolTable* blocks = drawing->GetBlocks()) {
        for (size_t i = 1; i < blocks->GetNumItems(); ++i) {
            const auto* block = dynamic_cast<const Block*>(blocks->GetItem(i));
            // Unless AllBlocks is set, a block without references is left out.
            if (!block || (!(flags & AllBlocks) && block->GetReferenceCount() <= 0)) continue;
            util::ref_ptr<dxfout::BlockObject> out(new dxfout::BlockObject(*block));
            if (IsR12()) {
                // The R12 replacements must be in place before AddBlock numbers the block. Curves
                // that cannot be sampled are missing from the new list.
                util::RefVector<dxfout::EntityObject> kept;
                for (const auto& e : out->m_entities)
                    if (util::ref_ptr<dxfout::EntityObject> written = ForRelease(e)) kept.PushBack(written);
                out->m_entities.Swap(kept);
            }
            AddBlock(*out);
        }
    }
    if (!main) return;
    // An upper bound: unselected entities and those without DXF output are skipped below.
    m_entities.Reserve(m_entities.Size() + main->GetNumEntities());
    for (const auto& entity : main->GetEntities()) {
        if (!entity || ((flags & SelectedOnly) && !entity->IsSelected())) continue;
        util::ref_ptr<dxfout::EntityObject> out(entity->DxfOut());
        if (!out) continue;
        // The transform comes before the R12 conversion, so a curve is sampled in its final shape
        // and place.
        if (transform) out->Transform(*transform);
        out = ForRelease(out);
        if (out) AddEntityObject(*out);
    }
}

// Replaces the collected content. With a null drawing only the default tables remain. The linetype
// scale is taken here and not in AddDrawing, so drawings added later do not change it.
void DxfWriter::SetDrawing(const CDxfDraw* drawing, uint32_t flags, const Tensa::AffineTransformation3d* transform)
{
    ClearAll();
    if (!drawing) return;
    m_dLinetypeScale = drawing->GetLinetypeScale();
    AddDrawing(drawing, flags, transform);
}

// --- Groups ---

void DxfWriter::Flush()
{
    if (m_nUsed == 0) return;
    // A failure is only noted, and the buffer is emptied all the same, so the callers run on
    // without checks and WriteDXF reports the failure at the end.
    if (!m_file || !m_file->Write(std::string_view(m_buffer.get(), m_nUsed))) m_bWriteFailed = true;
    m_nUsed = 0;
}

void DxfWriter::Append(const char* bytes, size_t n)
{
    // The buffer is flushed before an oversized value is written directly; otherwise that value
    // would overtake the bytes still waiting.
    if (m_nUsed + n > kFlushSize) {
        Flush();
        if (n > kFlushSize) {
            if (!m_file || !m_file->Write(std::string_view(bytes, n))) m_bWriteFailed = true;
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_nUsed, bytes, n);
    m_nUsed += n;
}

// Gives space for n bytes at the end of the buffer without counting them as used. The caller
// formats in place, CR LF included, and hands the end to EndLine; nothing else may be written in
// between. A flush moves the position back to the start, so an older pointer must not be kept.
char* DxfWriter::Room(size_t n)
{
    if (m_nUsed + n > kFlushSize) Flush();
    return m_buffer.get() + m_nUsed;
}

void DxfWriter::EndLine(char* end)
{
    *end++ = '\r';
    *end++ = '\n';
    // This is where the bytes written in place become part of the output.
    m_nUsed = static_cast<size_t>(end - m_buffer.get());
}

// The number right-aligned in `width` characters, then CR LF.
void DxfWriter::AppendAligned(int value, int width)
{
    // An int needs at most 11 characters, so both this array and the 32 bytes of room suffice. 70
    // in width 6 gets four blanks in front; a number wider than the field is written whole.
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto n = static_cast<size_t>(end - digits);
    const size_t pad = n < static_cast<size_t>(width) ? static_cast<size_t>(width) - n : 0;
    char* out = Room(32);
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, digits, n);
    EndLine(out + pad + n);
}

void DxfWriter::WriteCode(int code)
{
    // The digit arithmetic below holds for one to three digits only.
    if (code < 0 || code > 999) return AppendAligned(code, 3);
    // "%3d" by hand: every group passes here.
    char* out = Room(8);
    // Digits are set from the right and unused places become blanks: 5 gives two blanks and 5, 70
    // one blank and 70, 210 no blank.
    out[2] = static_cast<char>('0' + code % 10);
    out[1] = code >= 10 ? static_cast<char>('0' + code / 10 % 10) : ' ';
    out[0] = code >= 100 ? static_cast<char>('0' + code / 100) : ' ';
    EndLine(out + 3);
}

void DxfWriter::WriteLine(std::string_view value)
{
    // 62 bytes and CR LF just fill the 64-byte array, so a short value takes a single Append. The
    // value itself must hold no line break, as none is looked for here.
    if (value.size() <= 62) {
        char line[64];
        std::memcpy(line, value.data(), value.size());
        line[value.size()] = '\r';
        line[value.size() + 1] = '\n';
        Append(line, value.size() + 2);
        return;
    }
    Append(value.data(), value.size());
    Append("\r\n", 2);
}

void DxfWriter::WriteGroup(int code, std::string_view value)
{
    WriteCode(code);
    WriteLine(value);
}

void DxfWriter::WriteGroupInt(int code, int value)
{
    WriteCode(code);
    AppendAligned(value, 6);
}

// Handles are written as hexadecimal capitals without leading zeros: 171 becomes AB. The digits
// come out in small letters and are raised in place.
void DxfWriter::WriteGroupHandle(int code, uint32_t value)
{
    WriteCode(code);
    char* buf = Room(16);
    char* end = std::to_chars(buf, buf + 16, value, 16).ptr;
    for (char* p = buf; p != end; ++p)
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    EndLine(end);
}

void DxfWriter::WriteGroupNumber(int code, double value, int precision)
{
    // printf's "%g" in the C locale; the exponent gets three digits, and a
    // number without point or exponent gets ".0".
    WriteCode(code);
    // Room for the 60 characters allowed to the number, a padded exponent or ".0", and CR LF.
    char* buf = Room(72);
    char* end = std::to_chars(buf, buf + 60, value, std::chars_format::general, precision).ptr;
    bool marked = false;
    for (char* p = buf; p != end; ++p) {
        if (*p == ',') *p = '.';
        if (*p == '.' || *p == 'e') marked = true;
    }
    if (char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<size_t>(end - buf)))) {
        char* digits = e + 2; // past the sign
        const ptrdiff_t n = end - digits;
        // The exponent comes with at least two digits: 1e-07 has n = 2, so its digits move one
        // place right and a zero fills the gap, giving 1e-007. An exponent such as +100 stays as
        // it is.
        if (n < 3) {
            std::memmove(digits + (3 - n), digits, static_cast<size_t>(n));
            std::memset(digits, '0', static_cast<size_t>(3 - n));
            end += 3 - n;
        }
    }
    // 3 becomes 3.0, while 1e+020 is already marked by its exponent.
    if (!marked) {
        *end++ = '.';
        *end++ = '0';
    }
    EndLine(end);
}

void DxfWriter::WriteGroupFloat(int code, float value)
{
    // Six digits hide the noise of the widened float: 0.1f prints as 0.1, where ten digits would
    // give 0.1000000015.
    WriteGroupNumber(code, static_cast<double>(value), 6);
}

void DxfWriter::WriteGroupDouble(int code, double value)
{
    WriteGroupNumber(code, value, 10);
}

// Writes any text as one line of code page 1252 bytes. Plain ASCII takes the short way; otherwise
// characters the code page lacks, and line breaks, become \U+XXXX escapes. The soft hyphen byte
// marks the places to escape, and m_unitsWork tells which character stood there.
void DxfWriter::WriteGroupText(int code, std::wstring_view text)
{
    bool plain = true;
    for (wchar_t c : text)
        if (static_cast<uint32_t>(c) >= 0x80 || c == L'\r' || c == L'\n') {
            plain = false;
            break;
        }
    if (plain) {
        m_narrowWork.assign(text.begin(), text.end());
        WriteGroup(code, m_narrowWork);
        return;
    }
    // Code page 1252 with the soft hyphen for what it cannot hold; each
    // UTF-16 unit gives one byte, so a replaced byte names its unit.
    m_unitsWork.clear();
    for (wchar_t c : text) {
        const auto u = static_cast<uint32_t>(c);
        // A character beyond 0xFFFF is split into a surrogate pair, as an escape holds four hex
        // digits: 0x1F600 gives 0xD83D and 0xDE00, and so two escapes.
        if (u > 0xFFFF && u <= 0x10FFFF) {
            m_unitsWork.push_back(static_cast<wchar_t>(0xD800 + ((u - 0x10000) >> 10)));
            m_unitsWork.push_back(static_cast<wchar_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
        } else {
            m_unitsWork.push_back(c);
        }
    }
    m_narrowWork = fw::EncodeCodePage(m_unitsWork, fw::kCodePage1252, '\xAD');
    // A line break inside the value would end the group early and let the
    // rest of the text be read as groups: it is escaped like a foreign character.
    for (size_t i = 0; i < m_unitsWork.size(); ++i)
        if (m_unitsWork[i] == L'\r' || m_unitsWork[i] == L'\n') m_narrowWork[i] = '\xAD';
    bool replaced = false;
    for (size_t i = 0; i < m_narrowWork.size() && !replaced; ++i)
        replaced = m_narrowWork[i] == '\xAD' && m_unitsWork[i] != 0xAD;
    if (replaced) {
        std::string rebuilt;
        for (size_t i = 0; i < m_narrowWork.size(); ++i) {
            // Once the value is rebuilt, a soft hyphen of the text is escaped too, as \U+00AD.
            if (m_narrowWork[i] == '\xAD') {
                char escape[16];
                const int n =
                    std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(m_unitsWork[i]) & 0xFFFFu);
                // An escape that does not fit whole ends the value, so none is cut in half: 292
                // escapes of 7 bytes make 2044, and the next would pass 2048.
                if (rebuilt.size() + static_cast<size_t>(n) > kMaxEscapedText) break;
                rebuilt.append(escape, static_cast<size_t>(n));
            } else {
                if (rebuilt.size() + 1 > kMaxEscapedText) break;
                rebuilt.push_back(m_narrowWork[i]);
            }
        }
        m_narrowWork.swap(rebuilt);
    }
    WriteGroup(code, m_narrowWork);
}

// Writes a symbol name with characters other than letters, digits, _, $ and - replaced by an
// underscore: "Wall 1.5" becomes Wall_1_5, and WALL_1_5 before R2000. A leading star survives only
// on request, as *MODEL_SPACE needs. Definitions and references must both pass through here, or
// their spellings would differ.
void DxfWriter::WriteGroupName(int code, std::wstring_view name, bool keepLeadingStar)
{
    m_wideWork.assign(name);
    const size_t limit = std::min<size_t>(IsR2000() ? 255 : 31, m_wideWork.size());
    for (size_t i = 0; i < limit; ++i) {
        const wchar_t c = m_wideWork[i];
        if (IsLetterOrDigit(c) || c == L'_' || c == L'$' || c == L'-') continue;
        if (c == L'*' && i == 0 && keepLeadingStar) continue;
        m_wideWork[i] = L'_';
    }
    if (!IsR2000()) ToUpperFull(m_wideWork);
    WriteGroupText(code, m_wideWork);
}

// The three coordinates use codes ten apart: code 10 gives 10, 20 and 30.
void DxfWriter::WriteGroupPoint(int code, const Tensa::Vector3f& p)
{
    WriteGroupFloat(code, p.x);
    WriteGroupFloat(code + 10, p.y);
    WriteGroupFloat(code + 20, p.z);
}

void DxfWriter::WriteGroupPoint(int code, const Tensa::Vector3d& p)
{
    WriteGroupDouble(code, p.x);
    WriteGroupDouble(code + 10, p.y);
    WriteGroupDouble(code + 20, p.z);
}

void DxfWriter::WriteExtrusion(const Tensa::Vector3f& e)
{
    // Readers take the default extrusion when group 210 is absent, so it is left out.
    if (!dxfout::IsDefaultExtrusion(e)) WriteGroupPoint(210, e);
}

// Subclass markers do not exist in R12, so callers may use this for every release.
void DxfWriter::WriteMarker(const char* subclass)
{
    if (!IsR12()) WriteGroup(100, subclass);
}

// --- Sections, header and tables ---

void DxfWriter::BeginSection(const char* name)
{
    WriteGroup(0, "SECTION");
    WriteGroup(2, name);
}

void DxfWriter::EndSection()
{
    WriteGroup(0, "ENDSEC");
}

// Opens a table; the caller writes the records and ENDTAB. After R12 the head takes a fresh handle
// at this moment, when the header with its handle seed is already out.
void DxfWriter::BeginTable(const char* name, int count)
{
    WriteGroup(0, "TABLE");
    WriteGroup(2, name);
    if (!IsR12()) {
        WriteGroupHandle(5, m_nNextHandle++);
        WriteGroup(100, "AcDbSymbolTable");
    }
    WriteGroupInt(70, count);
    if (IsR2000() && std::strcmp(name, "DIMSTYLE") == 0) WriteGroup(100, "AcDbDimStyleTable");
}

void DxfWriter::WriteHeader()
{
    WriteGroup(9, "$ACADVER");
    WriteGroup(1, IsR12() ? "AC1009" : IsR2000() ? "AC1015" : "AC1014");
    WriteGroup(9, "$DWGCODEPAGE");
    WriteGroup(3, "ANSI_1252");
    // The TABLE heads that follow take at most nine handles.
    WriteGroup(9, "$HANDSEED");
    // The seed must lie above every handle in the file. With the next handle at N, the nine heads
    // take N to N + 8, and N + 10 is written.
    WriteGroupHandle(5, m_nNextHandle + 10);
    bool empty = false;
    for (int i = 0; i < 3; ++i) empty = empty || m_extMin[i] > m_extMax[i];
    // With no bounds collected, a box from -1 to 1 is written instead of the inside-out start
    // values. One inverted axis is enough to count as empty.
    if (empty) {
        for (int i = 0; i < 3; ++i) {
            m_extMin[i] = -1.0f;
            m_extMax[i] = 1.0f;
        }
    }
    WriteGroup(9, "$EXTMIN");
    WriteGroupPoint(10, Tensa::Vector3f(m_extMin[0], m_extMin[1], m_extMin[2]));
    WriteGroup(9, "$EXTMAX");
    WriteGroupPoint(10, Tensa::Vector3f(m_extMax[0], m_extMax[1], m_extMax[2]));
    WriteGroup(9, "$LTSCALE");
    WriteGroupDouble(40, m_dLinetypeScale);
}

void DxfWriter::WriteTables()
{
    BeginSection("TABLES");
    BeginTable("VPORT", static_cast<int>(m_viewports.Size()));
    for (const auto& v : m_viewports) WriteViewport(*v);
    WriteGroup(0, "ENDTAB");
    BeginTable("LTYPE", static_cast<int>(m_linetypes.Size()));
    for (const auto& l : m_linetypes) WriteLinetype(*l);
    WriteGroup(0, "ENDTAB");
    BeginTable("LAYER", static_cast<int>(m_layers.Size()));
    for (const auto& l : m_layers) WriteLayer(*l);
    WriteGroup(0, "ENDTAB");
    BeginTable("STYLE", static_cast<int>(m_textStyles.Size()));
    for (const auto& s : m_textStyles) WriteTextStyle(*s);
    WriteGroup(0, "ENDTAB");
    // These tables have no records, but their heads and ENDTAB are still written.
    for (const char* empty : {"DIMSTYLE", "VIEW", "UCS"}) {
        BeginTable(empty, 0);
        WriteGroup(0, "ENDTAB");
    }
    BeginTable("APPID", static_cast<int>(m_regApps.Size()));
    for (const auto& a : m_regApps) WriteRegApp(*a);
    WriteGroup(0, "ENDTAB");
    // Together with the eight tables above this makes the nine heads that the handle seed allows
    // for.
    if (!IsR12()) {
        BeginTable("BLOCK_RECORD", static_cast<int>(m_blocks.Size()));
        for (const auto& b : m_blocks) WriteBlockRecord(*b->m_record);
        WriteGroup(0, "ENDTAB");
    }
    EndSection();
}

void DxfWriter::WriteViewport(const dxfout::ViewportObject& v)
{
    WriteGroup(0, "VPORT");
    if (!IsR12()) {
        WriteGroupHandle(5, static_cast<uint32_t>(v.GetHandle()));
        WriteGroup(100, "AcDbSymbolTableRecord");
        WriteGroup(100, "AcDbViewportTableRecord");
    }
    WriteGroupText(2, v.m_strName);
    WriteGroupInt(70, 0);
    // The order of this array sets the group codes: pair i goes to 10 + i and 20 + i, so the
    // direction, at i = 6, lands on 16 and 26, and its third component follows as 36.
    const float* pairs[] = {v.m_lowerLeft,   v.m_upperRight,  v.m_center,   v.m_snapBase,
                            v.m_snapSpacing, v.m_gridSpacing, v.m_direction};
    for (int i = 0; i < 7; ++i) {
        WriteGroupFloat(10 + i, pairs[i][0]);
        WriteGroupFloat(20 + i, pairs[i][1]);
    }
    WriteGroupFloat(36, v.m_fDirectionZ);
    WriteGroupFloat(17, v.m_target[0]);
    WriteGroupFloat(27, v.m_target[1]);
    WriteGroupFloat(37, v.m_target[2]);
    WriteGroupDouble(40, 297.0);
    WriteGroupDouble(41, 1.92798353909465);
    WriteGroupDouble(42, 50.0);
    for (int code : {43, 44, 50, 51}) WriteGroupDouble(code, 0.0);
    const int modes[][2] = {{71, 0}, {72, 100}, {73, 1}, {74, 3}, {75, 1}, {76, 1}, {77, 0}, {78, 0}};
    for (const auto& m : modes) WriteGroupInt(m[0], m[1]);
}

void DxfWriter::WriteLinetype(const dxfout::LinetypeObject& l)
{
    WriteGroup(0, "LTYPE");
    if (!IsR12()) {
        WriteGroupHandle(5, static_cast<uint32_t>(l.GetHandle()));
        WriteGroup(100, "AcDbSymbolTableRecord");
        WriteGroup(100, "AcDbLinetypeTableRecord");
    }
    WriteGroupName(2, l.m_strName.empty() ? Linetype::GetDefaultName() : l.m_strName);
    WriteGroupInt(70, 0);
    WriteGroupText(3, l.m_strDescription);
    WriteGroupInt(72, 65);
    WriteGroupInt(73, static_cast<int>(l.m_dashes.size()));
    // The pattern length counts gaps, stored as negative dashes, by their size: 0.5 and -0.25 give
    // 0.75.
    double total = 0.0;
    for (double d : l.m_dashes) total += std::fabs(d);
    WriteGroupDouble(40, total);
    for (double d : l.m_dashes) {
        WriteGroupDouble(49, d);
        if (!IsR12()) WriteGroupInt(74, 0);
    }
}

void DxfWriter::WriteLayer(const dxfout::LayerObject& l)
{
    WriteGroup(0, "LAYER");
    if (!IsR12()) {
        WriteGroupHandle(5, static_cast<uint32_t>(l.GetHandle()));
        WriteGroup(100, "AcDbSymbolTableRecord");
        WriteGroup(100, "AcDbLayerTableRecord");
    }
    WriteGroupName(2, l.m_strName.empty() ? Layer::GetDefaultName() : l.m_strName);
    // Flag 1 is frozen and 4 locked, so a layer that is both gets 5.
    WriteGroupInt(70, (l.m_bLocked ? 4 : 0) + (l.m_bFrozen ? 1 : 0));
    // A negative colour number marks a layer that is off: colour 7 becomes -7.
    WriteGroupInt(62, l.m_bOff ? -l.m_nColor : l.m_nColor);
    WriteGroupName(6, l.m_strLinetype.empty() ? Linetype::GetDefaultName() : l.m_strLinetype);
    if (IsR2000()) {
        WriteGroupInt(290, l.m_bPlotted ? 1 : 0);
        WriteGroupHandle(390, 0);
    }
}

void DxfWriter::WriteTextStyle(const dxfout::TextStyleObject& s)
{
    WriteGroup(0, "STYLE");
    WriteGroupHandle(5, static_cast<uint32_t>(s.GetHandle()));
    WriteMarker("AcDbSymbolTableRecord");
    WriteMarker("AcDbTextStyleTableRecord");
    WriteGroupName(2, s.m_strName.empty() ? std::wstring_view(L"STANDARD") : std::wstring_view(s.m_strName));
    WriteGroupText(3, s.m_strFont);
    WriteGroupInt(70, s.m_bVertical ? 4 : 0);
    // Backwards text sets 2 and upside-down text 4; both together give 6.
    WriteGroupInt(71, (s.m_bBackwards ? 2 : 0) + (s.m_bUpsideDown ? 4 : 0));
    WriteGroupDouble(40, s.m_dHeight);
    WriteGroupDouble(41, s.m_dWidthFactor);
    WriteGroupDouble(42, s.m_dHeight);
    WriteGroupDouble(50, s.m_dOblique);
}

void DxfWriter::WriteRegApp(const dxfout::RegAppObject& a)
{
    WriteGroup(0, "APPID");
    WriteGroupHandle(5, static_cast<uint32_t>(a.GetHandle()));
    WriteMarker("AcDbSymbolTableRecord");
    WriteMarker("AcDbRegAppTableRecord");
    WriteGroupName(2, a.m_strName);
    WriteGroupInt(70, 0);
}

// Called only for releases after R12, so its markers are written without a test.
void DxfWriter::WriteBlockRecord(const dxfout::BlockRecord& r)
{
    WriteGroup(0, "BLOCK_RECORD");
    WriteGroupHandle(5, static_cast<uint32_t>(r.GetHandle()));
    WriteGroup(100, "AcDbSymbolTableRecord");
    WriteGroup(100, "AcDbBlockTableRecord");
    // The star is kept under the same condition as in WriteBlock, so the record and the block
    // carry the same name.
    WriteGroupName(2, r.m_strName, r.m_nSpecial == 1);
    if (IsR2000()) WriteGroupInt(340, 0);
}

void DxfWriter::WriteBlock(const dxfout::BlockObject& b)
{
    // The block's name is written twice below, as groups 2 and 3, and both need the same treatment
    // of the star.
    const bool keepStar = b.m_record->m_nSpecial == 1;
    WriteGroup(0, "BLOCK");
    WriteGroupHandle(5, static_cast<uint32_t>(b.GetHandle()));
    WriteMarker("AcDbEntity");
    WriteGroupName(8, b.m_strLayer.empty() ? Layer::GetDefaultName() : b.m_strLayer);
    WriteMarker("AcDbBlockBegin");
    WriteGroupName(2, b.GetName(), keepStar);
    WriteGroupInt(70, b.m_nFlags);
    WriteGroupPoint(10, b.m_basePoint);
    WriteGroupName(3, b.GetName(), keepStar);
    // A block's entities stand between its BLOCK and ENDBLK, which has a handle and layer of its
    // own.
    for (const auto& e : b.m_entities) WriteEntity(*e);
    WriteGroup(0, "ENDBLK");
    WriteGroupHandle(5, static_cast<uint32_t>(b.m_end->GetHandle()));
    WriteMarker("AcDbEntity");
    WriteGroupName(8, b.m_end->m_strLayer.empty() ? Layer::GetDefaultName() : b.m_end->m_strLayer);
    WriteMarker("AcDbBlockEnd");
}

// Each entry is a name in group 3 followed by the handle it stands for in group 350, so in
// m_entries the handle is the key and the name the value.
void DxfWriter::WriteDictionary(const dxfout::DictionaryObject& d)
{
    WriteGroup(0, "DICTIONARY");
    WriteGroupHandle(5, static_cast<uint32_t>(d.GetHandle()));
    WriteGroupHandle(330, d.m_nOwner);
    WriteGroup(100, "AcDbDictionary");
    WriteGroupInt(280, d.m_bHardOwner ? 1 : 0);
    WriteGroupInt(281, d.m_nCloning);
    for (const auto& entry : d.m_entries) {
        WriteGroup(3, entry.value);
        WriteGroupHandle(350, entry.key);
    }
}

// Writes the collected content to the path and returns whether all of it got there. False means
// the file could not be opened, a write failed, or the commit failed.
bool DxfWriter::WriteDXF(const std::wstring& path)
{
    m_file = std::make_unique<fw::FileReplacer>(std::filesystem::path(fw::ToUtf8(path)));
    if (!m_file->IsOpen()) {
        m_file.reset();
        return false;
    }
    m_bWriteFailed = false;
    // The bytes start uninitialised; only the first m_nUsed of them are ever written out.
    m_buffer = std::make_unique_for_overwrite<char[]>(kFlushSize + kSlack);
    m_nUsed = 0;

    // Both dictionaries are numbered before the header is written, so that the handle seed lies
    // above them, although they are written last.
    util::ref_ptr<dxfout::DictionaryObject> root(new dxfout::DictionaryObject(0));
    m_nNextHandle = root->AssignHandles(m_nNextHandle);
    util::ref_ptr<dxfout::DictionaryObject> group(
        new dxfout::DictionaryObject(static_cast<uint32_t>(root->GetHandle())));
    m_nNextHandle = group->AssignHandles(m_nNextHandle);
    // The root, which has owner 0, lists the second dictionary as ACAD_GROUP.
    root->AddEntry(static_cast<uint32_t>(group->GetHandle()), "ACAD_GROUP");

    BeginSection("HEADER");
    WriteHeader();
    EndSection();
    WriteTables();
    BeginSection("BLOCKS");
    for (const auto& b : m_blocks) WriteBlock(*b);
    EndSection();
    BeginSection("ENTITIES");
    for (const auto& e : m_entities) WriteEntity(*e);
    EndSection();
    // R12 has no OBJECTS section, so there the dictionaries stay unwritten.
    if (!IsR12()) {
        BeginSection("OBJECTS");
        WriteDictionary(*root);
        WriteDictionary(*group);
        EndSection();
    }
    WriteGroup(0, "EOF");
    // The last flush can still fail, so it must come before m_bWriteFailed is read. After any
    // failure Commit is not called.
    Flush();
    const bool ok = !m_bWriteFailed && m_file->Commit();
    m_file.reset();
    m_buffer.reset();
    return ok;
}

} // namespace Zeichna
