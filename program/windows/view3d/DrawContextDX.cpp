/*
 * Turns drawing calls into Direct3D 9 vertices, collected and sent late. A figure's vertices go
 * straight into a locked part of one dynamic vertex buffer, while a list of integers records what
 * they are; Flush unlocks the buffer and ExecuteCommands replays that list to the device. A draw
 * call therefore settles colours, lighting, vertex format and pass first and reserves room last,
 * since those steps may flush. Setters that alter a pass flush before they write, so queued
 * figures keep the state they were drawn under. Lines between BeginBatchLines and EndBatchLines
 * take a separate path through m_LineBatch.
 */
#include "program/windows/view3d/DrawContextDX.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "program/scene/Camera.h"
#include "program/scene/DxError.h"
#include "program/scene/AdapterList.h"
#include "program/scene/FontManager.h"
#include "program/scene/Light.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/OutlineFont.h"
#include "program/scene/Pass.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Technique.h"
#include "program/scene/Tessellator.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureFont.h"
#include "program/scene/TextureUnitState.h"
#include "program/model/render3d/Texture.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/render/DrawStyles.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace {

// Direct3D accepts the discard and no-overwrite locks of LockVertices and LockIndices on dynamic
// buffers alone, so the dynamic flag must stay.
constexpr DWORD kDynamicWriteOnly = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY; // 0x208
// The numeric values of D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_SRCALPHA and D3DBLEND_INVSRCALPHA.
constexpr int kBlendOne = 2, kBlendZero = 1, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;

// Point, line and triangle lists, numbered as in D3DPRIMITIVETYPE. Their primitives are
// independent, so AddVertices may lengthen such a command; a strip or fan lengthened that way
// would be joined to the figure before it.
bool IsList(int32_t type)
{
    return type == 1 || type == 2 || type == 4;
}

// Writes one 16-byte vertex of format 1, three floats and a colour, and moves the caller's pointer
// on through the reference. A loop must not advance it again.
void WriteColourVertex(uint8_t*& w, float x, float y, float z, D3DCOLOR c)
{
    const float p[3] = {x, y, z};
    std::memcpy(w, p, 12);
    std::memcpy(w + 12, &c, 4);
    w += 16;
}

} // namespace

// The group has to be fetched before CreateMaterials and GetPatternTexture, since both put their
// resources into it.
DrawContextDX::DrawContextDX() : m_LineBatch(8000, 800, kFormatCodes[0])
{
    m_Commands.reserve(1000);
    // Entry 0 is a placeholder, so that a m_nLastCommand of 0 can mean that no command is open.
    m_Commands.push_back(0);
    m_pIndexBuffer = std::make_unique<dx::IndexBuffer>(2, kIndexBufferIndices, kDynamicWriteOnly, D3DPOOL_DEFAULT);
    // The vertex size of 16 is just the start value: UseDeclaration sets it anew whenever the
    // format changes.
    m_pVertexBuffer = std::make_unique<dx::VertexBuffer>(16, kVertexBufferVertices, kDynamicWriteOnly, D3DPOOL_DEFAULT);
    // Formats are numbered from 1 to 6, the arrays from 0: format f sits at index f - 1.
    for (int i = 0; i < 6; ++i) m_Declarations[i].SetFVF(kFormatCodes[i]);
    m_Operation.m_nCullMode = 1;
    m_pGroup = dx::g_pResourceGroupManager->GetGroup(dx::NameKey("$Ctx"));
    CreateMaterials();
    for (int32_t i = 0; i < 6; ++i) GetPatternTexture(i);
}

// Unlocks what is still locked without replaying the commands, so figures not flushed by then are
// dropped.
DrawContextDX::~DrawContextDX()
{
    if (m_pVertexWrite) m_pVertexBuffer->Unlock();
    if (m_pIndexWrite) m_pIndexBuffer->Unlock();
    // Attached to the drawing pass, the unit belongs to it.
    if (m_pOwnUnit && m_pOwnUnit->GetPass() != m_pDrawingPass) delete m_pOwnUnit;
}

// Builds two materials of one pass each. The drawing pass serves plain, lit and textured figures
// and is altered by the setters; the pattern pass serves hatches and pictures whose vertices are
// already in window coordinates.
void DrawContextDX::CreateMaterials()
{
    m_pDefMat = g_pMaterialManager->Create("$DefMat", m_pGroup);
    m_pDrawingPass = m_pDefMat->CreateTechnique()->CreatePass();
    m_pPatMat = g_pMaterialManager->Create("$PatMat", m_pGroup);
    m_pPatternPass = m_pPatMat->CreateTechnique()->CreatePass();
    dx::Pass& p = *m_pPatternPass;
    // Vertices of this pass come with window positions and a z of 0, so lighting and depth have
    // nothing to work on. Blending is on for good, because the gaps of a hatch must let the
    // background through.
    p.m_bLighting = false;
    p.m_bDepthCheck = false;
    p.m_bDepthWrite = false;
    p.m_nSourceBlend = kBlendSrcAlpha;
    p.m_nDestBlend = kBlendInvSrcAlpha;
    m_pPatternUnit = p.CreateTextureUnit(nullptr, 0);
    // Texel times vertex colour: the white texels made by LoadResource take on the brush colour.
    m_pPatternUnit->m_nColorOp = D3DTOP_MODULATE;
    m_pPatternUnit->m_nColorArg1 = D3DTA_TEXTURE;
    m_pPatternUnit->m_nColorArg2 = D3DTA_DIFFUSE;
    // Kept apart from the drawing pass for now; ApplyPass attaches it while a texture is set and
    // takes it off again afterwards.
    m_pOwnUnit = new dx::TextureUnitState(nullptr);
}

// ---------------------------------------------------------------- frame

void DrawContextDX::BeginDraw(CDC* dc)
{
    // Puts every frame on the same footing: pen, brush, textures, buffer positions and the notes
    // about what the device already has. With a null dc the resolution and text alignment of the
    // frame before stay in force.
    m_pDC = dc;
    if (dc) {
        m_nHorzRes = dc->GetDeviceCaps(fw::HORZRES);
        m_nVertRes = dc->GetDeviceCaps(fw::VERTRES);
        m_nHorzSize = dc->GetDeviceCaps(fw::HORZSIZE);
        m_nVertSize = dc->GetDeviceCaps(fw::VERTSIZE);
    }
    // No format has the number 0, so the first SetVertexFormat cannot return early.
    m_nFormat = 0;
    // The first primitive then locks afresh from the start with discard.
    m_nNextOffset = m_nEndOffset = m_pVertexBuffer->GetSize();
    m_nNextIndex = m_nEndIndex = kIndexBufferIndices;
    m_Commands.assign(1, 0);
    m_nLastCommand = 0;
    m_crPen = m_crBrush = m_crText = 0;
    m_bPenVisible = true;
    m_bBrushVisible = false;
    m_nHatch = -1;
    m_pPatternTexture = nullptr;
    m_pTexture = nullptr;
    // With no pass on record, the first ApplyPass hands its pass to the scene manager even if it
    // is the one used last.
    m_pAppliedPass = nullptr;
    const D3DMATERIAL9& mat = m_pDrawingPass->m_Material.m_Material;
    // The colour setters compare against these packed copies instead of four floats per colour, so
    // the copies must start out equal to the material.
    m_nAmbientCache = dx::ColorToARGB(mat.Ambient);
    m_nDiffuseCache = dx::ColorToARGB(mat.Diffuse);
    m_nSpecularCache = dx::ColorToARGB(mat.Specular);
    m_nEmissiveCache = dx::ColorToARGB(mat.Emissive);
    if (dc) {
        // The DC only tells its alignment by being given another.
        const uint32_t align = dc->SetTextAlign(0);
        dc->SetTextAlign(align);
        m_nTextAlign = int(align);
    }
    SetVariableFont();
    SetPointSize(1.0f, false);
    // The rectangle that text vertices are tested against: left, top, right, bottom. Without
    // device info it is the clip rectangle itself; otherwise the device's guard band values are
    // added to its sides.
    const RECT& clip = GetClipRect();
    m_fGuardBand[0] = float(clip.left), m_fGuardBand[1] = float(clip.top);
    m_fGuardBand[2] = float(clip.right), m_fGuardBand[3] = float(clip.bottom);
    if (g_pDeviceInfo) {
        const D3DCAPS9& caps = g_pDeviceInfo->m_Caps;
        m_fGuardBand[0] += caps.GuardBandLeft, m_fGuardBand[1] += caps.GuardBandTop;
        m_fGuardBand[2] += caps.GuardBandRight, m_fGuardBand[3] += caps.GuardBandBottom;
    }
    // Makes the first UseDeclaration set both the declaration and the vertex size of the buffer.
    m_Operation.m_pVertexDeclaration = nullptr;
    m_Operation.m_nCullMode = 1;
    // The next replay hands the world matrix to the render system again.
    m_bWorldHanded = false;
    m_bLineContinues = false;
    m_bBatchingLines = false;
}

void DrawContextDX::EndDraw()
{
    // Has to come first: the queued figures still sample the textures let go below.
    Flush();
    m_nLastCommand = 0;
    m_pOwnUnit->SetTexture(nullptr);
    m_pPatternUnit->SetTexture(nullptr);
    m_pPatternTexture = nullptr;
    m_pTexture = nullptr;
    // What the context still holds lives on beyond the group.
    m_pGroup->Clear();
}

void DrawContextDX::Flush()
{
    // Commands are added only while vertices are locked, so without a lock there is nothing to
    // draw and the call costs nothing.
    if (m_pVertexWrite) FlushVertices();
}

D3DXMATRIX& DrawContextDX::ChangeWorldMatrix()
{
    // Queued vertices are in model coordinates and would move with the new matrix, so they are
    // drawn before the caller gets the reference to write through.
    Flush();
    m_bWorldHanded = false;
    // The light was converted to model space with the old matrix; SetPassLighting converts it
    // again when lighting is next needed.
    m_bLightModelCurrent = false;
    return ReleaseWorldMatrix();
}

void DrawContextDX::SetMapping(const Zeichna::fRect& world, const RECT& window, Zeichna::WVT::ScaleMode mode)
{
    // The base class keeps the mapping; the camera gets the same world rectangle as its frustum,
    // in the order left, right, bottom, top.
    DrawContext::SetMapping(world, window, mode);
    if (m_pCamera) m_pCamera->SetFrustumExtents(world.left, world.right, world.bottom, world.top, m_fNear, m_fFar);
}

// ---------------------------------------------------------------- buffers

void DrawContextDX::LockVertices(uint32_t n)
{
    // Locks room for n vertices and some to spare, so that following figures need no lock of their
    // own. The size doubles from kFirstLockBytes until the request fits, and once more if it would
    // be over half full and the size is below half the buffer. A need of 1.2 times the first size
    // gives 2 times; as 2.4 exceeds 2, it becomes 4 times.
    const UINT vertexSize = m_pVertexBuffer->GetVertexSize();
    const UINT bufferBytes = m_pVertexBuffer->GetSize();
    const uint64_t need = uint64_t(n) * vertexSize;
    UINT size = kFirstLockBytes;
    while (need > size) size *= 2;
    if (need * 2 > size && size < bufferBytes / 2) size *= 2;
    UINT offset = m_nNextOffset;
    DWORD flags = D3DLOCK_NOOVERWRITE;
    // Behind the parts already used, no-overwrite promises the device that they stay untouched, so
    // it can go on reading them. When the end is reached, discard starts again at 0 with fresh
    // memory instead of waiting for the device. The 64-bit sum cannot wrap round.
    if (uint64_t(offset) + size > bufferBytes) {
        offset = 0;
        flags = D3DLOCK_DISCARD;
    }
    m_pVertexWrite = static_cast<uint8_t*>(m_pVertexBuffer->Lock(offset, size, flags));
    m_nLockOffset = offset;
    // From here m_nNextOffset moves on with each figure while m_nLockOffset stays, so the place to
    // write is m_pVertexWrite plus their difference.
    m_nNextOffset = offset;
    m_nFirstVertex = offset / vertexSize;
    m_nEndOffset = offset + size;
}

void DrawContextDX::LockIndices(uint32_t m)
{
    // Counts in indices, not bytes, and rounds up to whole blocks of 2048: for m = 5000, 7047 /
    // 2048 is 3, which makes 6144.
    UINT size = 2048;
    if (m > size) size = (m + 2047) / 2048 * 2048;
    UINT position = m_nNextIndex;
    DWORD flags = D3DLOCK_NOOVERWRITE;
    // The same turn-over as in LockVertices: append without overwriting, or discard and begin at
    // 0.
    if (position + size > kIndexBufferIndices) {
        position = 0;
        flags = D3DLOCK_DISCARD;
    }
    // Each index takes two bytes, hence the doubling for the byte offset and size.
    m_pIndexWrite = static_cast<uint16_t*>(m_pIndexBuffer->Lock(position * 2, size * 2, flags));
    m_nFirstIndex = position;
    m_nNextIndex = position;
    m_nEndIndex = position + size;
}

void DrawContextDX::FlushVertices()
{
    // Both buffers are unlocked before the replay, because Direct3D cannot draw from a buffer that
    // is still locked.
    m_pVertexBuffer->Unlock();
    m_pVertexWrite = nullptr;
    if (m_pIndexWrite) {
        m_pIndexBuffer->Unlock();
        m_pIndexWrite = nullptr;
    }
    ExecuteCommands();
    // The rest of both ranges is skipped: the next primitive locks afresh.
    m_nNextOffset = m_nEndOffset;
    m_nNextIndex = m_nEndIndex;
}

void DrawContextDX::ExecuteCommands()
{
    // The matrix is handed over as late as this, so several changes between two flushes cost one
    // call.
    if (!m_bWorldHanded) {
        g_pRenderSystem->SetWorldMatrix(0, GetWorldMatrix());
        m_bWorldHanded = true;
    }
    // These two walk through the buffers in step with the commands, which hold counts but no
    // positions. Every command must move them by exactly the room its figure took, or all later
    // figures would read the wrong data.
    UINT vertex = m_nFirstVertex, index = m_nFirstIndex;
    UINT groupVertices = 0, groupIndices = 0;
    // True for the first draw call of this replay only, whichever of the two kinds it is.
    bool first = true;
    dx::RenderOperation& op = m_Operation;
    const auto stream = [&] {
        op.m_nLastStream = 0;
        op.m_pVertexBuffers[0] = m_pVertexBuffer->GetDeviceObject();
        op.m_nStrides[0] = m_pVertexBuffer->GetVertexSize();
        op.m_nStartVertex = int32_t(vertex);
    };
    // Primitives one after the other in the buffer reach the device in one call.
    m_Runs.clear();
    // Sends the gathered runs in one call. It must also run before an indexed command, so that
    // figures reach the device in the order they were drawn.
    const auto drawRuns = [&] {
        if (m_Runs.empty()) return;
        stream();
        g_pRenderSystem->RenderRuns(op, m_Runs.data(), m_Runs.size(), first);
        first = false;
        m_Runs.clear();
    };
    // Starts behind the placeholder. Each branch steps over its own command: two entries for a
    // plain figure, three for a group's start, one for its end, four for an indexed figure.
    for (size_t i = 1; i < m_Commands.size();) {
        const int32_t c = m_Commands[i];
        // Codes 1 to 6 are the Direct3D primitive types, followed by a vertex count. The count may
        // be 0, for instance when all glyphs of a text were taken back, and then nothing is drawn.
        if (c >= 1 && c <= 6) {
            const auto count = UINT(m_Commands[i + 1]);
            if (count > 0) m_Runs.push_back({D3DPRIMITIVETYPE(c), vertex, count});
            vertex += count;
            i += 2;
        } else if (c == 7) {
            // Code 7 opens an indexed group. Its sizes are just noted here, since the indexed
            // command that follows needs the positions of the group's start.
            groupVertices = UINT(m_Commands[i + 1]);
            groupIndices = UINT(m_Commands[i + 2]);
            i += 3;
        } else if (c == 8) {
            // Code 8 closes the group and steps over its vertices and indices.
            vertex += groupVertices;
            index += groupIndices;
            i += 1;
        } else {
            // What remains is an indexed figure, stored as type plus 8: 10 is a line list, 12 a
            // triangle list.
            drawRuns();
            const auto count = UINT(m_Commands[i + 1]);
            if (count > 0) {
                op.m_nPrimitiveType = D3DPRIMITIVETYPE(c - 8);
                // The stream starts at the group's first vertex, so the 16-bit indices count from
                // 0 within the group wherever it lies in the buffer.
                stream();
                op.m_nMinVertexIndex = UINT(m_Commands[i + 2]);
                op.m_nVertexCount = UINT(m_Commands[i + 3]);
                op.m_pIndexBuffer = m_pIndexBuffer->GetDeviceObject();
                op.m_nStartIndex = index;
                op.m_nIndexCount = count;
                g_pRenderSystem->Render(op, first);
                first = false;
            }
            i += 4;
        }
    }
    drawRuns();
    m_nFirstVertex = vertex;
    m_nFirstIndex = index;
    m_Commands.assign(1, 0);
    m_nLastCommand = 0;
}

// Reserves room for n vertices, records them as a command and returns where to write. The caller
// must fill all n before anything that may flush, as a flush ends the lock and the pointer with
// it.
uint8_t* DrawContextDX::AddVertices(int type, uint32_t n)
{
    const UINT size = m_pVertexBuffer->GetVertexSize();
    // Never past the buffer: one request must fit into it whole.
    if (uint64_t(n) * size > m_pVertexBuffer->GetSize()) dx::DxError::_Raise(D3DERR_INVALIDCALL);
    // With no lock, or too little of it left, the figures so far are drawn and a new range is
    // locked. The replay clears m_nLastCommand, so the new figure starts a command of its own.
    if (!m_pVertexWrite || uint64_t(m_nNextOffset) + uint64_t(n) * size > m_nEndOffset) {
        if (m_pVertexWrite) FlushVertices();
        LockVertices(n);
    }
    uint8_t* w = m_pVertexWrite + (m_nNextOffset - m_nLockOffset);
    m_nNextOffset += n * size;
    // A list behind a list of the same type is merged: a command of type 4 with 3 vertices grows
    // to 6 when another triangle comes. Strips and fans get a command each.
    if (m_nLastCommand != 0 && LastCommand() == int32_t(type) && IsList(type)) {
        m_Commands[m_nLastCommand + 1] += int32_t(n);
    } else {
        m_nLastCommand = m_Commands.size();
        m_Commands.push_back(type);
        m_Commands.push_back(int32_t(n));
    }
    // A line list or strip of at least two vertices ends at a point from which LineTo3f may go on;
    // any other figure breaks the line.
    m_bLineContinues = (type == 2 || type == 3) && n >= 2;
    return w;
}

void DrawContextDX::BeginIndexedGroup(uint32_t vertices, uint32_t indices)
{
    // Reserves vertices and indices together, so that one group never straddles two locks. Its
    // room is already counted when this returns, so the caller writes its vertices from
    // m_nNextOffset less their size.
    const UINT size = m_pVertexBuffer->GetVertexSize();
    if (uint64_t(vertices) * size > m_pVertexBuffer->GetSize() || indices > kIndexBufferIndices)
        dx::DxError::_Raise(D3DERR_INVALIDCALL);
    const bool vertexFits = m_pVertexWrite && uint64_t(m_nNextOffset) + uint64_t(vertices) * size <= m_nEndOffset;
    const bool indexFits = m_pIndexWrite && m_nNextIndex + indices <= m_nEndIndex;
    // One range that is too small renews both, as FlushVertices closes both locks.
    if (!vertexFits || !indexFits) {
        if (m_pVertexWrite) FlushVertices();
        LockVertices(vertices);
        LockIndices(indices);
    }
    m_nNextOffset += vertices * size;
    m_nLastCommand = m_Commands.size();
    m_Commands.push_back(7);
    m_Commands.push_back(int32_t(vertices));
    m_Commands.push_back(int32_t(indices));
    m_bLineContinues = false;
}

void DrawContextDX::AddIndexedCommand(int type, uint32_t lowest, uint32_t vertexCount, uint32_t indexCount,
                                      const uint16_t* indices)
{
    // Copies the indices into the room BeginIndexedGroup reserved. With a null pointer the room is
    // counted but left unwritten.
    if (indices) std::memcpy(m_pIndexWrite + (m_nNextIndex - m_nFirstIndex), indices, indexCount * 2);
    m_nNextIndex += indexCount;
    m_nLastCommand = m_Commands.size();
    // Adding 8 sets the indexed types apart from the plain ones, which also keeps AddVertices from
    // lengthening such a command.
    m_Commands.push_back(type + 8);
    m_Commands.push_back(int32_t(indexCount));
    m_Commands.push_back(int32_t(lowest));
    m_Commands.push_back(int32_t(vertexCount));
}

// ---------------------------------------------------------------- state

void DrawContextDX::PassChanging()
{
    // Must be called before a pass field is written, not after: the figures in the queue still
    // need the old value. Forgetting the applied pass makes the next ApplyPass hand the changed
    // one over.
    Flush();
    m_pAppliedPass = nullptr;
}

void DrawContextDX::SetPen(const Zeichna::PenStyle& pen)
{
    // Style 5 hides the pen, as PS_NULL does in GDI. No flush is needed here, because the colour
    // travels in the vertices.
    m_bPenVisible = pen.style != 5;
    m_crPen = pen.color;
}

void DrawContextDX::SetBrush(const Zeichna::BrushStyle& brush)
{
    // Style 1 hides the brush and style 2 hatches it, like BS_NULL and BS_HATCHED in GDI. A hatch
    // of -1 stands for a plain fill everywhere else.
    m_bBrushVisible = brush.style != 1;
    m_nHatch = brush.style == 2 ? brush.hatch : -1;
    // Only the 58 patterns exist: any other index fills plainly.
    if (m_nHatch >= int32_t(kPatternCount)) m_nHatch = -1;
    m_crBrush = brush.color;
    // Binding may flush, but only when the pattern differs from the one bound last.
    SetPatternTexture(m_nHatch >= 0 ? GetPatternTexture(m_nHatch) : nullptr);
}

void DrawContextDX::SetPointSize(float size, bool scaled)
{
    // Equal values return before PassChanging; a needless flush would split the batch into more
    // draw calls.
    dx::PointParameters& p = m_pDrawingPass->m_Points;
    if (p.m_fSize == size && p.m_bScaling == scaled) return;
    PassChanging();
    p.m_fSize = size;
    p.m_bScaling = scaled;
}

void DrawContextDX::SetLightSource(dx::Light* first)
{
    // Takes the first visible light of the list and ignores those behind it. With none visible, a
    // point light far up the z axis stands in, so that facing normals towards the light still
    // works.
    m_nLightKind = LightPoint;
    m_LightWorld = D3DXVECTOR3(0, 0, 100000);
    for (dx::Light* l = first; l; l = l->GetNextLight()) {
        if (!l->IsVisible()) continue;
        if (l->GetRecord().Type == D3DLIGHT_POINT) {
            // World positions and directions are brought up to date on demand, so each is checked
            // before it is read.
            if (!l->IsWorldPositionValid()) l->UpdateWorldPosition();
            m_LightWorld = l->GetWorldPosition();
        } else {
            // Whatever is not a point light is treated as a pure direction.
            if (!l->IsWorldDirectionValid()) l->UpdateWorldDirection();
            m_LightWorld = l->GetWorldDirection();
            m_nLightKind = LightDirection;
        }
        break;
    }
    // UpdateModelLight converts the new light at the next lit figure.
    m_bLightModelCurrent = false;
}

// The shape shared by the simple setters: leave if equal, flush, then write. Writing before
// PassChanging would apply the new value to figures drawn earlier.
#define PASS_SETTER(name, type, field)                                                                                 \
    void DrawContextDX::name(type value)                                                                               \
    {                                                                                                                  \
        if (m_pDrawingPass->field == value) return;                                                                    \
        PassChanging();                                                                                                \
        m_pDrawingPass->field = value;                                                                                 \
    }

// Compares the packed colour with its cached copy; cache and material must be changed together, or
// later comparisons would skip a needed change.
void DrawContextDX::SetAmbientColor(D3DCOLOR argb)
{
    if (m_nAmbientCache == argb) return;
    PassChanging();
    m_nAmbientCache = argb;
    m_pDrawingPass->m_Material.m_Material.Ambient = dx::ARGBToColor(argb);
}

void DrawContextDX::SetDiffuseColor(D3DCOLOR argb)
{
    if (m_nDiffuseCache == argb) return;
    PassChanging();
    m_nDiffuseCache = argb;
    m_pDrawingPass->m_Material.m_Material.Diffuse = dx::ARGBToColor(argb);
}

void DrawContextDX::SetSpecularColor(D3DCOLOR argb)
{
    if (m_nSpecularCache == argb) return;
    PassChanging();
    m_nSpecularCache = argb;
    m_pDrawingPass->m_Material.m_Material.Specular = dx::ARGBToColor(argb);
}

PASS_SETTER(SetSpecularPower, float, m_Material.m_Material.Power)
PASS_SETTER(SetDiffuseMaterialSource, DWORD, m_Material.m_nDiffuseSource)
PASS_SETTER(SetAmbientMaterialSource, DWORD, m_Material.m_nAmbientSource)
PASS_SETTER(SetSpecularMaterialSource, DWORD, m_Material.m_nSpecularSource)
PASS_SETTER(SetSpecularEnable, bool, m_Material.m_bSpecular)
PASS_SETTER(SetDepthCheck, bool, m_bDepthCheck)
#undef PASS_SETTER

void DrawContextDX::SetFillMode(DWORD mode)
{
    if (m_pDrawingPass->m_nFillMode == int32_t(mode)) return;
    PassChanging();
    m_pDrawingPass->m_nFillMode = int32_t(mode);
}

void DrawContextDX::SetShadeMode(DWORD mode)
{
    if (m_pDrawingPass->m_nShadeMode == int32_t(mode)) return;
    PassChanging();
    m_pDrawingPass->m_nShadeMode = int32_t(mode);
}

void DrawContextDX::SetDepthBias(float bias, float slopeScaledBias)
{
    // Both values are tested together, so changing the two costs a single flush.
    dx::Pass& p = *m_pDrawingPass;
    if (p.m_fDepthBias == bias && p.m_fSlopeScaledDepthBias == slopeScaledBias) return;
    PassChanging();
    p.m_fDepthBias = bias;
    p.m_fSlopeScaledDepthBias = slopeScaledBias;
}

void DrawContextDX::SetOpaque()
{
    // One times the source plus zero times the target: the new pixel replaces the old.
    dx::Pass& p = *m_pDrawingPass;
    if (p.m_nSourceBlend == kBlendOne && p.m_nDestBlend == kBlendZero) return;
    PassChanging();
    p.m_nSourceBlend = kBlendOne;
    p.m_nDestBlend = kBlendZero;
}

// ---------------------------------------------------------------- hatches

dx::Texture* DrawContextDX::GetPatternTexture(int32_t index)
{
    // Makes each pattern on first use and holds it in its slot for good. An index out of range
    // gives null, which callers take as no pattern.
    if (index < 0 || index >= int32_t(kPatternCount)) return nullptr;
    util::ref_ptr<dx::Texture>& slot = m_Patterns[index];
    if (!slot) {
        char name[16];
        // The name carries the index in hexadecimal, 26 becoming $Pat1a, and LoadResource reads it
        // back from there. The prefix must keep its four characters.
        std::snprintf(name, sizeof name, "$Pat%02x", unsigned(index));
        auto* t = new dx::Texture2D(dx::NameKey(name), this);
        slot = t;
        t->m_nRequestedWidth = t->m_nRequestedHeight = 32;
        t->m_nRequestedFormat = D3DFMT_A8R8G8B8;
        t->m_nMipLevels = 1;
        m_pGroup->Add(t);
        t->Load();
    }
    return slot.get();
}

void DrawContextDX::SetTexture(Zeichna::CDXTexture* texture)
{
    // Compares the caller's texture, not the engine's behind it. Null, or an object that is not a
    // refact::Texture, leaves the unit without an engine texture.
    if (texture == m_pTexture) return;
    PassChanging();
    auto* own = dynamic_cast<refact::Texture*>(texture);
    m_pOwnUnit->SetTexture(own ? own->m_pTexture.get() : nullptr, 0);
    m_pTexture = texture;
}

DrawContextDX::Sampling DrawContextDX::GetSampling() const
{
    const dx::TextureUnitState& u = *m_pOwnUnit;
    return {u.m_nMinFilter, u.m_nMagFilter, u.m_nAddressU, u.m_nAddressV};
}

void DrawContextDX::SetSampling(const Sampling& s)
{
    // Filters and addressing belong to the texture unit and would also affect textured figures
    // still queued, hence the flush once one of the four differs. With GetSampling a caller can
    // save the old values and put them back.
    const Sampling now = GetSampling();
    if (now.minFilter == s.minFilter && now.magFilter == s.magFilter && now.addressU == s.addressU &&
        now.addressV == s.addressV)
        return;
    PassChanging();
    dx::TextureUnitState& u = *m_pOwnUnit;
    u.m_nMinFilter = s.minFilter, u.m_nMagFilter = s.magFilter;
    u.m_nAddressU = s.addressU, u.m_nAddressV = s.addressV;
}

void DrawContextDX::SetPatternTexture(dx::Texture* texture)
{
    // Alpha comes from the texel alone, so gaps in a pattern disappear in the blending and its
    // lines are opaque. The alpha settings are written with each new texture, since
    // DrawTexturedPrimitiveT may have left others in the same unit.
    if (texture == m_pPatternTexture) return;
    PassChanging();
    m_pPatternUnit->SetTexture(texture, 0);
    m_pPatternUnit->m_nAlphaOp = D3DTOP_SELECTARG1;
    m_pPatternUnit->m_nAlphaArg1 = D3DTA_TEXTURE;
    m_pPatternUnit->m_nAlphaArg2 = D3DTA_CURRENT;
    m_pPatternTexture = texture;
}

void DrawContextDX::LoadResource(dx::Resource* resource, bool)
{
    // Fills a pattern texture made by GetPatternTexture. Skipping the four characters of the
    // prefix leaves the hexadecimal index.
    auto* texture = static_cast<dx::Texture2D*>(resource);
    texture->EnsureCreated();
    const std::string& name = texture->GetName();
    const unsigned long index = std::stoul(name.substr(4), nullptr, 16);
    if (index >= kPatternCount) return;
    // The pixels are set in system memory and copied into the texture's top level at the end.
    util::ref_ptr<dx::PixelBuffer2D> memory = new dx::PixelBuffer2D(32, 32, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
    {
        std::unique_ptr<dx::SurfaceLock> lock = memory->Lock(D3DLOCK_DISCARD);
        auto* bits = static_cast<uint8_t*>(lock->GetBits());
        const uint8_t* pattern = Zeichna::BrushStyle::s_patterns[index];
        for (int y = 0; y < 32; ++y) {
            // Rows are found by the pitch, which may be larger than the 128 bytes of 32 pixels.
            auto* row = reinterpret_cast<uint32_t*>(bits + y * lock->GetPitch());
            // Each row has four bytes with the leftmost pixel in the top bit. For x = 10 that is
            // byte 1 of the row and mask 0x80 >> 2 = 0x20. A set bit gives opaque white, a clear
            // one a fully transparent texel.
            for (int x = 0; x < 32; ++x) row[x] = (pattern[y * 4 + x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0u;
        }
    }
    texture->GetBuffer(0)->BlitFrom(memory.get(), D3DTEXF_NONE);
}

// ---------------------------------------------------------------- submission

void DrawContextDX::UseDeclaration(int format)
{
    // Takes a format from 1 to 6. Vertices of the old size must be drawn before the buffer learns
    // the new one, since positions and strides are reckoned with it.
    dx::VertexDeclaration* d = &m_Declarations[format - 1];
    if (m_Operation.m_pVertexDeclaration != d) {
        Flush();
        m_Operation.m_pVertexDeclaration = d;
        m_pVertexBuffer->SetVertexSize(kFormatSizes[format - 1]);
    }
}

void DrawContextDX::SetVertexFormat(int format)
{
    // The formats, as their writers fill them: 1 is position and colour (16 bytes), 2 window
    // position and colour (20), 3 is 1 with texture coordinates (24), 4 is 2 with texture
    // coordinates (28), 5 is position, normal and two colours (32), 6 is 5 with texture
    // coordinates (40).
    if (format == m_nFormat) return;
    UseDeclaration(format);
    // Without texture coordinates a bound texture would sample one texel.
    if (format != 3 && format != 6 && m_pTexture) {
        PassChanging();
        m_pOwnUnit->SetTexture(nullptr, 0);
        m_pTexture = nullptr;
    }
    m_nFormat = format;
}

void DrawContextDX::ApplyPass(dx::Pass& pass, bool forceBlending)
{
    // Makes the pass current, and for the drawing pass first settles blending and texture. It
    // reads m_nVertexColor, so the colour must be set before this call.
    if (&pass == m_pDrawingPass) {
        // An alpha byte of 0 means opaque here, not invisible. Any other value turns blending on,
        // as does forceBlending.
        if ((m_nVertexColor >> 24) == 0 && !forceBlending) {
            SetOpaque();
        } else if (pass.m_nSourceBlend != kBlendSrcAlpha || pass.m_nDestBlend != kBlendInvSrcAlpha) {
            PassChanging();
            pass.m_nSourceBlend = kBlendSrcAlpha;
            pass.m_nDestBlend = kBlendInvSrcAlpha;
        }
        if (m_pTexture) {
            // The unit hangs on the pass just while a texture is set; plain figures would
            // otherwise be drawn through its stage as well.
            if (pass.GetFirstTextureUnit() != m_pOwnUnit) pass.AddTextureUnit(m_pOwnUnit);
            m_pOwnUnit->m_nColorOp = m_pOwnUnit->m_nAlphaOp = D3DTOP_MODULATE;
            m_pOwnUnit->m_nColorArg1 = m_pOwnUnit->m_nAlphaArg1 = D3DTA_TEXTURE;
            m_pOwnUnit->m_nColorArg2 = m_pOwnUnit->m_nAlphaArg2 = D3DTA_DIFFUSE;
        } else if (pass.GetFirstTextureUnit() == m_pOwnUnit) {
            pass.RemoveTextureUnit(m_pOwnUnit);
        }
    }
    // A pass that is already current costs nothing, so like figures stay in one batch. After
    // PassChanging no pass is on record and this branch runs again. Without a camera or scene
    // manager the pass is merely noted.
    if (&pass != m_pAppliedPass) {
        Flush();
        m_pAppliedPass = &pass;
        if (m_pCamera && m_pCamera->GetSceneManager()) m_pCamera->GetSceneManager()->SetPass(pass);
    }
}

void DrawContextDX::PreparePrimitiveColors(int type, bool lit)
{
    // Points and lines take the pen's colour and no lighting; the triangle types 4 to 6 take the
    // brush's. It comes before ApplyPass, which picks the blending by this colour.
    if (type >= 1 && type <= 3) {
        m_nVertexColor = ToARGB(m_crPen);
        if (m_pDrawingPass->m_bLighting) {
            PassChanging();
            m_pDrawingPass->m_bLighting = false;
        }
    } else if (type >= 4 && type <= 6) {
        SetFillColors(lit);
        SetPassLighting(lit);
    }
}

void DrawContextDX::SetFillColors(bool lit)
{
    // Sets the plain vertex colour in any case. For lit figures the colour goes where the material
    // looks for it: into the first or second vertex colour, or into the material itself.
    const D3DCOLOR c = ToARGB(m_crBrush);
    m_nVertexColor = c;
    if (!(m_bLighting && lit)) return;
    const dx::PassMaterial& m = m_pDrawingPass->m_Material;
    // Colours kept in the vertices can change from figure to figure within a batch; one kept in
    // the material flushes whenever it changes.
    const auto route = [&](DWORD source, auto toMaterial) {
        if (source == D3DMCS_COLOR1)
            m_nLitDiffuse = c;
        else if (source == D3DMCS_COLOR2)
            m_nLitSpecular = c;
        else
            toMaterial();
    };
    route(m.m_nDiffuseSource, [&] { SetDiffuseColor(c); });
    route(m.m_nAmbientSource, [&] { SetAmbientColor(c); });
    route(m.m_nSpecularSource, [&] {
        // Taken from the material, the highlight is white from a power of 1 upwards and black
        // below, with the brush's alpha: 0x80FF0000 at power 20 gives 0x80FFFFFF.
        const D3DCOLOR rgb = m.m_Material.Power >= 1.0f ? 0xFFFFFFu : 0u;
        SetSpecularColor((c & 0xFF000000u) | rgb);
    });
}

void DrawContextDX::SetPassLighting(bool hasNormals)
{
    // Lights the drawing pass only if the vertices bring normals. It must run before
    // FaceNormalToLight, because it is what brings the light in model space up to date.
    const bool on = hasNormals && m_bLighting;
    if (m_pDrawingPass->m_bLighting != on) {
        PassChanging();
        m_pDrawingPass->m_bLighting = on;
    }
    if (on && !m_bLightModelCurrent) UpdateModelLight();
}

void DrawContextDX::UpdateModelLight()
{
    // Carries the light into the space of the vertices, so each normal can be tested without
    // transforming it. Vectors are rows, multiplied from the left.
    const D3DXMATRIX m = GetWorldToModelMatrix();
    const D3DXVECTOR3& w = m_LightWorld;
    D3DXVECTOR3 r(w.x * m._11 + w.y * m._21 + w.z * m._31, w.x * m._12 + w.y * m._22 + w.z * m._32,
                  w.x * m._13 + w.y * m._23 + w.z * m._33);
    // Only a position is moved by the matrix. With a plain shift of 10 in x, the point (0, 0, 100)
    // becomes (10, 0, 100), while the direction (0, 0, -1) stays as it is.
    if (m_nLightKind == LightPoint) {
        r.x += m._41;
        r.y += m._42;
        r.z += m._43;
    }
    m_LightModel = r;
    m_bLightModelCurrent = true;
}

void DrawContextDX::FaceNormalToLight(const float* point, float* normal)
{
    // Turns a normal that looks away from the light, so that a face is lit whichever way its
    // corners run. With the light at (0, 0, 100), the point at the origin and the normal (0, 0,
    // -1), the product is -100 and the normal becomes (0, 0, 1). Just the sign counts, so its
    // length is free.
    if (!m_bLighting) return;
    const D3DXVECTOR3& l = m_LightModel;
    // For a point light the vector runs from the point to the lamp; a direction runs away from the
    // lamp and is reversed.
    const D3DXVECTOR3 v = m_nLightKind == LightPoint ? D3DXVECTOR3(l.x - point[0], l.y - point[1], l.z - point[2])
                                                     : D3DXVECTOR3(-l.x, -l.y, -l.z);
    if (v.x * normal[0] + v.y * normal[1] + v.z * normal[2] < 0)
        for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
}

void DrawContextDX::FaceNormalToLight(const double* point, float* normal)
{
    const float p[3] = {float(point[0]), float(point[1]), float(point[2])};
    FaceNormalToLight(p, normal);
}

namespace {

// Both precisions through one writer.
template <class T>
struct Points {
    const uint8_t* base;
    // In bytes, so points may sit inside larger records.
    size_t stride;
    const T* at(uint32_t i) const { return reinterpret_cast<const T*>(base + i * stride); }
};

} // namespace

// Writes flat points at one height z in one of three ways: plain as format 1, lit as format 5, or
// hatched in window coordinates as format 4. The colours come in as arguments, so
// PreparePrimitiveColors must have run before.
template <class T>
static void DrawPrimitive2(DrawContextDX& c, int type, uint32_t n, const T* pts, size_t stride, T z, bool lit,
                           bool hatched, const D3DXMATRIX& m, D3DCOLOR colour, D3DCOLOR diffuse, D3DCOLOR specular)
{
    const Points<T> p{reinterpret_cast<const uint8_t*>(pts), stride};
    if (!hatched) {
        // The format comes first because it sets the vertex size AddVertices reckons with, and the
        // pass second because it may flush. Room is reserved last and filled at once.
        c.SetVertexFormat(lit ? 5 : 1);
        c.ApplyPass(*c.GetDrawingPass(), false);
        uint8_t* w = c.AddVertices(type, n);
        for (uint32_t i = 0; i < n; ++i) {
            const T* q = p.at(i);
            if (lit) {
                // Figures in a plane of constant z share the normal (0, 0, 1). Only the first 24
                // bytes are copied; the two colours fill the remaining 8.
                const float v[8] = {float(q[0]), float(q[1]), float(z), 0, 0, 1};
                std::memcpy(w, v, 24);
                std::memcpy(w + 24, &diffuse, 4);
                std::memcpy(w + 28, &specular, 4);
                w += 32;
            } else {
                WriteColourVertex(w, float(q[0]), float(q[1]), float(z), colour);
            }
        }
        return;
    }
    c.SetVertexFormat(4);
    c.ApplyPass(*c.GetPatternPass(), false);
    uint8_t* w = c.AddVertices(type, n);
    for (uint32_t i = 0; i < n; ++i) {
        const T* q = p.at(i);
        const float x = float(q[0]), y = float(q[1]), zf = float(z);
        // The matrix is applied here because format 4 bypasses Direct3D's own transform.
        const float X = m._11 * x + m._21 * y + m._31 * zf + m._41;
        const float Y = m._12 * x + m._22 * y + m._32 * zf + m._42;
        const float v[4] = {X - 0.5f, Y - 0.5f, 0, 1};
        std::memcpy(w, v, 16);
        std::memcpy(w + 16, &colour, 4);
        // The pattern repeats every 32 pixels and is tied to the window, not to the figure, so
        // hatches of neighbouring figures line up. X = 48 gives 1.5, the middle of the second
        // tile.
        const float uv[2] = {X / 32, Y / 32};
        std::memcpy(w + 20, uv, 8);
        w += 28;
    }
}

void DrawContextDX::DrawPrimitive2f(int type, uint32_t n, const float* pts, size_t stride, float z)
{
    const bool lit = m_bLighting && type >= 4;
    PreparePrimitiveColors(type, lit);
    // Pattern positions are worked out without a perspective division, so outside an orthographic
    // projection the fill is drawn plainly.
    const bool hatched = m_nHatch >= 0 && type >= 4 && HasOrthoProjection();
    DrawPrimitive2<float>(*this, type, n, pts, stride, z, lit, hatched, GetModelToWindowMatrix(), m_nVertexColor,
                          m_nLitDiffuse, m_nLitSpecular);
    // After a line the pen stands on its last point, ready for LineTo. Flat figures leave the
    // pen's z at 0, whatever z they were drawn at.
    if (m_bLineContinues && n > 0) {
        const float* last = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(pts) + (n - 1) * stride);
        m_fPen[0] = last[0], m_fPen[1] = last[1], m_fPen[2] = 0;
    }
}

void DrawContextDX::DrawPrimitive2d(int type, uint32_t n, const double* pts, size_t stride, double z)
{
    const bool lit = m_bLighting && type >= 4;
    PreparePrimitiveColors(type, lit);
    const bool hatched = m_nHatch >= 0 && type >= 4 && HasOrthoProjection();
    DrawPrimitive2<double>(*this, type, n, pts, stride, z, lit, hatched, GetModelToWindowMatrix(), m_nVertexColor,
                           m_nLitDiffuse, m_nLitSpecular);
    // The pen is kept in floats even for double input.
    if (m_bLineContinues && n > 0) {
        const double* last = reinterpret_cast<const double*>(reinterpret_cast<const uint8_t*>(pts) + (n - 1) * stride);
        m_fPen[0] = float(last[0]), m_fPen[1] = float(last[1]), m_fPen[2] = 0;
    }
}

// The spatial counterpart of DrawPrimitive2: each point has its own z and, when lit, its own
// normal. The normals pointer may be null as long as lit is false, since it is read nowhere else.
template <class T>
static void DrawPrimitive3(DrawContextDX& c, int type, uint32_t n, const T* pts, size_t stride, const T* normals,
                           size_t normalStride, bool lit, bool hatched, const D3DXMATRIX& m, D3DCOLOR colour,
                           D3DCOLOR diffuse, D3DCOLOR specular)
{
    const Points<T> p{reinterpret_cast<const uint8_t*>(pts), stride};
    const Points<T> nr{reinterpret_cast<const uint8_t*>(normals), normalStride};
    if (!hatched) {
        c.SetVertexFormat(lit ? 5 : 1);
        c.ApplyPass(*c.GetDrawingPass(), false);
        uint8_t* w = c.AddVertices(type, n);
        for (uint32_t i = 0; i < n; ++i) {
            const T* q = p.at(i);
            if (lit) {
                const T* s = nr.at(i);
                float normal[3] = {float(s[0]), float(s[1]), float(s[2])};
                // The normal is turned in a local copy, so the caller's array stays untouched.
                c.FaceNormalToLight(q, normal);
                const float v[6] = {float(q[0]), float(q[1]), float(q[2]), normal[0], normal[1], normal[2]};
                std::memcpy(w, v, 24);
                std::memcpy(w + 24, &diffuse, 4);
                std::memcpy(w + 28, &specular, 4);
                w += 32;
            } else {
                WriteColourVertex(w, float(q[0]), float(q[1]), float(q[2]), colour);
            }
        }
        return;
    }
    // A hatched figure ignores its normals and shows the brush colour evenly.
    c.SetVertexFormat(4);
    c.ApplyPass(*c.GetPatternPass(), false);
    uint8_t* w = c.AddVertices(type, n);
    for (uint32_t i = 0; i < n; ++i) {
        const T* q = p.at(i);
        const float x = float(q[0]), y = float(q[1]), z = float(q[2]);
        const float X = m._11 * x + m._21 * y + m._31 * z + m._41;
        const float Y = m._12 * x + m._22 * y + m._32 * z + m._42;
        const float v[4] = {X - 0.5f, Y - 0.5f, 0, 1};
        std::memcpy(w, v, 16);
        std::memcpy(w + 16, &colour, 4);
        const float uv[2] = {X / 32, Y / 32};
        std::memcpy(w + 20, uv, 8);
        w += 28;
    }
}

void DrawContextDX::DrawPrimitiveN3f(int type, uint32_t n, const float* pts, size_t stride, const float* normals,
                                     size_t normalStride)
{
    // Without normals a triangle is drawn unlit in the brush colour, even with lighting on.
    const bool lit = m_bLighting && type >= 4 && normals;
    PreparePrimitiveColors(type, lit);
    const bool hatched = m_nHatch >= 0 && type >= 4 && HasOrthoProjection();
    DrawPrimitive3<float>(*this, type, n, pts, stride, normals, normalStride, lit, hatched, GetModelToWindowMatrix(),
                          m_nVertexColor, m_nLitDiffuse, m_nLitSpecular);
    // Unlike the flat version this keeps the z of the last point.
    if (m_bLineContinues && n > 0) {
        const float* last = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(pts) + (n - 1) * stride);
        std::memcpy(m_fPen, last, sizeof m_fPen);
    }
}

void DrawContextDX::DrawPrimitiveN3d(int type, uint32_t n, const double* pts, size_t stride, const double* normals,
                                     size_t normalStride)
{
    const bool lit = m_bLighting && type >= 4 && normals;
    PreparePrimitiveColors(type, lit);
    const bool hatched = m_nHatch >= 0 && type >= 4 && HasOrthoProjection();
    DrawPrimitive3<double>(*this, type, n, pts, stride, normals, normalStride, lit, hatched, GetModelToWindowMatrix(),
                           m_nVertexColor, m_nLitDiffuse, m_nLitSpecular);
    if (m_bLineContinues && n > 0) {
        const double* last = reinterpret_cast<const double*>(reinterpret_cast<const uint8_t*>(pts) + (n - 1) * stride);
        for (int i = 0; i < 3; ++i) m_fPen[i] = float(last[i]);
    }
}

// ---------------------------------------------------------------- pen and lines

void DrawContextDX::MoveTo3f(float x, float y, float z)
{
    // Breaks the line, so the next LineTo3f starts a new segment instead of lengthening the last
    // strip.
    m_fPen[0] = x, m_fPen[1] = y, m_fPen[2] = z;
    m_bLineContinues = false;
}

void DrawContextDX::MoveTo2f(float x, float y)
{
    MoveTo3f(x, y, 0);
}
void DrawContextDX::LineTo2f(float x, float y)
{
    LineTo3f(x, y, 0);
}

void DrawContextDX::DrawLineInBatch(const float* a, const float* b)
{
    // Hands one segment to m_LineBatch, leaving the command list alone. Callers move the pen
    // themselves where they need it.
    m_nVertexColor = ToARGB(m_crPen);
    const Vertex v[2] = {{a[0], a[1], a[2], m_nVertexColor}, {b[0], b[1], b[2], m_nVertexColor}};
    m_LineBatch.Add(v, 2);
}

void DrawContextDX::LineTo3f(float x, float y, float z)
{
    // The old position is copied out first, since the pen is overwritten before the segment is
    // drawn. A step to the same point draws nothing.
    const float old[3] = {m_fPen[0], m_fPen[1], m_fPen[2]};
    m_fPen[0] = x, m_fPen[1] = y, m_fPen[2] = z;
    if (old[0] == x && old[1] == y && old[2] == z) return;
    if (m_bBatchingLines) {
        DrawLineInBatch(old, m_fPen);
        return;
    }
    // Turns the end of a line list into a strip, so that each further LineTo costs one vertex
    // instead of two. A list of 6 vertices becomes a list of 4 and a strip of 2; a list of 2 just
    // changes its type. The vertices in the buffer stay where they are.
    if (m_nLastCommand != 0 && LastCommand() == 2) {
        int32_t& count = m_Commands[m_nLastCommand + 1];
        if (count > 2) {
            // The list's last segment becomes the start of a strip.
            count -= 2;
            // The push_back calls may move the vector's storage, so the reference count must not
            // be used from here on.
            m_nLastCommand = m_Commands.size();
            m_Commands.push_back(3);
            m_Commands.push_back(2);
        } else if (count == 2) {
            m_Commands[m_nLastCommand] = 3;
        }
    }
    // One more vertex is enough if the strip is still open, the format is 1 and 16 bytes are left.
    // A flush in between has cleared m_nLastCommand, so after a change of state the segment is
    // drawn in full through DrawLine.
    if (m_bLineContinues && m_pVertexWrite && m_Operation.m_pVertexDeclaration == &m_Declarations[0] &&
        m_nLastCommand != 0 && LastCommand() == 3 && m_nNextOffset + 16 <= m_nEndOffset) {
        m_Commands[m_nLastCommand + 1] += 1;
        uint8_t* w = m_pVertexWrite + (m_nNextOffset - m_nLockOffset);
        WriteColourVertex(w, x, y, z, m_nVertexColor);
        m_nNextOffset += 16;
        return;
    }
    const Tensa::Vector3f a(old[0], old[1], old[2]), b(x, y, z);
    DrawLine(a, b);
}

void DrawContextDX::DrawLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b)
{
    // In batch mode the pen has to be moved by hand; otherwise DrawPrimitiveN3d does it at its
    // end.
    if (m_bBatchingLines) {
        const float fa[3] = {float(a.x), float(a.y), float(a.z)}, fb[3] = {float(b.x), float(b.y), float(b.z)};
        DrawLineInBatch(fa, fb);
        std::memcpy(m_fPen, fb, sizeof m_fPen);
        return;
    }
    const double p[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    DrawPrimitiveN3d(2, 2, p, 3 * sizeof(double), nullptr, 0);
}

void DrawContextDX::DrawLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b)
{
    const float p[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    if (m_bBatchingLines) {
        DrawLineInBatch(p, p + 3);
        std::memcpy(m_fPen, p + 3, sizeof m_fPen);
        return;
    }
    DrawPrimitiveN3f(2, 2, p, 3 * sizeof(float), nullptr, 0);
}

void DrawContextDX::DrawLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z)
{
    // The pen's z is set to 0 here as well, so both ways leave it in the same place.
    if (m_bBatchingLines) {
        const float fa[3] = {float(a.x), float(a.y), float(z)}, fb[3] = {float(b.x), float(b.y), float(z)};
        DrawLineInBatch(fa, fb);
        m_fPen[0] = fb[0], m_fPen[1] = fb[1], m_fPen[2] = 0;
        return;
    }
    const double p[4] = {a.x, a.y, b.x, b.y};
    DrawPrimitive2d(2, 2, p, 2 * sizeof(double), z);
}

void DrawContextDX::DrawLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z)
{
    if (m_bBatchingLines) {
        const float fa[3] = {a.x, a.y, z}, fb[3] = {b.x, b.y, z};
        DrawLineInBatch(fa, fb);
        m_fPen[0] = b.x, m_fPen[1] = b.y, m_fPen[2] = 0;
        return;
    }
    const float p[4] = {a.x, a.y, b.x, b.y};
    DrawPrimitive2f(2, 2, p, 2 * sizeof(float), z);
}

// ---------------------------------------------------------------- line batch

void DrawContextDX::BeginBatchLines()
{
    // From now on LineTo3f, DrawLine and DrawPolyline gather their segments in m_LineBatch until
    // EndBatchLines.
    m_LineBatch.Restart();
    m_bBatchingLines = true;
}

void DrawContextDX::EndBatchLines()
{
    // The batch does not pass through ExecuteCommands, so the world matrix must be handed over
    // here if it has changed since.
    if (!m_bWorldHanded) {
        g_pRenderSystem->SetWorldMatrix(0, GetWorldMatrix());
        m_bWorldHanded = true;
    }
    m_LineBatch.Finish();
    m_bBatchingLines = false;
}

// ---------------------------------------------------------------- markers

namespace {

// Writes the 20 bytes of format 2: window position with z = 0 and w = 1, then the colour. Format 4
// starts the same way, and its writers add the texture coordinates. The pointer for the next write
// is returned, not changed in place.
uint8_t* WriteWindowVertex(uint8_t* w, float x, float y, D3DCOLOR c)
{
    const float v[4] = {x, y, 0, 1};
    std::memcpy(w, v, 16);
    std::memcpy(w + 16, &c, 4);
    return w + 20;
}

} // namespace

// Two segments of a line list. Each reaches one pixel further at its lower or right end: with y =
// 10 and r = 3 it runs from 7 to 14, so if the end pixel is left out, rows 7 to 13 are covered,
// three on either side of the middle.
uint8_t* DrawContextDX::AddPlusMarkerVertices(uint8_t* w, int x, int y, int r) const
{
    w = WriteWindowVertex(w, float(x), float(y - r), m_nVertexColor);
    w = WriteWindowVertex(w, float(x), float(y + r + 1), m_nVertexColor);
    w = WriteWindowVertex(w, float(x - r), float(y), m_nVertexColor);
    return WriteWindowVertex(w, float(x + r + 1), float(y), m_nVertexColor);
}

// Left, top, right, bottom: the corners go round the figure, as the index tables kOutline and
// kFilled expect.
uint8_t* DrawContextDX::AddDiamondMarkerVertices(uint8_t* w, int x, int y, int r) const
{
    w = WriteWindowVertex(w, float(x - r), float(y), m_nVertexColor);
    w = WriteWindowVertex(w, float(x), float(y - r), m_nVertexColor);
    w = WriteWindowVertex(w, float(x + r), float(y), m_nVertexColor);
    return WriteWindowVertex(w, float(x), float(y + r), m_nVertexColor);
}

// The two diagonals as separate segments of a line list.
uint8_t* DrawContextDX::AddCrossMarkerVertices(uint8_t* w, int x, int y, int r) const
{
    w = WriteWindowVertex(w, float(x - r), float(y - r), m_nVertexColor);
    w = WriteWindowVertex(w, float(x + r), float(y + r), m_nVertexColor);
    w = WriteWindowVertex(w, float(x + r), float(y - r), m_nVertexColor);
    return WriteWindowVertex(w, float(x - r), float(y + r), m_nVertexColor);
}

// ---------------------------------------------------------------- tessellation

void DrawContextDX::BeginTessPolygon()
{
    // Makes every record handed out by TessCombine free again, so none may be used beyond the
    // polygon it was made for. Each block is pushed backwards so that its first record comes out
    // first.
    m_TessFree.clear();
    for (auto& block : m_TessBlocks)
        for (int i = 7; i >= 0; --i) m_TessFree.push_back(&block[i]);
    m_TessList.clear();
}

void DrawContextDX::TessBegin(unsigned kind)
{
    // The tessellator's triangles, strip and fan are 4, 5 and 6, as the device's.
    if (kind < 4 || kind > 6) return;
    m_nTessType = int(kind);
    m_TessList.clear();
}

DrawContextDX::TessRecord* DrawContextDX::TessCombine(const double position[3], TessRecord* const neighbours[4],
                                                      const float weights[4])
{
    // When the free records run out, a block of 8 is added. The blocks are separate allocations,
    // so records already given to GLU stay put while the vector grows.
    if (m_TessFree.empty()) {
        m_TessBlocks.push_back(std::make_unique<TessRecord[]>(8));
        for (int i = 7; i >= 0; --i) m_TessFree.push_back(&m_TessBlocks.back()[i]);
    }
    TessRecord* r = m_TessFree.back();
    m_TessFree.pop_back();
    r->x = position[0], r->y = position[1], r->z = position[2];
    r->u = r->v = 0;
    // The new vertex arises where edges meet, and its texture coordinates are the weighted sum of
    // up to four neighbours; unused ones are null. Halves of u = 0 and u = 2 give 1.
    for (int i = 0; i < 4; ++i)
        if (neighbours[i]) {
            r->u += weights[i] * neighbours[i]->u;
            r->v += weights[i] * neighbours[i]->v;
        }
    return r;
}

// Writes one finished strip, fan or list in the format its variant calls for. A polygon may
// produce several, each with its own call.
void DrawContextDX::TessEnd(TessVariant variant, const float* normal)
{
    const auto n = uint32_t(m_TessList.size());
    if (n == 0) return;
    // Indexed by the variant, so the order here is bound to the values of TessVariant.
    static constexpr int kFormats[6] = {1, 3, 5, 6, 2, 4};
    const bool lit = variant == TessLit || variant == TessLitTextured;
    const bool textured = variant == TessTextured || variant == TessLitTextured || variant == TessHatchedWindow;
    PreparePrimitiveColors(m_nTessType, lit);
    SetVertexFormat(kFormats[variant]);
    ApplyPass(variant == TessHatchedWindow ? *m_pPatternPass : *m_pDrawingPass, false);
    float nr[3] = {0, 0, 1};
    if (lit) {
        std::memcpy(nr, normal, sizeof nr);
        // The whole polygon is flat and shares one normal, turned towards the light at the first
        // vertex.
        const TessRecord& f = *m_TessList[0];
        const double p[3] = {f.x, f.y, f.z};
        FaceNormalToLight(p, nr);
        if (m_bLighting) {
            // The normal may arrive with any length, as TessellatePolygon does not scale it. One
            // close to zero, from a polygon without area, is left alone, since dividing by its
            // length would blow it up.
            const float len = std::sqrt(nr[0] * nr[0] + nr[1] * nr[1] + nr[2] * nr[2]);
            if (len != 1.0f && len > 1e-6f)
                for (float& c : nr) c /= len;
        }
    }
    uint8_t* w = AddVertices(m_nTessType, n);
    for (const TessRecord* r : m_TessList) {
        if (variant == TessWindow || variant == TessHatchedWindow) {
            // The half pixel is taken off here, so records must hold unshifted window positions.
            const float v[4] = {float(r->x) - 0.5f, float(r->y) - 0.5f, float(r->z), 1};
            std::memcpy(w, v, 16);
            std::memcpy(w + 16, &m_nVertexColor, 4);
            w += 20;
        } else {
            const float xyz[3] = {float(r->x), float(r->y), float(r->z)};
            std::memcpy(w, xyz, 12);
            w += 12;
            if (lit) {
                std::memcpy(w, nr, 12);
                std::memcpy(w + 12, &m_nLitDiffuse, 4);
                std::memcpy(w + 16, &m_nLitSpecular, 4);
                w += 20;
            } else {
                std::memcpy(w, &m_nVertexColor, 4);
                w += 4;
            }
        }
        // Comes last in each layout that has texture coordinates, behind the colours.
        if (textured) {
            const float uv[2] = {r->u, r->v};
            std::memcpy(w, uv, 8);
            w += 8;
        }
    }
}

// ---------------------------------------------------------------- solids for sorting

void DrawContextDX::DrawSortSolids(int outline, const uint32_t*)
{
    // Draws the collected solids either as outlines or as fills, with the depth check on so they
    // hide one another properly, and puts the old setting back. The pen or brush of the last solid
    // stays set.
    const bool depth = m_pDrawingPass->m_bDepthCheck;
    SetDepthCheck(true);
    for (Zeichna::CDxfSolid* s : m_SortList) {
        const Tensa::Vector3f* c = s->GetPoints();
        if (outline) {
            SetPen({0, 0, s->GetColor()});
            DrawPolyline(4, c, true, 0);
        } else {
            SetBrush({0, 0, s->GetFillColor()});
            // The quadrilateral is split along the diagonal from corner 0 to corner 2.
            const Tensa::Vector3f tri[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
            DrawTriangles(2, tri, sizeof(Tensa::Vector3f), nullptr, 0, 0);
        }
    }
    // The list is used up: solids must be collected again for the next call.
    m_SortList.clear();
    SetDepthCheck(depth);
}

// ---------------------------------------------------------------- text

bool EqualFontStyles(const Zeichna::FontStyle& a, const Zeichna::FontStyle& b)
{
    // Leaves out hashCode, which is derived from the other fields and may be 0 for not yet
    // computed. Face names are compared over at most 32 characters, so they need no terminating
    // zero.
    return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
           a.orientation == b.orientation && a.weight == b.weight && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.charSet == b.charSet &&
           a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision && a.quality == b.quality &&
           a.pitchAndFamily == b.pitchAndFamily && std::wcsncmp(a.faceName, b.faceName, 32) == 0;
}

void DrawContextDX::SetFont(const Zeichna::FontStyle& font)
{
    // Splits a request into a font to be made and a scale and angle applied when drawing, so that
    // many sizes and every angle share few fonts.
    Zeichna::FontStyle style = font;
    if (HasOrthoProjection()) {
        // Glyphs are made 7 to 72 pixels high; the rest is scaling.
        int32_t h = font.height == 0 ? 14 : std::abs(font.height);
        // A height of 144 becomes a font of 72 with scale 2, a height of 5 a font of 7 with scale
        // 5/7.
        if (h > 72) {
            m_fTextScale = float(h) * (1.0f / 72);
            h = 72;
            // Zero marks the hash as out of date after a change to the style; PrepareFont computes
            // it again.
            style.hashCode = 0;
        } else if (h < 7) {
            m_fTextScale = float(h) * (1.0f / 7);
            h = 7;
            style.hashCode = 0;
        } else {
            m_fTextScale = 1.0f;
        }
        // The sign is kept, since it is part of how the height was asked for.
        style.height = font.height < 0 ? -h : h;
    } else {
        // Outside an orthographic projection fonts are made at 72 and scaled in world units: a
        // height of 1000 gives 72 * 1000 / 72000 = 1 unit.
        m_fTextScale = float(font.height) * (1.0f / 72000);
        style.height = 72;
        style.hashCode = 0;
    }
    if (font.escapement != 0) {
        // Escapement counts tenths of a degree, so 900 gives a quarter turn. It is removed from
        // the style because DrawTextW does the turning.
        m_fTextAngle = float(double(font.escapement) * M_PI / 1800.0);
        style.escapement = style.orientation = 0;
        style.hashCode = 0;
    } else {
        m_fTextAngle = 0.0f;
    }
    // Scale and angle are already set at this point, so the same font can be kept when only they
    // have changed.
    if (EqualFontStyles(style, m_FontStyle)) return;
    m_FontStyle = style;
    // PrepareFont makes the font anew when text is next measured or drawn.
    m_pTextureFont = nullptr;
    m_pOutlineFont = nullptr;
}

int DrawContextDX::SetTextAlign(int align)
{
    const int old = m_nTextAlign;
    m_nTextAlign = align;
    return old;
}

dx::Font* DrawContextDX::PrepareFont(const wchar_t* text, int length)
{
    // Returns the font for the present style, making it on first use. Texture and outline fonts
    // have a slot each, so switching between the two kinds throws neither away.
    const bool texture = UsesTextureFont();
    util::ref_ptr<dx::Font>& slot = texture ? m_pTextureFont : m_pOutlineFont;
    if (!slot) {
        const Zeichna::FontStyle& s = m_FontStyle;
        // The hash goes into the font's name, so it must be computed before the name is built.
        if (s.hashCode == 0) s.UpdateHashCode();
        char name[16];
        std::snprintf(name, sizeof name, texture ? "$Tfnt%08x" : "$Ofnt%08x", unsigned(s.hashCode));
        const auto make = [&](const std::wstring& face) {
            util::ref_ptr<dx::Font> f =
                texture ? g_pFontManager->CreateTextureFont(name, m_pGroup, s.height, s.weight, s.italic != 0, true,
                                                            s.pitchAndFamily, s.charSet, face)
                        : g_pFontManager->CreateOutlineFont(name, m_pGroup, s.height, s.weight, s.italic != 0,
                                                            s.pitchAndFamily, s.charSet, face);
            if (f->GetUseCount() == 0) f->Load();
            return f;
        };
        const std::wstring face(s.faceName, wcsnlen(s.faceName, 32));
        // If Arial fails as well, the exception leaves this method and the slot stays empty, so
        // the next call tries again.
        try {
            slot = make(face);
        } catch (...) {
            // A texture font falls back to the default font, an outline font to Arial, once.
            if (texture)
                slot = g_pFontManager->GetDefaultFont();
            else
                slot = make(L"Arial");
        }
    }
    // Gives the font a chance to get these characters ready before they are measured or drawn.
    if (text && length > 0) slot->PrepareText(text, size_t(length));
    return slot.get();
}

Tensa::Vector2f DrawContextDX::GetStrSize(const wchar_t* text, int length)
{
    // Measures at the height the font was made for and multiplies by the scale. A null text has no
    // width but still the line's height; a negative length counts as 0.
    dx::Font* font = PrepareFont(text, length);
    const float width = text ? m_fTextScale * float(font->GetTextWidth(text, size_t(std::max(length, 0)))) : 0.0f;
    return Tensa::Vector2f(width, m_fTextScale * float(font->GetLineHeight()));
}

void DrawContextDX::AddGlyphQuad(float x, float y, float width, float height, float u, float v, float texelWidth,
                                 float texelHeight)
{
    // Fills the last six vertices, which DrawTextW has already counted, or gives them back. x and
    // y are in glyph units and pass through the text transform.
    const float(&m)[3][3] = m_TextTransform.matrix.m;
    const Tensa::Vector3f& t = m_TextTransform.translation;
    // Corner 0 is top left, 1 bottom left, 2 top right and 3 bottom right.
    const float cx[4] = {x, x, x + width, x + width}, cy[4] = {y, y + height, y, y + height};
    float X[4], Y[4];
    bool outside = false;
    for (int i = 0; i < 4; ++i) {
        X[i] = m[0][0] * cx[i] + m[0][1] * cy[i] + t.x;
        Y[i] = m[1][0] * cx[i] + m[1][1] * cy[i] + t.y;
        outside |= X[i] < m_fGuardBand[0] || X[i] > m_fGuardBand[2] || Y[i] < m_fGuardBand[1] || Y[i] > m_fGuardBand[3];
    }
    if (outside) {
        // Pre-transformed vertices beyond the guard band would be drawn wrongly.
        m_nNextOffset -= 6 * m_pVertexBuffer->GetVertexSize();
        // Offset and count must shrink together, or the replay would lose its place in the buffer.
        // The room goes to the next glyph.
        m_Commands[m_nLastCommand + 1] -= 6;
        return;
    }
    // Atlas positions come in texels and are scaled by the texel size of the texture in the
    // applied pass. If no such texture is found they stay as they are.
    float su = 1, sv = 1;
    if (m_pAppliedPass)
        if (const dx::TextureUnitState* unit = m_pAppliedPass->GetFirstTextureUnit())
            if (!unit->GetFrames().empty())
                if (auto* tex = dynamic_cast<dx::Texture2D*>(unit->GetFrames()[0].m_pTexture.get()))
                    su = tex->GetTexelWidth(), sv = tex->GetTexelHeight();
    const float left = u * su, top = v * sv, right = (u + texelWidth) * su, bottom = (v + texelHeight) * sv;
    struct Corner {
        int i;
        float u, v;
    };
    // Two triangles, 0-3-1 and 2-3-0, sharing the diagonal from top left to bottom right.
    const Corner order[6] = {{0, left, top},  {3, right, bottom}, {1, left, bottom},
                             {2, right, top}, {3, right, bottom}, {0, left, top}};
    // The six vertices of 28 bytes lie just before m_nNextOffset, because their room was added
    // before this call.
    uint8_t* w = m_pVertexWrite + (m_nNextOffset - m_nLockOffset) - 6 * 28;
    for (const Corner& c : order) {
        const float p[4] = {X[c.i], Y[c.i], 0, 1};
        std::memcpy(w, p, 16);
        std::memcpy(w + 16, &m_nVertexColor, 4);
        const float uv[2] = {c.u, c.v};
        std::memcpy(w + 20, uv, 8);
        w += 28;
    }
}

// ---------------------------------------------------------------- line primitives

void DrawContextDX::PrepareLines(int format)
{
    // The common start of line figures: pen colour and no lighting, then the format, then the
    // pass. AddVertices may follow directly.
    PreparePrimitiveColors(2, false);
    SetVertexFormat(format);
    ApplyPass(*m_pDrawingPass, false);
}

uint32_t DrawContextDX::MaxListVertices(int format, uint32_t perPrimitive) const
{
    // The most vertices of a format that fit into the whole buffer, cut down to complete
    // primitives. With 32000 bytes and 32 per vertex there is room for 1000, which leaves 999 for
    // triangles.
    const uint32_t n = m_pVertexBuffer->GetSize() / kFormatSizes[format - 1];
    return n - n % perPrimitive;
}

void DrawContextDX::DrawLineT(int x1, int y1, int x2, int y2)
{
    PrepareLines(2);
    uint8_t* w = AddVertices(2, 2);
    // Half a pixel back: Direct3D samples pixel centres.
    w = WriteWindowVertex(w, float(x1) - 0.5f, float(y1) - 0.5f, m_nVertexColor);
    WriteWindowVertex(w, float(x2) - 0.5f, float(y2) - 0.5f, m_nVertexColor);
}

void DrawContextDX::DrawLineT(POINT a, POINT b)
{
    DrawLineT(int(a.x), int(a.y), int(b.x), int(b.y));
}

void DrawContextDX::DrawPolylineT(size_t count, const POINT* pts, bool closed)
{
    // Closing repeats the first point, so 4 points make a strip of 5 vertices. The strip is
    // written in one piece; if it is larger than the buffer, AddVertices raises an error.
    if (count < 2) return;
    PrepareLines(2);
    const auto m = uint32_t(count + (closed ? 1 : 0));
    uint8_t* w = AddVertices(3, m);
    for (size_t i = 0; i < count; ++i)
        w = WriteWindowVertex(w, float(pts[i].x) - 0.5f, float(pts[i].y) - 0.5f, m_nVertexColor);
    if (closed) WriteWindowVertex(w, float(pts[0].x) - 0.5f, float(pts[0].y) - 0.5f, m_nVertexColor);
}

namespace {

template <class P>
void PointOf(const P& p, float z, bool flat, float out[3])
{
    // Decided at compile time by whether the point type has a z. Spatial points use their own and
    // ignore the argument.
    if constexpr (requires { p.z; }) {
        out[0] = float(p.x), out[1] = float(p.y), out[2] = float(p.z);
    } else {
        out[0] = float(p.x), out[1] = float(p.y), out[2] = z;
    }
    (void)flat;
}

} // namespace

template <class P>
void DrawContextDX::PolylineOf(size_t count, const P* pts, float z, bool closed, bool flat)
{
    // Draws through the line batch or as one command, and leaves the pen on the last point, or on
    // the first if closed.
    if (count < 2) return;
    m_nVertexColor = ToARGB(m_crPen);
    float a[3], b[3];
    if (m_bBatchingLines) {
        for (size_t i = 0; i + 1 < count; ++i) {
            PointOf(pts[i], z, flat, a);
            PointOf(pts[i + 1], z, flat, b);
            DrawLineInBatch(a, b);
        }
        // The batch takes single segments, so the closing one is added by hand.
        if (closed) {
            PointOf(pts[0], z, flat, a);
            PointOf(pts[count - 1], z, flat, b);
            DrawLineInBatch(a, b);
        }
    } else {
        PrepareLines(1);
        const auto m = uint32_t(count + (closed ? 1 : 0));
        // Two points go out as a line list, which can merge with its neighbours; a strip would
        // need a command of its own.
        uint8_t* w = AddVertices(m == 2 ? 2 : 3, m);
        for (size_t i = 0; i < m; ++i) {
            // In a closed line i reaches count once, and that extra vertex is the first point
            // again.
            PointOf(pts[i < count ? i : 0], z, flat, a);
            WriteColourVertex(w, a[0], a[1], a[2], m_nVertexColor);
        }
    }
    PointOf(pts[closed ? 0 : count - 1], z, flat, m_fPen);
    if (flat) m_fPen[2] = 0;
}

// The outline of a face turned away is drawn as well: no back-face mode here.
void DrawContextDX::DrawPolyline(size_t count, const Tensa::Vector3d* pts, bool closed, int)
{
    PolylineOf(count, pts, 0, closed, false);
}

void DrawContextDX::DrawPolyline(size_t count, const Tensa::Vector3f* pts, bool closed, int)
{
    PolylineOf(count, pts, 0, closed, false);
}

void DrawContextDX::DrawPolyline(size_t count, const Tensa::Vector2d* pts, double z, bool closed)
{
    PolylineOf(count, pts, float(z), closed, true);
}

void DrawContextDX::DrawPolyline(size_t count, const Tensa::Vector2f* pts, float z, bool closed)
{
    PolylineOf(count, pts, z, closed, true);
}

// Segment lists always go to the command list, in parts when larger than the buffer.
void DrawContextDX::DrawLines(size_t count, const Tensa::Vector3d* pts)
{
    // An even number, so no segment is cut in two where the list is divided.
    const uint32_t most = MaxListVertices(1, 2);
    size_t n = 2 * count, i = 0;
    // With 10 vertices and room for 4, the parts are 4, 4 and 2. A count of 0 still runs once and
    // leaves a command of 0 vertices at most, which the replay skips.
    do {
        const auto part = uint32_t(std::min<size_t>(n - i, most));
        DrawPrimitiveN3d(2, part, reinterpret_cast<const double*>(pts + i), sizeof *pts, nullptr, 0);
        i += part;
    } while (i < n);
}

void DrawContextDX::DrawLines(size_t count, const Tensa::Vector3f* pts)
{
    const uint32_t most = MaxListVertices(1, 2);
    size_t n = 2 * count, i = 0;
    do {
        const auto part = uint32_t(std::min<size_t>(n - i, most));
        DrawPrimitiveN3f(2, part, reinterpret_cast<const float*>(pts + i), sizeof *pts, nullptr, 0);
        i += part;
    } while (i < n);
}

void DrawContextDX::DrawLines(size_t count, const Tensa::Vector2d* pts, double z)
{
    const uint32_t most = MaxListVertices(1, 2);
    size_t n = 2 * count, i = 0;
    do {
        const auto part = uint32_t(std::min<size_t>(n - i, most));
        DrawPrimitive2d(2, part, reinterpret_cast<const double*>(pts + i), sizeof *pts, z);
        i += part;
    } while (i < n);
}

void DrawContextDX::DrawLines(size_t count, const Tensa::Vector2f* pts, float z)
{
    const uint32_t most = MaxListVertices(1, 2);
    size_t n = 2 * count, i = 0;
    do {
        const auto part = uint32_t(std::min<size_t>(n - i, most));
        DrawPrimitive2f(2, part, reinterpret_cast<const float*>(pts + i), sizeof *pts, z);
        i += part;
    } while (i < n);
}

// ---------------------------------------------------------------- triangles

namespace {

// Four triangles need 12 vertices as a list, but 6 as a strip or fan, where each triangle after
// the first adds one.
uint32_t VerticesFor(int type, size_t triangles)
{
    return uint32_t(type == 4 ? 3 * triangles : triangles + 2);
}

} // namespace

template <class P>
void DrawContextDX::Triangles2(int type, size_t count, const P* pts, double z, size_t stride)
{
    // A stride of 0 means points packed one behind the other.
    if (stride == 0) stride = sizeof(P);
    using T = decltype(pts->x);
    const uint32_t n = VerticesFor(type, count);
    // The largest format a fill may take: lit vertices of 32 bytes.
    const uint32_t most = type == 4 ? MaxListVertices(5, 3) : n;
    uint32_t i = 0;
    do {
        const uint32_t part = std::min(n - i, most);
        const auto* at = reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(pts) + size_t(i) * stride);
        // The point type picks the float or double path, so doubles are not narrowed before they
        // are transformed.
        if constexpr (std::is_same_v<T, float>)
            DrawPrimitive2f(type, part, at, stride, float(z));
        else
            DrawPrimitive2d(type, part, at, stride, z);
        i += part;
    } while (i < n);
}

template <class P>
void DrawContextDX::Triangles3(int type, size_t count, const P* pts, size_t stride, const P* normals,
                               size_t normalStride)
{
    // Points and normals have separate strides, each with 0 for packed.
    if (stride == 0) stride = sizeof(P);
    if (normalStride == 0) normalStride = sizeof(P);
    using T = decltype(pts->x);
    const uint32_t n = VerticesFor(type, count);
    const uint32_t most = type == 4 ? MaxListVertices(5, 3) : n;
    uint32_t i = 0;
    do {
        const uint32_t part = std::min(n - i, most);
        const auto* at = reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(pts) + size_t(i) * stride);
        // The normals advance by the same index as the points, so each part starts with the normal
        // of its first vertex. Null stays null and leads to an unlit fill.
        const auto* nat =
            normals ? reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(normals) + size_t(i) * normalStride)
                    : nullptr;
        if constexpr (std::is_same_v<T, float>)
            DrawPrimitiveN3f(type, part, at, stride, nat, normalStride);
        else
            DrawPrimitiveN3d(type, part, at, stride, nat, normalStride);
        i += part;
    } while (i < n);
}

// The methods from here to DrawTriangleFan differ in point type and primitive type alone: 4 for a
// list, 5 for a strip, 6 for a fan. The count is of triangles, not of vertices, and the unnamed
// last argument has no effect.
void DrawContextDX::DrawTriangles(size_t count, const Tensa::Vector3d* pts, size_t stride,
                                  const Tensa::Vector3d* normals, size_t normalStride, int)
{
    Triangles3(4, count, pts, stride, normals, normalStride);
}

void DrawContextDX::DrawTriangles(size_t count, const Tensa::Vector3f* pts, size_t stride,
                                  const Tensa::Vector3f* normals, size_t normalStride, int)
{
    Triangles3(4, count, pts, stride, normals, normalStride);
}

void DrawContextDX::DrawTriangles(size_t count, const Tensa::Vector2d* pts, double z, size_t stride)
{
    Triangles2(4, count, pts, z, stride);
}

void DrawContextDX::DrawTriangles(size_t count, const Tensa::Vector2f* pts, float z, size_t stride)
{
    Triangles2(4, count, pts, z, stride);
}

void DrawContextDX::DrawTriangleStrip(size_t count, const Tensa::Vector3d* pts, size_t stride,
                                      const Tensa::Vector3d* normals, size_t normalStride, int)
{
    Triangles3(5, count, pts, stride, normals, normalStride);
}

void DrawContextDX::DrawTriangleStrip(size_t count, const Tensa::Vector3f* pts, size_t stride,
                                      const Tensa::Vector3f* normals, size_t normalStride, int)
{
    Triangles3(5, count, pts, stride, normals, normalStride);
}

void DrawContextDX::DrawTriangleStrip(size_t count, const Tensa::Vector2d* pts, double z, size_t stride)
{
    Triangles2(5, count, pts, z, stride);
}

void DrawContextDX::DrawTriangleStrip(size_t count, const Tensa::Vector2f* pts, float z, size_t stride)
{
    Triangles2(5, count, pts, z, stride);
}

void DrawContextDX::DrawTriangleFan(size_t count, const Tensa::Vector3d* pts, size_t stride,
                                    const Tensa::Vector3d* normals, size_t normalStride, int)
{
    Triangles3(6, count, pts, stride, normals, normalStride);
}

void DrawContextDX::DrawTriangleFan(size_t count, const Tensa::Vector3f* pts, size_t stride,
                                    const Tensa::Vector3f* normals, size_t normalStride, int)
{
    Triangles3(6, count, pts, stride, normals, normalStride);
}

void DrawContextDX::DrawTriangleFan(size_t count, const Tensa::Vector2d* pts, double z, size_t stride)
{
    Triangles2(6, count, pts, z, stride);
}

void DrawContextDX::DrawTriangleFan(size_t count, const Tensa::Vector2f* pts, float z, size_t stride)
{
    Triangles2(6, count, pts, z, stride);
}

// ---------------------------------------------------------------- polygons

namespace {

// Plain functions, as GLU's C interface needs. The data pointer is the context given to
// gluTessBeginPolygon, and each vertex pointer is a TessRecord.
struct TessCallbacks {
    static void Begin(GLenum kind, void* data) { static_cast<DrawContextDX*>(data)->TessBegin(unsigned(kind)); }
    static void Vertex(void* record, void* data)
    {
        static_cast<DrawContextDX*>(data)->TessVertex(static_cast<DrawContextDX::TessRecord*>(record));
    }
    static void Combine(GLdouble position[3], void* neighbours[4], GLfloat weights[4], void** out, void* data)
    {
        // GLU hands back the record pointers it was given as vertex data, so the cast restores
        // their true type.
        auto* const* n = reinterpret_cast<DrawContextDX::TessRecord* const*>(neighbours);
        *out = static_cast<DrawContextDX*>(data)->TessCombine(position, n, weights);
    }
    static void End(void* data);
};

} // namespace

// Splits the outline in m_TessInput, which the caller fills beforehand, into triangles. GLU calls
// back into this object while it works, and each finished piece is written by TessEnd.
void DrawContextDX::TessellatePolygon(int format, bool spatial)
{
    if (!g_pTessellator) dx::DxError::_Raise(D3DERR_NOTAVAILABLE);
    BeginTessPolygon();
    switch (format) {
    case 2: m_nTessVariant = TessWindow; break;
    case 4: m_nTessVariant = TessHatchedWindow; break;
    // With lighting on, formats 3 and 1 switch to their lit variants; the window formats have no
    // normals and stay as they are.
    case 3: m_nTessVariant = m_bLighting ? TessLitTextured : TessTextured; break;
    default: m_nTessVariant = m_bLighting ? TessLit : TessColour; break;
    }
    m_TessNormal[0] = m_TessNormal[1] = 0, m_TessNormal[2] = 1;
    if (spatial) {
        // GLU keeps its normal to itself: Newell's, from the vertices; its sign does not matter.
        double n[3] = {0, 0, 0};
        const size_t count = m_TessInput.size();
        // Sums over all edges, the last one leading back to the first vertex. The result stands at
        // right angles to the polygon and is twice its area long: a unit square in the ground
        // plane gives 2 in z. TessEnd brings it to length 1.
        for (size_t i = 0; i < count; ++i) {
            const TessRecord& a = m_TessInput[i];
            const TessRecord& b = m_TessInput[(i + 1) % count];
            n[0] += (a.y - b.y) * (a.z + b.z);
            n[1] += (a.z - b.z) * (a.x + b.x);
            n[2] += (a.x - b.x) * (a.y + b.y);
        }
        for (int i = 0; i < 3; ++i) m_TessNormal[i] = float(n[i]);
    }
    GLUtesselator* tess = g_pTessellator->Get();
    using Callback = _GLUfuncptr;
    // Set anew for every polygon, since the tessellator is shared through g_pTessellator. With
    // boundary-only off, GLU delivers filled triangles.
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    // Under the odd rule an area enclosed twice by the outline is left open.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&TessCallbacks::Begin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&TessCallbacks::Vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&TessCallbacks::End));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&TessCallbacks::Combine));
    // With an edge flag callback GLU would deliver nothing but separate triangles; without one it
    // may use the shorter strips and fans.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, nullptr);
    gluTessBeginPolygon(tess, this);
    // A zero normal makes GLU find the plane itself. Flat input is known to lie in the x-y plane,
    // so the work is saved.
    if (spatial)
        gluTessNormal(tess, 0, 0, 0);
    else
        gluTessNormal(tess, 0, 0, 1);
    gluTessBeginContour(tess);
    // GLU reads x, y and z as three doubles in a row and keeps the pointers, so m_TessInput must
    // not be resized until the polygon is finished.
    for (TessRecord& r : m_TessInput) gluTessVertex(tess, &r.x, &r);
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
}

// GLU passes no more than the data pointer, so the variant and normal come from the context, where
// TessellatePolygon left them.
void TessCallbacks::End(void* data)
{
    auto* c = static_cast<DrawContextDX*>(data);
    c->TessEnd(c->CurrentTessVariant(), c->CurrentTessNormal());
}

template <class P>
void DrawContextDX::PolygonOf(size_t count, const P* pts, double z, bool flat, int cull)
{
    // Fills with the brush first and then draws the outline with the pen, so the outline lies on
    // top. Fewer than three points draw nothing at all.
    if (count < 3) return;
    if (m_bBrushVisible) {
        const bool hatched = m_nHatch >= 0;
        constexpr bool spatialInput = requires(const P& p)
        {
            p.z;
        };
        // A plain triangle needs no tessellator. A spatial one under lighting takes the long way,
        // because TessellatePolygon supplies the normal the caller did not give.
        if (count == 3 && !hatched && !(spatialInput && m_bLighting)) {
            if constexpr (spatialInput)
                Triangles3(4, 1, pts, sizeof(P), static_cast<const P*>(nullptr), 0);
            else
                Triangles2(4, 1, pts, z, sizeof(P));
        } else if (!hatched || HasOrthoProjection()) {
            m_TessInput.resize(count);
            const D3DXMATRIX& m = GetModelToWindowMatrix();
            for (size_t i = 0; i < count; ++i) {
                float q[3];
                PointOf(pts[i], float(z), flat, q);
                double pz = double(q[2]);
                if constexpr (!spatialInput) pz = z;
                TessRecord& r = m_TessInput[i];
                if (!hatched) {
                    r = {double(pts[i].x), double(pts[i].y), pz, 0, 0};
                } else {
                    const float X = m._11 * q[0] + m._21 * q[1] + m._31 * float(pz) + m._41;
                    const float Y = m._12 * q[0] + m._22 * q[1] + m._32 * float(pz) + m._42;
                    // Hatched polygons are tessellated in window coordinates, with one pattern
                    // tile per 32 pixels as in DrawPrimitive2.
                    r = {X, Y, 0, X / 32, Y / 32};
                }
            }
            // In the window the polygon is flat, so the hatched case needs no normal from its
            // vertices.
            TessellatePolygon(hatched ? 4 : 1, spatialInput && !hatched);
        }
    }
    if (m_bPenVisible) {
        if constexpr (requires(const P& p) { p.z; })
            DrawPolyline(count, pts, true, cull);
        else
            DrawPolyline(count, pts, static_cast<decltype(pts->x)>(z), true);
    }
}

void DrawContextDX::DrawPolygon(size_t count, const Tensa::Vector3d* pts, int cull)
{
    PolygonOf(count, pts, 0, false, cull);
}
void DrawContextDX::DrawPolygon(size_t count, const Tensa::Vector3f* pts, int cull)
{
    PolygonOf(count, pts, 0, false, cull);
}
void DrawContextDX::DrawPolygon(size_t count, const Tensa::Vector2d* pts, double z)
{
    PolygonOf(count, pts, z, true, 0);
}
void DrawContextDX::DrawPolygon(size_t count, const Tensa::Vector2f* pts, float z)
{
    PolygonOf(count, pts, z, true, 0);
}

void DrawContextDX::DrawPolygonT(size_t count, const POINT* pts)
{
    // The points are window pixels already, so no matrix is applied and lighting plays no part.
    if (count < 3) return;
    if (m_bBrushVisible) {
        const bool hatched = m_nHatch >= 0;
        if (count == 3) {
            // The triangle is written directly and must do by itself what TessEnd does for larger
            // polygons: colour, lighting, format, pass.
            m_nVertexColor = ToARGB(m_crBrush);
            SetPassLighting(false);
            SetVertexFormat(hatched ? 4 : 2);
            ApplyPass(hatched ? *m_pPatternPass : *m_pDrawingPass, false);
            uint8_t* w = AddVertices(4, 3);
            for (size_t i = 0; i < 3; ++i) {
                const float x = float(pts[i].x), y = float(pts[i].y);
                w = WriteWindowVertex(w, x - 0.5f, y - 0.5f, m_nVertexColor);
                if (hatched) {
                    // Taken from the unshifted pixel, so the pattern meets that of tessellated
                    // polygons: x = 16 gives 0.5 in both.
                    const float uv[2] = {x / 32, y / 32};
                    std::memcpy(w, uv, 8);
                    w += 8;
                }
            }
        } else {
            m_TessInput.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const double x = pts[i].x, y = pts[i].y;
                // Whole pixel positions; TessEnd takes off the half pixel.
                m_TessInput[i] = {x, y, 0, hatched ? float(x / 32) : 0.0f, hatched ? float(y / 32) : 0.0f};
            }
            TessellatePolygon(hatched ? 4 : 2, false);
        }
    }
    if (m_bPenVisible) DrawPolylineT(count, pts, true);
}

// ---------------------------------------------------------------- solids

void DrawContextDX::RepeatFactors(const Tensa::Vector3f* c, float lengthU, float lengthV, float& ru, float& rv)
{
    // How often a picture repeats along the edges from corner 0 to corner 1 and from corner 0 to
    // corner 3. The negated test also sends sizes that are not numbers to the default of 1.
    ru = rv = 1.0f;
    if (!(lengthU > 0.001f && lengthV > 0.001f)) return;
    const auto edge = [](const Tensa::Vector3f& a, const Tensa::Vector3f& b) {
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    // Whole repeats between 1 and 100: an edge of 10 with tiles of 3 gives 3, an edge of 2 gives 0
    // and is raised to 1.
    const auto cut = [](float r) { return std::clamp(std::trunc(r), 1.0f, 100.0f); };
    ru = cut(edge(c[0], c[1]) / lengthU);
    rv = cut(edge(c[0], c[3]) / lengthV);
}

void DrawContextDX::DrawSolid(const Tensa::Vector3f* corners, const Tensa::Vector3f* normals,
                              const Tensa::Vector2f* textureCoords, Zeichna::CTextureEntry* entry, float tileWidth,
                              float tileHeight, bool transparent, unsigned char)
{
    // Draws one quadrilateral, textured, plain or hatched, and then its outline. The texture is
    // set first because the choice of format below depends on it.
    SetTexture(entry ? entry->GetDXTexture() : nullptr);
    SetFillColors(true);
    SetPassLighting(true);
    const bool lit = m_bLighting && normals;
    float turned[4][3] = {};
    if (lit)
        for (int i = 0; i < 4; ++i) {
            // Copies, since FaceNormalToLight changes the normal in place and the caller's are
            // constant.
            turned[i][0] = normals[i].x, turned[i][1] = normals[i].y, turned[i][2] = normals[i].z;
            FaceNormalToLight(&corners[i].x, turned[i]);
        }
    // Two triangles, 0-1-2 and 3-0-2, along the diagonal from corner 0 to corner 2.
    static constexpr int kOrder[6] = {0, 1, 2, 3, 0, 2};
    // The picture is used with solid fill alone; in wireframe or point mode the solid is drawn in
    // plain colour.
    const bool textured = m_pTexture && m_pDrawingPass->m_nFillMode == D3DFILL_SOLID;
    // DrawPolygon draws the outline too, so the method must end here or the outline would come
    // twice.
    if (!textured && m_nHatch >= 0 && HasOrthoProjection()) {
        DrawPolygon(4, corners, 0);
        return;
    }
    float ru = 1, rv = 1;
    if (textured) {
        RepeatFactors(corners, tileWidth, tileHeight, ru, rv);
        // The texture's own scale comes on top of the repeats, as in the other picture methods.
        ru *= m_pTexture->m_fScaleU;
        rv *= m_pTexture->m_fScaleV;
        SetVertexFormat(lit ? 6 : 3);
        // Transparent pictures need blending even if the brush's alpha byte is 0, which ApplyPass
        // would otherwise take as opaque.
        ApplyPass(*m_pDrawingPass, transparent);
    } else {
        SetVertexFormat(lit ? 5 : 1);
        ApplyPass(*m_pDrawingPass, false);
    }
    uint8_t* w = AddVertices(4, 6);
    for (int k : kOrder) {
        std::memcpy(w, &corners[k].x, 12);
        w += 12;
        if (lit) {
            std::memcpy(w, turned[k], 12);
            std::memcpy(w + 12, &m_nLitDiffuse, 4);
            std::memcpy(w + 16, &m_nLitSpecular, 4);
            w += 20;
        } else {
            std::memcpy(w, &m_nVertexColor, 4);
            w += 4;
        }
        if (textured) {
            // Without coordinates every corner samples the texture's origin.
            const float uv[2] = {textureCoords ? textureCoords[k].x * ru : 0,
                                 textureCoords ? textureCoords[k].y * rv : 0};
            std::memcpy(w, uv, 8);
            w += 8;
        }
    }
    if (m_bPenVisible) DrawPolyline(4, corners, true, 0);
}

// ---------------------------------------------------------------- points and grid

template <class P>
void DrawContextDX::PointsOf(size_t count, const P* pts, float z, size_t stride, const uint32_t* colors,
                             size_t colorStride)
{
    if (count == 0) return;
    if (stride == 0) stride = sizeof(P);
    // Points are opaque: the alpha byte is dropped.
    const auto opaque = [](uint32_t c) { return ToARGB(c) & 0x00FFFFFFu; };
    // With alpha 0 in this colour, ApplyPass switches blending off.
    m_nVertexColor = opaque(colors ? colors[0] : m_crPen);
    SetPassLighting(false);
    SetVertexFormat(1);
    ApplyPass(*m_pDrawingPass, false);
    // A colour stride of 0 means one colour for all points, unlike the point stride, where 0 means
    // packed.
    const bool own = colors && colorStride != 0 && count > 1;
    // Points can be divided anywhere, so each part may fill the whole buffer.
    const uint32_t most = MaxListVertices(1, 1);
    size_t i = 0;
    do {
        const auto part = uint32_t(std::min<size_t>(count - i, most));
        uint8_t* w = AddVertices(1, part);
        m_bLineContinues = false;
        // i runs on through the parts and picks point and colour, while k counts within the part.
        for (uint32_t k = 0; k < part; ++k, ++i) {
            const P& p = *reinterpret_cast<const P*>(reinterpret_cast<const uint8_t*>(pts) + i * stride);
            float q[3];
            PointOf(p, z, true, q);
            const D3DCOLOR c = own ? opaque(*reinterpret_cast<const uint32_t*>(
                                         reinterpret_cast<const uint8_t*>(colors) + i * colorStride))
                                   : m_nVertexColor;
            WriteColourVertex(w, q[0], q[1], q[2], c);
        }
    } while (i < count);
}

void DrawContextDX::DrawPoints(size_t count, const Tensa::Vector3d* pts, size_t stride, const uint32_t* colors,
                               size_t colorStride)
{
    PointsOf(count, pts, 0, stride, colors, colorStride);
}

void DrawContextDX::DrawPoints(size_t count, const Tensa::Vector3f* pts, size_t stride, const uint32_t* colors,
                               size_t colorStride)
{
    PointsOf(count, pts, 0, stride, colors, colorStride);
}

void DrawContextDX::DrawPoints(size_t count, const Tensa::Vector2d* pts, double z, size_t stride,
                               const uint32_t* colors, size_t colorStride)
{
    PointsOf(count, pts, float(z), stride, colors, colorStride);
}

void DrawContextDX::DrawPoints(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, const uint32_t* colors,
                               size_t colorStride)
{
    PointsOf(count, pts, z, stride, colors, colorStride);
}

void DrawContextDX::DrawGrid(float x0, float y0, float w, float h, float dx, float dy, uint32_t color)
{
    // The colour is set and its alpha cleared before ApplyPass, so the grid is drawn without
    // blending. The spacings dx and dy must be greater than 0, since they divide below.
    m_nVertexColor = ToARGB(color) & 0x00FFFFFFu;
    SetPassLighting(false);
    SetVertexFormat(1);
    ApplyPass(*m_pDrawingPass, false);
    // The first multiples of the spacings at or beyond the corner.
    float fx = x0 - std::fmod(x0, dx);
    // For x0 = 7 and dx = 5 the remainder is 2, which gives 5 and then 10. For x0 = -7 it is -2
    // and gives -5, which already lies within.
    if (fx < x0) fx += dx;
    float fy = y0 - std::fmod(y0, dy);
    if (fy < y0) fy += dy;
    // Both ends count: a width of 20 with a spacing of 5 makes 5 columns.
    const auto columns = uint32_t(w / dx) + 1, rows = uint32_t(h / dy) + 1;
    for (uint32_t i = 0; i < columns; ++i) {
        // Each column is a request of its own, but the point lists merge into one command as long
        // as the lock lasts.
        uint8_t* out = AddVertices(1, rows);
        m_bLineContinues = false;
        for (uint32_t j = 0; j < rows; ++j)
            WriteColourVertex(out, fx + float(i) * dx, fy + float(j) * dy, 0, m_nVertexColor);
    }
}

// ---------------------------------------------------------------- indexed primitives

namespace {

// An index outside its vertices would read past the caller's arrays.
bool IndicesWithin(const short* indices, size_t count, size_t limit)
{
    for (size_t i = 0; i < count; ++i)
        if (indices[i] < 0 || size_t(indices[i]) >= limit) return false;
    return true;
}

} // namespace

template <class P>
void DrawContextDX::IndexedGroup(int type, size_t indexCount, const short* indices, size_t vertexCount,
                                 const P* vertices, float z)
{
    // One index out of range drops the whole figure before anything is reserved. The caller has
    // set colour and lighting already.
    if (!IndicesWithin(indices, indexCount, vertexCount)) return;
    SetVertexFormat(1);
    ApplyPass(*m_pDrawingPass, false);
    BeginIndexedGroup(uint32_t(vertexCount), uint32_t(indexCount));
    // BeginIndexedGroup has moved m_nNextOffset past the group, so its 16-byte vertices start that
    // much earlier.
    uint8_t* w = m_pVertexWrite + (m_nNextOffset - m_nLockOffset) - vertexCount * 16;
    // The check above has ruled out negative values, so the shorts read the same as unsigned
    // 16-bit numbers.
    AddIndexedCommand(type, 0, uint32_t(vertexCount), uint32_t(indexCount), reinterpret_cast<const uint16_t*>(indices));
    for (size_t i = 0; i < vertexCount; ++i) {
        float q[3];
        PointOf(vertices[i], z, true, q);
        WriteColourVertex(w, q[0], q[1], q[2], m_nVertexColor);
    }
    EndIndexedGroup();
}

void DrawContextDX::DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                                     const Tensa::Vector3f* vertices)
{
    // The count is of lines, so there are twice as many indices.
    PreparePrimitiveColors(2, false);
    IndexedGroup(2, 2 * count, indices, vertexCount, vertices, 0);
}

void DrawContextDX::DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                                     const Tensa::Vector2f* vertices, float z)
{
    PreparePrimitiveColors(2, false);
    IndexedGroup(2, 2 * count, indices, vertexCount, vertices, z);
}

void DrawContextDX::DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount,
                                         const Tensa::Vector2f* vertices, float z)
{
    SetFillColors(true);
    SetPassLighting(true);
    IndexedGroup(4, 3 * count, indices, vertexCount, vertices, z);
}

void DrawContextDX::DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount,
                                         const Tensa::Vector3f* vertices, const short* normalIndices,
                                         const Tensa::Vector3f* normals, bool)
{
    // Lighting needs both the normals and their indices; if either is missing, the triangles are
    // drawn unlit through IndexedGroup, which shares vertices between them.
    const bool lit = m_bLighting && normals && normalIndices;
    SetFillColors(lit);
    SetPassLighting(lit);
    if (!lit) {
        IndexedGroup(4, 3 * count, indices, vertexCount, vertices, 0);
        return;
    }
    // Every corner its own normal: expanded on the processor, so every index is checked first.
    if (!IndicesWithin(indices, 3 * count, vertexCount)) return;
    for (size_t i = 0; i < 3 * count; ++i)
        if (normalIndices[i] < 0) return;
    SetVertexFormat(5);
    ApplyPass(*m_pDrawingPass, false);
    // 10000 triangles are 30000 vertices or 960000 bytes per request. Requests within one lock
    // merge into a single command again.
    constexpr size_t kChunk = 10000;
    for (size_t first = 0; first < count; first += kChunk) {
        const size_t m = std::min(kChunk, count - first);
        uint8_t* w = AddVertices(4, uint32_t(3 * m));
        for (size_t k = 3 * first; k < 3 * (first + m); ++k) {
            // Position and normal have separate indices, so one point can carry a different normal
            // in each triangle.
            const Tensa::Vector3f& p = vertices[indices[k]];
            const Tensa::Vector3f& n = normals[normalIndices[k]];
            float normal[3] = {n.x, n.y, n.z};
            FaceNormalToLight(&p.x, normal);
            std::memcpy(w, &p.x, 12);
            std::memcpy(w + 12, normal, 12);
            std::memcpy(w + 24, &m_nLitDiffuse, 4);
            std::memcpy(w + 28, &m_nLitSpecular, 4);
            w += 32;
        }
    }
}

// ---------------------------------------------------------------- pictures

void DrawContextDX::DrawTexturedPolygon(size_t count, const Tensa::Vector3d* pts, const Tensa::Vector2f* uv,
                                        Zeichna::CDXTexture* texture)
{
    // Fills a spatial polygon with a picture, multiplied by the brush colour. The texture must be
    // set before tessellating; formats 3 and 6, which TessEnd chooses for it, keep it bound.
    if (count <= 2 || !texture) return;
    SetTexture(texture);
    m_TessInput.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_TessInput[i] = {pts[i].x, pts[i].y, pts[i].z, uv[i].x * texture->m_fScaleU, uv[i].y * texture->m_fScaleV};
    TessellatePolygon(3, true);
}

void DrawContextDX::DrawTexturedPrimitiveT(int type, size_t count, const POINT* pts, const Tensa::Vector2f* uv,
                                           Zeichna::CDXTexture* texture)
{
    // Draws a picture in window pixels through the pattern pass, so it borrows the pattern's
    // texture unit instead of the context's own.
    if (!texture) return;
    PreparePrimitiveColors(type, false);
    auto* own = dynamic_cast<refact::Texture*>(texture);
    dx::Texture* engine = own ? own->m_pTexture.get() : nullptr;
    if (engine != m_pPatternTexture) {
        PassChanging();
        m_pPatternUnit->SetTexture(engine, 0);
        // The picture's own alpha counts only under a fully opaque brush.
        m_pPatternUnit->m_nAlphaOp = (m_nVertexColor >> 24) == 0xFF ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2;
        // In the first texture stage D3DTA_CURRENT is the vertex colour, so the second argument
        // stands for the brush's alpha.
        m_pPatternUnit->m_nAlphaArg1 = D3DTA_TEXTURE;
        m_pPatternUnit->m_nAlphaArg2 = D3DTA_CURRENT;
        // Noted in the same place as hatches, so that a later SetBrush with a pattern sees the
        // difference and binds it again.
        m_pPatternTexture = engine;
    }
    SetVertexFormat(4);
    ApplyPass(*m_pPatternPass, false);
    uint8_t* w = AddVertices(type, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        w = WriteWindowVertex(w, float(pts[i].x) - 0.5f, float(pts[i].y) - 0.5f, m_nVertexColor);
        const float t[2] = {uv[i].x * texture->m_fScaleU, uv[i].y * texture->m_fScaleV};
        std::memcpy(w, t, 8);
        w += 8;
    }
}

// ---------------------------------------------------------------- markers

template <class P>
void DrawContextDX::MarkersOf(size_t count, const P* pts, double z, size_t stride, int s, MarkerStyle style)
{
    // Markers keep their size in pixels: each centre is carried into the window and the shape
    // built there. That is done without a perspective division, hence the need for an orthographic
    // projection.
    if (count == 0 || !HasOrthoProjection()) return;
    if (stride == 0) stride = sizeof(P);
    const bool filled = (style & MarkerFilled) != 0;
    const int shape = style & ~MarkerFilled;
    // An unknown shape leaves before any state is touched.
    if (shape != MarkerSquare && shape != MarkerDiamond && shape != MarkerCircle && shape != MarkerPlus &&
        shape != MarkerCross)
        return;
    // Filled markers take the brush's colour, open ones the pen's.
    m_nVertexColor = ToARGB(filled ? m_crBrush : m_crPen);
    SetVertexFormat(2);
    ApplyPass(*m_pDrawingPass, false);
    using T = decltype(pts->x);
    const D3DXMATRIX& m = GetModelToWindowMatrix();
    const auto window = [&](size_t i, double& X, double& Y) {
        const P& p = *reinterpret_cast<const P*>(reinterpret_cast<const uint8_t*>(pts) + i * stride);
        T q[3] = {p.x, p.y, T(z)};
        if constexpr (requires { p.z; }) q[2] = p.z;
        // Worked out in the type of the points, so doubles are narrowed only after the transform,
        // when the numbers are small.
        X = T(m._11) * q[0] + T(m._21) * q[1] + T(m._31) * q[2] + T(m._41);
        Y = T(m._12) * q[0] + T(m._22) * q[1] + T(m._32) * q[2] + T(m._42);
    };
    // A circle has twice as many sides as its radius in pixels, between 4 and 720: radius 5 gives
    // 10 sides, radius 1 gives 4.
    const int k = std::clamp(2 * s, 4, 720);
    const double cs = std::cos(2 * M_PI / k), sn = std::sin(2 * M_PI / k);
    // 2000 markers have 8000 vertices, which 16-bit indices can still reach, and at most 16000
    // indices.
    constexpr size_t kChunk = 2000;
    for (size_t first = 0; first < count; first += kChunk) {
        const size_t n = std::min(kChunk, count - first);
        uint8_t* w = nullptr;
        std::vector<uint16_t> indices;
        if (shape == MarkerSquare || shape == MarkerDiamond) {
            BeginIndexedGroup(uint32_t(4 * n), uint32_t((filled ? 6 : 8) * n));
            // The group's vertices, four of 20 bytes per marker, start that far before
            // m_nNextOffset.
            w = m_pVertexWrite + (m_nNextOffset - m_nLockOffset) - 4 * n * 20;
            indices.reserve((filled ? 6 : 8) * n);
        } else if (shape != MarkerCircle) {
            // Plus and cross are two separate segments, four vertices each, and need no indices.
            w = AddVertices(2, uint32_t(4 * n));
        }
        for (size_t i = first; i < first + n; ++i) {
            double X, Y;
            window(i, X, Y);
            if (shape == MarkerCircle) {
                // Filled circles are fans with a centre, k points and a closing one; open ones are
                // strips without the centre. Neither can merge, so each circle gets its own
                // command.
                uint8_t* c = AddVertices(filled ? 6 : 3, uint32_t(filled ? k + 2 : k + 1));
                if (filled) c = WriteWindowVertex(c, float(X), float(Y), m_nVertexColor);
                double cc = 1, dd = 0;
                for (int j = 0; j < k; ++j) {
                    c = WriteWindowVertex(c, float(X + s * cc), float(Y + s * dd), m_nVertexColor);
                    // Turns the unit vector by one step with the sine and cosine found above,
                    // instead of calling them for each point. With k = 4 it goes (1, 0), (0, 1),
                    // (-1, 0), (0, -1).
                    const double c2 = cc * cs - dd * sn;
                    dd = dd * cs + cc * sn;
                    cc = c2;
                }
                // The closing point is computed afresh and not by one more turn, so rounding
                // errors cannot leave a gap.
                WriteWindowVertex(c, float(X + s), float(Y), m_nVertexColor);
                if (filled) m_bLineContinues = false;
                continue;
            }
            // Rounded to whole pixels, 10.5 to 11, so that all markers of one size look alike.
            // Circles keep their fractions.
            const int x = int(std::floor(X + 0.5)), y = int(std::floor(Y + 0.5));
            if (shape == MarkerSquare) {
                // Top left, top right, bottom right, bottom left, in the order the index tables
                // rely on.
                w = WriteWindowVertex(w, float(x - s), float(y - s), m_nVertexColor);
                w = WriteWindowVertex(w, float(x + s), float(y - s), m_nVertexColor);
                w = WriteWindowVertex(w, float(x + s), float(y + s), m_nVertexColor);
                w = WriteWindowVertex(w, float(x - s), float(y + s), m_nVertexColor);
            } else if (shape == MarkerDiamond) {
                w = AddDiamondMarkerVertices(w, x, y, s);
            } else if (shape == MarkerPlus) {
                w = AddPlusMarkerVertices(w, x, y, s);
            } else {
                w = AddCrossMarkerVertices(w, x, y, s);
            }
            if (shape == MarkerSquare || shape == MarkerDiamond) {
                // The marker's first vertex within the chunk: the third marker starts at 8, and
                // its outline uses 8-9, 9-10, 10-11 and 11-8.
                const auto b = uint16_t(4 * (i - first));
                // Four edges for the outline; for the fill the triangles 0-1-3 and 1-2-3.
                static constexpr uint16_t kOutline[8] = {0, 1, 1, 2, 2, 3, 3, 0}, kFilled[6] = {0, 1, 3, 1, 2, 3};
                if (filled)
                    for (uint16_t v : kFilled) indices.push_back(uint16_t(b + v));
                else
                    for (uint16_t v : kOutline) indices.push_back(uint16_t(b + v));
            }
        }
        if (shape == MarkerSquare || shape == MarkerDiamond) {
            // One indexed command draws the whole chunk. The indices are copied here, so the local
            // vector may go afterwards.
            AddIndexedCommand(filled ? 4 : 2, 0, uint32_t(4 * n), uint32_t(indices.size()), indices.data());
            EndIndexedGroup();
        }
    }
}

void DrawContextDX::DrawMarkers(size_t count, const Tensa::Vector3d* pts, size_t stride, int size, MarkerStyle style)
{
    MarkersOf(count, pts, 0, stride, size, style);
}

void DrawContextDX::DrawMarkers(size_t count, const Tensa::Vector3f* pts, size_t stride, int size, MarkerStyle style)
{
    MarkersOf(count, pts, 0, stride, size, style);
}

void DrawContextDX::DrawMarkers(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, int size,
                                MarkerStyle style)
{
    MarkersOf(count, pts, z, stride, size, style);
}

void DrawContextDX::DrawMarkers(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, int size,
                                MarkerStyle style)
{
    MarkersOf(count, pts, z, stride, size, style);
}

// Window markers: points used as they are; those marked outside take no room.
void DrawContextDX::DrawMarkersT(size_t count, const POINT* pts, size_t stride, int s, MarkerStyle style)
{
    // Works like MarkersOf, but the centres are window pixels and need neither transform nor
    // rounding. Circles are not among the shapes it takes.
    if (count == 0 || !HasOrthoProjection()) return;
    if (stride == 0) stride = sizeof(POINT);
    const bool filled = (style & MarkerFilled) != 0;
    const int shape = style & ~MarkerFilled;
    if (shape != MarkerSquare && shape != MarkerDiamond && shape != MarkerPlus && shape != MarkerCross) return;
    // The points are filtered before any room is reserved, because each chunk's room is worked out
    // from the number of markers really drawn.
    std::vector<POINT> inside;
    inside.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const POINT& p = *reinterpret_cast<const POINT*>(reinterpret_cast<const uint8_t*>(pts) + i * stride);
        if (p.x != OutsidePoint) inside.push_back(p);
    }
    if (inside.empty()) return;
    m_nVertexColor = ToARGB(filled ? m_crBrush : m_crPen);
    SetVertexFormat(2);
    ApplyPass(*m_pDrawingPass, false);
    const bool indexed = shape == MarkerSquare || shape == MarkerDiamond;
    constexpr size_t kChunk = 2000;
    // Chunks count the remaining points, so the last one may be smaller but is never empty.
    for (size_t first = 0; first < inside.size(); first += kChunk) {
        const size_t n = std::min(kChunk, inside.size() - first);
        uint8_t* w;
        std::vector<uint16_t> indices;
        if (indexed) {
            BeginIndexedGroup(uint32_t(4 * n), uint32_t((filled ? 6 : 8) * n));
            w = m_pVertexWrite + (m_nNextOffset - m_nLockOffset) - 4 * n * 20;
        } else {
            w = AddVertices(2, uint32_t(4 * n));
        }
        for (size_t i = first; i < first + n; ++i) {
            const int x = int(inside[i].x), y = int(inside[i].y);
            if (shape == MarkerSquare) {
                w = WriteWindowVertex(w, float(x - s), float(y - s), m_nVertexColor);
                w = WriteWindowVertex(w, float(x + s), float(y - s), m_nVertexColor);
                w = WriteWindowVertex(w, float(x + s), float(y + s), m_nVertexColor);
                w = WriteWindowVertex(w, float(x - s), float(y + s), m_nVertexColor);
            } else if (shape == MarkerDiamond) {
                w = AddDiamondMarkerVertices(w, x, y, s);
            } else if (shape == MarkerPlus) {
                w = AddPlusMarkerVertices(w, x, y, s);
            } else {
                w = AddCrossMarkerVertices(w, x, y, s);
            }
            if (indexed) {
                const auto b = uint16_t(4 * (i - first));
                static constexpr uint16_t kOutline[8] = {0, 1, 1, 2, 2, 3, 3, 0}, kFilled[6] = {0, 1, 3, 1, 2, 3};
                if (filled)
                    for (uint16_t v : kFilled) indices.push_back(uint16_t(b + v));
                else
                    for (uint16_t v : kOutline) indices.push_back(uint16_t(b + v));
            }
        }
        if (indexed) {
            // Same layout and index tables as in MarkersOf, again one command per chunk.
            AddIndexedCommand(filled ? 4 : 2, 0, uint32_t(4 * n), uint32_t(indices.size()), indices.data());
            EndIndexedGroup();
        }
    }
}

// ---------------------------------------------------------------- arrowheads

void DrawContextDX::DrawArrowsCV(float a, float b, uint32_t flags)
{
    // Puts heads or ticks on the line between the first two vertices in the base class's clip
    // buffer, which are taken as window positions. Lines shorter than a pixel have no usable
    // direction and get none.
    const Zeichna::ClipVert* cv = Zeichna::DrawContext::GetVertexBuffer();
    if (!cv || GetVertexCount() < 2) return;
    const float p0[2] = {cv[0].x, cv[0].y}, p1[2] = {cv[1].x, cv[1].y};
    float d[2] = {p1[0] - p0[0], p1[1] - p0[1]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    if (len < 1) return;
    float f;
    // f is the length of a head as a fraction of the line. With ArrowSizeInUnits it is a divided
    // by b; otherwise a is a share of the smaller screen side, at least 5 pixels. For a = 0.01,
    // 1080 pixels and a line of 108, the head is 10.8 long and f is 0.1.
    if (flags & ArrowSizeInUnits) {
        f = a / b;
    } else {
        const float head = std::max(a * float(std::min(m_nHorzRes, m_nVertRes)), 5.0f);
        f = head / len;
    }
    // Heads that would take more than half the line each are moved outside it and point inwards.
    if ((flags & ArrowsOutward) && f > 0.5f) d[0] = -d[0], d[1] = -d[1];
    // v runs along the head and n stands across it at the same length, so everything below scales
    // with the head.
    const float v[2] = {f * d[0], f * d[1]}, n[2] = {-v[1], v[0]};
    SetVertexFormat(2);
    if (flags & (ArrowAtStart | ArrowAtEnd)) {
        SetFillColors(true);
        ApplyPass(*m_pDrawingPass, false);
        // The tip lies on the line's end and the base lies v away. At the far end the sign turns v
        // back towards the line. Each side is 0.268 of the length wide, which opens the tip by
        // about 30 degrees.
        const auto head = [&](const float* p, float sign) {
            uint8_t* w = AddVertices(4, 3);
            w = WriteWindowVertex(w, p[0], p[1], m_nVertexColor);
            w = WriteWindowVertex(w, p[0] + sign * v[0] + 0.268f * n[0], p[1] + sign * v[1] + 0.268f * n[1],
                                  m_nVertexColor);
            WriteWindowVertex(w, p[0] + sign * v[0] - 0.268f * n[0], p[1] + sign * v[1] - 0.268f * n[1],
                              m_nVertexColor);
        };
        if (flags & ArrowAtStart) head(p0, 1);
        if (flags & ArrowAtEnd) head(p1, -1);
        m_bLineContinues = false;
    }
    if (flags & (TickAtStart | TickAtEnd)) {
        // The heads used the brush colour, so the colour is set again, and ApplyPass is repeated
        // because a different alpha may need different blending.
        m_nVertexColor = ToARGB(m_crPen);
        ApplyPass(*m_pDrawingPass, false);
        // A stroke across the line, centred on its end and as long as a head.
        const auto tick = [&](const float* p) {
            uint8_t* w = AddVertices(2, 2);
            w = WriteWindowVertex(w, p[0] + 0.5f * n[0], p[1] + 0.5f * n[1], m_nVertexColor);
            WriteWindowVertex(w, p[0] - 0.5f * n[0], p[1] - 0.5f * n[1], m_nVertexColor);
        };
        if (flags & TickAtStart) tick(p0);
        if (flags & TickAtEnd) tick(p1);
    }
}

// ---------------------------------------------------------------- text drawing

void DrawContextDX::DrawTextW(const Tensa::Vector3f& p, const wchar_t* text, int length)
{
    // Prepares font and transform, then draws by one of two ways: textured quads from an atlas or
    // triangles from glyph outlines. The transform is set even if the text is empty.
    dx::Font* font = PrepareFont(text, length);
    Tensa::AffineTransformation3f& t = m_TextTransform;
    t.matrix.SetIdentity();
    const bool ortho = HasOrthoProjection();
    if (ortho) {
        // Under an orthographic projection text is laid out in window pixels, otherwise in world
        // units around p.
        const D3DXMATRIX& m = GetModelToWindowMatrix();
        t.translation = Tensa::Vector3f(m._11 * p.x + m._21 * p.y + m._31 * p.z + m._41,
                                        m._12 * p.x + m._22 * p.y + m._32 * p.z + m._42, 0.0f);
        // Window y points down: a turn to the left is a negative angle there.
        if (m_fTextAngle != 0.0f) t.RotateZLocal(-m_fTextAngle);
    } else {
        t.translation = p;
        if (m_fTextAngle != 0.0f) t.RotateZLocal(m_fTextAngle);
    }
    // Scaled locally, so it acts on the glyphs before they are turned and moved; the position
    // itself is not scaled.
    if (m_fTextScale != 1.0f) {
        t.ScaleXLocal(m_fTextScale);
        t.ScaleYLocal(m_fTextScale);
    }
    m_bLineContinues = false;
    if (!text || length <= 0) return;

    if (UsesTextureFont()) {
        auto* tf = dynamic_cast<dx::TextureFont*>(font);
        // The fallback of PrepareFont need not be a texture font, in which case nothing is drawn.
        if (!tf) return;
        m_nVertexColor = ToARGB(m_crText);
        // Sets the declaration directly, because SetVertexFormat would unbind the current texture
        // for format 4. The format is then noted by hand so both stay in step.
        UseDeclaration(4);
        m_nFormat = 4;
        if (!tf->GetMaterial()) tf->CreateAtlas();
        // The font's own pass is used here, so the blending choice ApplyPass makes for the drawing
        // pass does not apply.
        ApplyPass(*tf->GetMaterial()->GetTechnique(0)->GetPass(0), false);
        const auto n = uint32_t(length);
        constexpr UINT kGlyphBytes = 6 * 28;
        // Room for every glyph in one lock, handed out glyph by glyph so that
        // glyphs without area or beyond the guard band leave no gap.
        AddVertices(4, 6 * n);
        // Gives the room back while the lock and the command stay. For three glyphs the command
        // gains 18 vertices and loses them here; each glyph drawn then adds 6, so at no point in
        // the loop can a new lock be needed.
        m_nNextOffset -= n * kGlyphBytes;
        m_Commands[m_nLastCommand + 1] -= int32_t(6 * n);
        // The lowest descender on the position, the glyphs above it.
        const float descent = float(tf->GetTextMetrics().tmDescent);
        float pen = 0;
        for (uint32_t i = 0; i < n; ++i) {
            float glyph[4], atlas[4];
            // Yields the glyph's box, its place in the atlas and the step to the next one. The
            // step is added even for glyphs without area, such as spaces.
            const float advance = tf->GetGlyph(text[i], glyph, atlas);
            if (glyph[2] > 0) {
                m_nNextOffset += kGlyphBytes;
                m_Commands[m_nLastCommand + 1] += 6;
                AddGlyphQuad(glyph[0] + pen, -descent - glyph[1], glyph[2], glyph[3], atlas[0], atlas[1], atlas[2],
                             atlas[3]);
            }
            pen += advance;
        }
    } else if (auto* of = dynamic_cast<dx::OutlineFont*>(font)) {
        // The prepared triangle lists are tried first. If they cannot be used, the font delivers
        // its primitives one by one to the sink chosen here.
        if (!ortho || !AddGlyphListsWindow(*of, text, uint32_t(length))) {
            of->SetPrimitiveSink(ortho ? &AddGlyphTrianglesWindow : &AddGlyphTrianglesWorld);
            of->DrawText(this, text, size_t(length), dx::OutlineFont::MODE_FILL);
        }
    }
    m_bLineContinues = false;
}

void DrawContextDX::AddGlyphTrianglesWindow(void* context, D3DPRIMITIVETYPE type, uint32_t n, const float* pts)
{
    // Receives one primitive of a glyph from the outline font; context is the DrawContextDX given
    // to DrawText. Colour, format and pass are set each time, which costs little once they are
    // current.
    auto& c = *static_cast<DrawContextDX*>(context);
    c.m_nVertexColor = ToARGB(c.m_crText);
    c.SetPassLighting(false);
    c.SetVertexFormat(2);
    c.ApplyPass(*c.m_pDrawingPass, false);
    // A glyph comes as many small strips and fans; written as the same
    // triangles in a list they merge, and a text takes one draw, not hundreds.
    const bool asList = (type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN) && n >= 3;
    const uint32_t count = asList ? 3 * (n - 2) : n;
    uint8_t* w = c.AddVertices(asList ? int(D3DPT_TRIANGLELIST) : int(type), count);
    const float(&m)[3][3] = c.m_TextTransform.matrix.m;
    const Tensa::Vector3f& t = c.m_TextTransform.translation;
    const float* band = c.m_fGuardBand;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t i = k;
        if (asList) {
            // Maps each corner of the list to its vertex in the strip or fan. Triangle 1 takes 0,
            // 2, 3 from a fan and 2, 1, 3 from a strip.
            const uint32_t tri = k / 3, corner = k % 3;
            if (type == D3DPT_TRIANGLEFAN)
                i = corner == 0 ? 0 : tri + corner;
            else // odd strip triangles keep their winding with the first two swapped
                i = (tri & 1) && corner < 2 ? tri + 1 - corner : tri + corner;
        }
        // Points come as three floats each; z is left unread, as the text is flat.
        const float gx = pts[3 * i], gy = pts[3 * i + 1];
        const float X = m[0][0] * gx + m[0][1] * gy + t.x, Y = m[1][0] * gx + m[1][1] * gy + t.y;
        if (X < band[0] || X > band[2] || Y < band[1] || Y > band[3]) {
            // Pre-transformed vertices beyond the guard band would be drawn wrongly.
            c.m_nNextOffset -= count * kFormatSizes[1];
            c.m_Commands[c.m_nLastCommand + 1] -= int32_t(count);
            return;
        }
        w = WriteWindowVertex(w, X, Y, c.m_nVertexColor);
    }
}

bool DrawContextDX::AddGlyphListsWindow(dx::OutlineFont& font, const wchar_t* text, uint32_t n)
{
    // The glyphs and the box round the whole text, in glyph space as the
    // primitive path places them: x moved by the pen, y below the descent.
    m_TextGlyphs.clear();
    const float descent = float(font.GetDescent());
    float box[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    uint64_t total = 0;
    float pen = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const dx::OutlineGlyph* found = font.FindGlyph(text[i]);
        const dx::OutlineGlyph& g = found ? *found : font.GetDefaultGlyph();
        // A single glyph without a prepared list sends the whole text down the other path.
        if (!g.m_bListed) return false;
        m_TextGlyphs.push_back(&g);
        if (g.m_nListCount > 0) {
            box[0] = std::min(box[0], pen + g.m_fListBox[0]);
            box[2] = std::max(box[2], pen + g.m_fListBox[2]);
            // y is mirrored, so the glyph's upper bound gives the lower one of the box and the
            // other way round.
            box[1] = std::min(box[1], -descent - g.m_fListBox[3]);
            box[3] = std::max(box[3], -descent - g.m_fListBox[1]);
            total += g.m_nListCount;
        }
        pen += float(g.m_nAdvance);
    }
    // Spaces alone have no triangles, and the text counts as drawn.
    if (total == 0) return true;
    // Larger than the whole buffer: AddVertices would raise an error, while the other path gets by
    // with smaller requests.
    if (total * kFormatSizes[1] > m_pVertexBuffer->GetSize()) return false;
    const float(&m)[3][3] = m_TextTransform.matrix.m;
    const Tensa::Vector3f& t = m_TextTransform.translation;
    // A pixel inside the band, so that rounding cannot carry a vertex of the
    // box beyond it; texts nearer the edge are checked primitive by primitive.
    const float* band = m_fGuardBand;
    // The bits of c choose the corners of the box. The transform keeps straight lines straight, so
    // if all four lie within the band, so does each vertex between them.
    for (int c = 0; c < 4; ++c) {
        const float gx = box[c & 1 ? 2 : 0], gy = box[c & 2 ? 3 : 1];
        const float X = m[0][0] * gx + m[0][1] * gy + t.x, Y = m[1][0] * gx + m[1][1] * gy + t.y;
        // Written as a negated test, so that values that are not numbers fail it too.
        if (!(X >= band[0] + 1 && X <= band[2] - 1 && Y >= band[1] + 1 && Y <= band[3] - 1)) return false;
    }
    m_nVertexColor = ToARGB(m_crText);
    SetPassLighting(false);
    SetVertexFormat(2);
    ApplyPass(*m_pDrawingPass, false);
    uint8_t* w = AddVertices(int(D3DPT_TRIANGLELIST), uint32_t(total));
    const float* lists = font.GetListVertices();
    const D3DCOLOR colour = m_nVertexColor;
    // Held in locals: the writes through w could otherwise reach them.
    const float m00 = m[0][0], m01 = m[0][1], m10 = m[1][0], m11 = m[1][1], tx = t.x, ty = t.y;
    // The second round must move the pen exactly as the first did, or the box checked above would
    // not match what is drawn.
    pen = 0;
    for (const dx::OutlineGlyph* g : m_TextGlyphs) {
        // The font's lists hold two floats per vertex, while start and count are in vertices,
        // hence the factor 2.
        const float* p = lists + 2 * size_t(g->m_nListStart);
        const float* end = p + 2 * size_t(g->m_nListCount);
        for (; p != end; p += 2) {
            const float gx = pen + p[0], gy = -descent - p[1];
            w = WriteWindowVertex(w, m00 * gx + m01 * gy + tx, m10 * gx + m11 * gy + ty, colour);
        }
        pen += float(g->m_nAdvance);
    }
    m_bLineContinues = false;
    return true;
}

void DrawContextDX::AddGlyphTrianglesWorld(void* context, D3DPRIMITIVETYPE type, uint32_t n, const float* pts)
{
    // The counterpart for text in world coordinates. Its vertices are not pre-transformed, so the
    // guard band is not tested, and strips and fans are passed on as they come.
    auto& c = *static_cast<DrawContextDX*>(context);
    c.m_nVertexColor = ToARGB(c.m_crText);
    c.SetPassLighting(false);
    c.SetVertexFormat(1);
    c.ApplyPass(*c.m_pDrawingPass, false);
    uint8_t* w = c.AddVertices(int(type), n);
    const float(&m)[3][3] = c.m_TextTransform.matrix.m;
    const Tensa::Vector3f& t = c.m_TextTransform.translation;
    for (uint32_t i = 0; i < n; ++i) {
        // On the ground, read from above: the glyphs' y turned up.
        const float gx = pts[3 * i], gy = -pts[3 * i + 1];
        // Format 1 has the layout of Vertex. The glyph's own z is taken as 0, so the matrix's
        // third column is not needed.
        const Vertex v{m[0][0] * gx + m[0][1] * gy + t.x, m[1][0] * gx + m[1][1] * gy + t.y,
                       m[2][0] * gx + m[2][1] * gy + t.z, c.m_nVertexColor};
        std::memcpy(w, &v, sizeof v);
        w += sizeof v;
    }
}
