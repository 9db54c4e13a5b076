/*
 * Keeps raster pictures in a doubly linked list together with their placement, colour and
 * selection state. A picture is loaded by way of the current texture manager, takes its scale from
 * a side file when one gives a usable number, and derives its corners from position, angle, scale
 * and pixel size; drawing and hit testing work from such corners. The list owns its pictures and
 * treats the tail as the front. Its move, turn, scale and colour operations hand the call to the
 * pictures concerned, and the lock is checked there.
 */
#include "program/core/RasterImages.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/fw/StoredPath.h"
#include "platform/gdi/DC.h"
#include "program/core/PictureFunctions.h"
#include "program/core/ProgramState.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

RasterImageList* g_pRasterImages = nullptr;
int32_t g_bRasterImagesChanged = 0;

namespace {

Zeichna::CTextureManager* s_manager = nullptr;

// Fills a 5 × 5 matrix stored row by row, whose diagonal entries 0, 6, 12, 18 and 24 are the
// multiples of 6.
void SetIdentity(float* m)
{
    for (int k = 0; k < 25; ++k) m[k] = k % 6 == 0 ? 1.0f : 0.0f;
}

bool IsFile(const std::wstring& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(fw::ToLocalPath(path), ignored);
}

// The number at the start of a side file, as "%lf" reads it; only a finite
// scale above 0 counts.
bool ReadScaleNumber(const std::wstring& file, double& scale)
{
    if (!IsFile(file)) return false;
    std::ifstream in(fw::ToLocalPath(file), std::ios::binary);
    if (!in) return false;
    char text[128] = {};
    in.read(text, sizeof text - 1);
    const char* p = text;
    const char* end = text + in.gcount();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
    // std::from_chars takes no leading plus, unlike "%lf"; with this step " +2.5 m" gives 2.5.
    if (p < end && *p == '+') ++p;
    double value = 0;
    const std::from_chars_result r = std::from_chars(p, end, value);
    // std::from_chars also accepts inf and nan, which the finite test turns away. On failure
    // `scale` keeps its old value.
    if (r.ec != std::errc() || !std::isfinite(value) || !(value > 0)) return false;
    scale = value;
    return true;
}

} // namespace

// Stores the pointer without taking ownership, so the manager must outlive its use here. Null
// switches back to the built-in one.
void SetPictureTextureManager(Zeichna::CTextureManager* manager)
{
    s_manager = manager;
}

Zeichna::CTextureManager& GetPictureTextureManager()
{
    // Constructed at the first call, even when another manager is set.
    static Zeichna::CTextureManager own;
    return s_manager ? *s_manager : own;
}

// A dot starts an extension only when it comes after the last slash: "plan.jpeg" gives "plan.scl",
// while "maps.v2/plan" gives "maps.v2/plan.scl" and keeps its folder name whole.
std::wstring ScaleFileName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path + L".scl";
    return path.substr(0, dot + 1) + L"scl";
}

// Replaces the last three characters whatever they are: "plan.bmp" gives "plan.scl", but
// "plan.jpeg" gives "plan.jscl". A path of fewer than four characters gives an empty name.
std::wstring LegacyScaleFileName(const std::wstring& path)
{
    return path.size() < 4 ? std::wstring() : path.substr(0, path.size() - 3) + L"scl";
}

C2DBitmap::C2DBitmap()
{
    SetIdentity(m_ColorMatrix);
}

C2DBitmap::C2DBitmap(const C2DBitmap& other)
{
    CopyFields(other);
}

C2DBitmap& C2DBitmap::operator=(const C2DBitmap& other)
{
    if (this != &other) CopyFields(other);
    return *this;
}

C2DBitmap::~C2DBitmap() = default;

// Serves both the copy constructor and the assignment. The texture entry is copy-constructed, so
// each picture has an entry object of its own.
void C2DBitmap::CopyFields(const C2DBitmap& other)
{
    m_dAngle = other.m_dAngle;
    m_X = other.m_X;
    m_Y = other.m_Y;
    m_dScale = other.m_dScale;
    m_strFileName = other.m_strFileName;
    m_bDisplay = other.m_bDisplay;
    m_bMirror = other.m_bMirror;
    m_bSelected = other.m_bSelected;
    m_bColorProcessing = other.m_bColorProcessing;
    m_bWhiteTransparency = other.m_bWhiteTransparency;
    m_dTransparency = other.m_dTransparency;
    m_bLocked = other.m_bLocked;
    std::memcpy(m_ColorMatrix, other.m_ColorMatrix, sizeof m_ColorMatrix);
    m_pTexture = other.m_pTexture ? new Zeichna::CTextureEntry(*other.m_pTexture) : nullptr;
    // A hidden or locked picture must not stay selected; SetProperties keeps the same rule.
    if (!m_bDisplay || m_bLocked) m_bSelected = 0;
}

// Gives the corners clockwise, with y pointing up, starting at the anchor (m_X, m_Y). A pixel
// spans scale / 100 units, so 800 × 600 pixels at scale 1, angle 0 and anchor (0, 0) give (0, 0),
// (8, 0), (8, -6) and (0, -6). Without a texture the array is left unwritten, so callers test for
// one first.
void C2DBitmap::GetCorners(Tensa::Vector2f corners[4])
{
    if (!m_pTexture) return;
    const float w = static_cast<float>(m_pTexture->GetDibWidth() * m_dScale / 100);
    // A top-down DIB has a negative height. Widening to double before std::abs also avoids the
    // overflow of negating the smallest integer.
    const float h = static_cast<float>(std::abs(static_cast<double>(m_pTexture->GetDibHeight())) * m_dScale / 100);
    const float s = static_cast<float>(std::sin(m_dAngle)), c = static_cast<float>(std::cos(m_dAngle));
    const float x = static_cast<float>(m_X), y = static_cast<float>(m_Y);
    corners[0] = {x, y};
    corners[1] = {x + w * c, y + w * s};
    corners[2] = {x + w * c + h * s, y + w * s - h * c};
    corners[3] = {x + h * s, y - h * c};
}

// A locked picture silently ignores this and the other placement setters below. SetProperties, in
// contrast, writes the fields whatever the lock says.
void C2DBitmap::SetPosition(double x, double y)
{
    if (m_bLocked) return;
    m_X = x;
    m_Y = y;
}

void C2DBitmap::MoveX(double dx)
{
    if (!m_bLocked) m_X += dx;
}

void C2DBitmap::MoveY(double dy)
{
    if (!m_bLocked) m_Y += dy;
}

void C2DBitmap::Move(double dx, double dy)
{
    if (m_bLocked) return;
    m_X += dx;
    m_Y += dy;
}

// The anchor stays where it is, so the picture grows or shrinks from its first corner.
void C2DBitmap::SetScale(double s)
{
    if (!m_bLocked) m_dScale = s;
}

void C2DBitmap::ScaleBy(double f)
{
    if (!m_bLocked) m_dScale *= f;
}

void C2DBitmap::SetMirror(bool mirror)
{
    if (!m_bLocked) m_bMirror = mirror ? 1 : 0;
}

void C2DBitmap::ToggleMirror()
{
    if (!m_bLocked) m_bMirror = m_bMirror ? 0 : 1;
}

// Turns the picture about its own anchor, as m_X and m_Y stay; Rotate is the one that turns it
// about a free centre.
void C2DBitmap::SetAngle(double a)
{
    if (!m_bLocked) m_dAngle = a;
}

// Turns the anchor about `centre` by the same angle that is added to the picture, so the whole
// picture moves as a rigid body. Positive angles run counterclockwise: a quarter turn about (0, 0)
// takes an anchor at (1, 0) to (0, 1).
void C2DBitmap::Rotate(double da, const Tensa::Vector2f& centre)
{
    if (m_bLocked) return;
    m_dAngle += da;
    const double s = std::sin(da), c = std::cos(da);
    const double dx = m_X - centre.x, dy = m_Y - centre.y;
    m_X = centre.x + c * dx - s * dy;
    m_Y = centre.y + s * dx + c * dy;
}

// Mode 0 selects, 1 deselects and any other value toggles. The result tells whether the state
// changed, which a toggle does by definition.
bool C2DBitmap::Select(int mode)
{
    const int32_t old = m_bSelected;
    if (mode == 0)
        m_bSelected = 1;
    else if (mode == 1)
        m_bSelected = 0;
    else {
        m_bSelected = m_bSelected ? 0 : 1;
        return true;
    }
    return old != m_bSelected;
}

void C2DBitmap::GetProperties(RasterImageProps& props) const
{
    props.name = m_strFileName;
    props.x = m_X;
    props.y = m_Y;
    props.scale = m_dScale;
    props.angle = m_dAngle;
    props.visible = m_bDisplay;
    props.transparency = m_dTransparency;
    props.colorProcessing = m_bColorProcessing;
    props.whiteTransparency = m_bWhiteTransparency;
    props.selected = m_bSelected;
    props.locked = m_bLocked;
}

// Takes over a complete state, including the lock itself, and therefore does not ask whether the
// picture is locked.
void C2DBitmap::SetProperties(const RasterImageProps& props)
{
    m_strFileName = props.name;
    m_X = props.x;
    m_Y = props.y;
    m_dScale = props.scale;
    m_dAngle = props.angle;
    m_bDisplay = props.visible;
    m_dTransparency = props.transparency;
    m_bColorProcessing = props.colorProcessing;
    m_bWhiteTransparency = props.whiteTransparency;
    m_bSelected = props.selected;
    m_bLocked = props.locked;
    if (!m_bDisplay || m_bLocked) m_bSelected = 0;
    FreeDXTexture();
}

void C2DBitmap::SetColorProcessing(bool on)
{
    m_bColorProcessing = on ? 1 : 0;
}

void C2DBitmap::SetWhiteTransparency(bool on)
{
    const int32_t value = on ? 1 : 0;
    if (value == m_bWhiteTransparency) return;
    m_bWhiteTransparency = value;
    FreeDXTexture();
}

void C2DBitmap::SetTransparency(double t)
{
    if (m_bLocked || t == m_dTransparency) return;
    // DrawCorners uses the transparency only while colour processing is on, so a noticeable value
    // switches it on. Smaller values leave the switch as it is.
    if (t > 0.02) m_bColorProcessing = 1;
    m_dTransparency = t;
    FreeDXTexture();
}

bool C2DBitmap::AddTransparency(float dt)
{
    if (m_bLocked) return false;
    // Stops at the ends of the range: 0.95 plus 0.1 becomes 1, and a further step up returns false
    // because nothing changes.
    const double value = std::clamp(m_dTransparency + static_cast<double>(dt), 0.0, 1.0);
    if (value == m_dTransparency) return false;
    SetTransparency(value);
    return true;
}

void C2DBitmap::MulColors(float f)
{
    if (m_bLocked) return;
    // Diagonal entries of the first three rows, the factors of the three colour channels. The
    // offsets set by AddColors are not scaled along.
    for (const int k : {0, 6, 12}) m_ColorMatrix[k] *= f;
    m_bColorProcessing = 1;
    FreeDXTexture();
}

void C2DBitmap::AddColors(float f)
{
    if (m_bLocked) return;
    // The first three entries of the last row, which the matrix adds to the channels as offsets.
    for (const int k : {20, 21, 22}) m_ColorMatrix[k] += f;
    m_bColorProcessing = 1;
    FreeDXTexture();
}

void C2DBitmap::ResetColorMatrix()
{
    SetIdentity(m_ColorMatrix);
}

// Drops only the DX texture after a change of colours or transparency; the entry itself stays
// attached to the picture.
void C2DBitmap::FreeDXTexture()
{
    if (m_pTexture) m_pTexture->FreeDXTexture();
}

namespace {
// Runs one DIB conversion and puts the result in place of the picture's DIB. A locked picture is
// left alone and reported as success; a missing texture, missing picture functions or a failed
// conversion give false and keep the old DIB.
template <class Convert>
bool ConvertPicture(C2DBitmap& picture, Convert&& convert)
{
    if (picture.IsLocked()) return true;
    Zeichna::CTextureEntry* entry = picture.GetTexture();
    if (!entry) return false;
    PictureFunctions* functions = GetPictureFunctions();
    if (!functions) return false;
    HDIB converted = convert(*functions, entry->GetHDib());
    if (!converted) return false;
    // Detach takes the new handle and gives back the one it replaces, which has to be freed here.
    fw::GlobalFree(entry->Detach(converted));
    return true;
}
} // namespace

bool C2DBitmap::InvertColors()
{
    return ConvertPicture(*this, [](PictureFunctions& f, HDIB dib) { return f.InvertDIB(dib); });
}

bool C2DBitmap::MakeGray()
{
    return ConvertPicture(*this, [](PictureFunctions& f, HDIB dib) { return f.GrayDIB(dib); });
}

void C2DBitmap::Clear()
{
    ReleaseTexture();
    m_strFileName.clear();
    m_X = m_Y = m_dAngle = 0;
    m_dScale = 1.0;
    m_bDisplay = 1;
    m_bMirror = m_bSelected = m_bColorProcessing = m_bWhiteTransparency = 0;
    m_dTransparency = 0;
    SetIdentity(m_ColorMatrix);
}

// Gives the size as a rectangle from (0, 0), or an empty rectangle when there is no bitmap, so the
// caller's old contents never remain.
void C2DBitmap::GetBitmapRect(RECT* rect)
{
    if (!rect) return;
    *rect = RECT{};
    if (!m_pTexture || !m_pTexture->GetHBitmap()) return;
    rect->right = m_pTexture->GetBitmapWidth();
    rect->bottom = m_pTexture->GetBitmapHeight();
}

void C2DBitmap::SetDib(HDIB dib, bool reset)
{
    if (!dib) return;
    if (reset) Clear();
    m_pTexture = new Zeichna::CTextureEntry(dib);
}

// Gets the entry from the texture manager, has it read the file and then looks for a scale file.
// Callers learn the outcome from HasTexture. With `reset` false, placement and colours survive the
// load, apart from a scale found beside the picture.
void C2DBitmap::Load(const std::wstring& path, bool textureFlag, bool reset)
{
    if (path.empty()) return;
    if (reset) Clear();
    Zeichna::CTextureManager& manager = GetPictureTextureManager();
    const int index = manager.AddBitmap(path, textureFlag);
    Zeichna::CTextureEntry* entry = index < 0 ? nullptr : manager.GetTextureEntry(static_cast<uint64_t>(index));
    m_pTexture = entry;
    if (!entry) return;
    try {
        // If reading throws, the entry is released before the exception goes on, so the picture
        // does not keep an entry without usable pixels.
        entry->ReLoad();
    } catch (...) {
        ReleaseTexture();
        throw;
    }
    // The name is taken over from the entry and may differ from `path`; the scale file is looked
    // up beside this name.
    m_strFileName = entry->GetFName();
    // A file that gives no pixels leaves the picture without texture.
    if (!entry->GetHDib()) {
        ReleaseTexture();
        return;
    }
    ReadScaleFile(m_strFileName);
}

void C2DBitmap::ReadScaleFile(const std::wstring& path)
{
    if (path.size() < 4) return;
    const std::wstring file = ScaleFileName(path);
    // An existing file under the current naming settles the matter: if its number is unusable, the
    // scale stays and the older name is not tried.
    if (IsFile(file)) {
        ReadScaleNumber(file, m_dScale);
        return;
    }
    const std::wstring legacy = LegacyScaleFileName(path);
    // With a three-letter extension both names are equal, and a second look would be pointless.
    if (legacy != file) ReadScaleNumber(legacy, m_dScale);
}

void C2DBitmap::Draw(CDC* dc, Zeichna::DrawContext& ctx, bool applyColourMatrix)
{
    if (!m_pTexture || !dc) return;
    Tensa::Vector2f flat[4];
    GetCorners(flat);
    Tensa::Vector3f corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = {flat[k].x, flat[k].y, 0.0f};
    DrawCorners(dc, ctx, corners, applyColourMatrix);
}

void C2DBitmap::DrawCorners(CDC* dc, Zeichna::DrawContext& ctx, const Tensa::Vector3f corners[4],
                            bool applyColourMatrix)
{
    if (!m_pTexture || !dc) return;
    if (m_bDisplay) {
        // Texture coordinates in the corner order of GetCorners. The mirrored set swaps left and
        // right by exchanging 0 and 1 in the first coordinate.
        static const Tensa::Vector2f plain[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        static const Tensa::Vector2f mirrored[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
        const Tensa::Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        int alpha = 255;
        if (m_bColorProcessing) {
            // Transparency 0.5 gives 127.5, cut to 127. NaN is caught first because converting it
            // to an integer is undefined; it counts as fully transparent.
            const double a = std::trunc((1 - m_dTransparency) * 255);
            alpha = std::isnan(a) ? 0 : static_cast<int>(std::clamp(a, 0.0, 255.0));
        }
        if (m_bColorProcessing && applyColourMatrix) {
            gdi::ColorMatrix matrix;
            std::memcpy(matrix.m, m_ColorMatrix, sizeof matrix.m);
            m_pTexture->SetColorMatrix(matrix);
        } else
            m_pTexture->ClearColorMatrix();
        // White transparency needs blending even at alpha 255; otherwise an opaque picture is
        // drawn without it.
        bool blend;
        if (m_bColorProcessing && m_bWhiteTransparency) {
            m_pTexture->SetWhiteColorThreshold(3);
            blend = true;
        } else {
            m_pTexture->SetWhiteColorThreshold(0);
            blend = alpha != 255;
        }
        ctx.SetNullPen();
        Zeichna::BrushStyle brush;
        brush.style = 0;
        // Alpha goes into the top byte above white, so 127 gives 0x7FFFFFFF.
        brush.color = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
        ctx.SetBrush(brush);
        ctx.DrawSolid(corners, normals, m_bMirror ? mirrored : plain, m_pTexture.get(), 0, 0, blend,
                      static_cast<unsigned char>(alpha));
    }
    // The corner markers are a screen aid and are left out of printouts.
    if (!dc->IsPrinting()) DrawSelection(ctx);
}

void C2DBitmap::DrawSelection(Zeichna::DrawContext& ctx)
{
    if (!m_bSelected) return;
    Tensa::Vector2f flat[4];
    GetCorners(flat);
    Tensa::Vector3f corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = {flat[k].x, flat[k].y, 0.0f};
    ctx.SetNullBrush();
    Zeichna::PenStyle pen;
    pen.style = 0;
    pen.width = 0;
    pen.color = Zeichna::GetUnselectedGripColor();
    ctx.SetPen(pen);
    ctx.DrawMarkers(4, corners, sizeof(Tensa::Vector3f), 4, static_cast<Zeichna::DrawContext::MarkerStyle>(0));
}

// Uses stored corners, so position, angle and scale do not enter here.
void C2DCarBitmap::GetCorners(Tensa::Vector2f corners[4])
{
    for (int k = 0; k < 4; ++k) corners[k] = m_Corners[k];
}

RasterImage::RasterImage()
{
    m_dScale = g_dBmpZoom;
}

void RasterImage::SetDefaultZoom(double zoom)
{
    // NaN fails both comparisons and so ends at 1.0 like any value out of range.
    g_dBmpZoom = zoom >= 0.001 && zoom <= 20 ? zoom : 1.0;
}

// Makes this list the current one and remembers its predecessor. Lists nest like a stack: the
// newest has to be destroyed first, so that the pointer put back names a living list.
RasterImageList::RasterImageList() : m_pPrevious(g_pRasterImages)
{
    g_pRasterImages = this;
}

RasterImageList::~RasterImageList()
{
    RemoveAll();
    if (g_pRasterImages == this) g_pRasterImages = m_pPrevious;
}

RasterImage* RasterImageList::AddFromFile(const std::wstring& path)
{
    auto picture = std::make_unique<RasterImage>();
    // Cleared as by a reset, keeping the default scale for the side file to change.
    picture->Clear();
    picture->m_dScale = g_dBmpZoom;
    picture->Load(path, false, false);
    if (!picture->HasTexture()) return nullptr;
    return Append(std::move(picture));
}

RasterImage* RasterImageList::AddFromDib(HDIB dib)
{
    if (!dib) return nullptr;
    auto picture = std::make_unique<RasterImage>();
    picture->Clear();
    // Clear has set the scale to 1, so the default must follow it. SetDib is told not to reset for
    // the same reason.
    picture->m_dScale = g_dBmpZoom;
    picture->SetDib(dib, false);
    if (!picture->HasTexture()) return nullptr;
    return Append(std::move(picture));
}

void RasterImageList::LinkTail(RasterImage* picture)
{
    picture->m_pNext = nullptr;
    picture->m_pPrev = m_pTail;
    if (m_pTail)
        m_pTail->m_pNext = picture;
    else
        m_pHead = picture;
    m_pTail = picture;
    ++m_nCount;
}

void RasterImageList::LinkHead(RasterImage* picture)
{
    picture->m_pPrev = nullptr;
    picture->m_pNext = m_pHead;
    if (m_pHead)
        m_pHead->m_pPrev = picture;
    else
        m_pTail = picture;
    m_pHead = picture;
    ++m_nCount;
}

// Closes the gap and corrects head or tail at the ends. The picture is not deleted, so the caller
// must relink or delete it.
void RasterImageList::Unlink(RasterImage* picture)
{
    if (picture->m_pPrev)
        picture->m_pPrev->m_pNext = picture->m_pNext;
    else
        m_pHead = picture->m_pNext;
    if (picture->m_pNext)
        picture->m_pNext->m_pPrev = picture->m_pPrev;
    else
        m_pTail = picture->m_pPrev;
    picture->m_pNext = picture->m_pPrev = nullptr;
    --m_nCount;
}

RasterImage* RasterImageList::Append(std::unique_ptr<RasterImage> picture)
{
    if (!picture) return nullptr;
    // Ownership passes to the list here; the returned pointer is valid until the list deletes the
    // picture.
    RasterImage* p = picture.release();
    LinkTail(p);
    return p;
}

RasterImage* RasterImageList::GetAt(int64_t index) const
{
    if (index < 0 || index >= m_nCount) return nullptr;
    RasterImage* p = m_pHead;
    for (int64_t k = 0; k < index; ++k) p = p->m_pNext;
    return p;
}

void RasterImageList::RemoveAll()
{
    while (RasterImage* p = m_pHead) {
        Unlink(p);
        delete p;
    }
}

// Tries once more to load pictures without a texture and deletes those that still have none, so
// pointers to them become invalid.
void RasterImageList::ReloadMissing()
{
    for (RasterImage* p = m_pHead; p;) {
        RasterImage* next = p->m_pNext;
        if (!p->HasTexture()) {
            // Without reset, because Clear would empty m_strFileName, the very string that `path`
            // refers to, and would lose the placement.
            p->Load(p->m_strFileName, false, false);
            if (!p->HasTexture()) {
                Unlink(p);
                delete p;
            }
        }
        p = next;
    }
}

// Writes one element per picture from head to tail, so `props` needs room for m_nCount elements.
void RasterImageList::GetAllProperties(RasterImageProps* props) const
{
    int64_t i = 0;
    for (const RasterImage* p = m_pHead; p; p = p->m_pNext) p->GetProperties(props[i++]);
}

// Expects the elements in list order, one per picture, as GetAllProperties wrote them; the list
// must not have been reordered or changed in length since.
void RasterImageList::SetAllProperties(const RasterImageProps* props)
{
    int64_t i = 0;
    for (RasterImage* p = m_pHead; p; p = p->m_pNext) p->SetProperties(props[i++]);
}

int64_t RasterImageList::CountSelected() const
{
    int64_t n = 0;
    for (const RasterImage* p = m_pHead; p; p = p->m_pNext)
        if (Counts(p)) ++n;
    return n;
}

RasterImage* RasterImageList::GetFirstSelected() const
{
    for (RasterImage* p = m_pHead; p; p = p->m_pNext)
        if (Counts(p)) return p;
    return nullptr;
}

bool RasterImageList::DeleteSelected()
{
    // Fixed before the loop because Unlink lowers the count. With two pictures and the first
    // selected, a test inside the loop would see a count of 1 at the second and delete that as
    // well.
    const bool lone = m_nCount == 1;
    bool deleted = false;
    for (RasterImage* p = m_pHead; p;) {
        RasterImage* next = p->m_pNext;
        if (lone || p->IsSelected()) {
            Unlink(p);
            delete p;
            deleted = true;
        }
        p = next;
    }
    return deleted;
}

// The result says that a picture was handed to `apply`, not that `apply` changed it. Operations
// that need to know more collect their own result.
template <class F>
bool RasterImageList::ForSelected(F&& apply)
{
    bool any = false;
    for (RasterImage* p = m_pHead; p; p = p->m_pNext)
        if (Counts(p)) {
            apply(*p);
            any = true;
        }
    return any;
}

bool RasterImageList::MoveSelected(double dx, double dy)
{
    return ForSelected([&](RasterImage& p) { p.Move(dx, dy); });
}

bool RasterImageList::RotateSelected(double da, const Tensa::Vector2f& centre)
{
    return ForSelected([&](RasterImage& p) { p.Rotate(da, centre); });
}

bool RasterImageList::SetScaleSelected(double s)
{
    return ForSelected([&](RasterImage& p) { p.SetScale(s); });
}

bool RasterImageList::ScaleSelectedBy(double f)
{
    return ForSelected([&](RasterImage& p) { p.ScaleBy(f); });
}

bool RasterImageList::MulColorsSelected(float f)
{
    return ForSelected([&](RasterImage& p) { p.MulColors(f); });
}

bool RasterImageList::AddColorsSelected(float f)
{
    return ForSelected([&](RasterImage& p) { p.AddColors(f); });
}

bool RasterImageList::ToggleMirrorSelected()
{
    return ForSelected([](RasterImage& p) { p.ToggleMirror(); });
}

bool RasterImageList::InvertSelected()
{
    bool result = false;
    // The call stands before the ||, since in the other order the first success would keep the
    // remaining pictures from being converted.
    ForSelected([&](RasterImage& p) { result = p.InvertColors() || result; });
    return result;
}

bool RasterImageList::GraySelected()
{
    bool result = false;
    ForSelected([&](RasterImage& p) { result = p.MakeGray() || result; });
    return result;
}

bool RasterImageList::AddTransparencySelected(float dt)
{
    bool result = false;
    ForSelected([&](RasterImage& p) { result = p.AddTransparency(dt) || result; });
    return result;
}

// Moves the selected pictures to the tail and keeps their order among themselves. From A B C D
// with B and D selected, B moves first and gives A C D B, then D gives A C B D. With none or all
// selected there is nothing to do.
bool RasterImageList::BringSelectedToFront()
{
    const int64_t n = CountSelected();
    if (n == 0 || n >= m_nCount) return false;
    // The loop below relinks pictures, so it walks a copy of the order instead of the changing
    // links.
    std::vector<RasterImage*> order;
    for (RasterImage* p = m_pHead; p; p = p->m_pNext) order.push_back(p);
    bool moved = false;
    for (RasterImage* p : order)
        if (p->IsSelected() && p != m_pTail) {
            Unlink(p);
            LinkTail(p);
            moved = true;
        }
    return moved;
}

bool RasterImageList::SendSelectedToBack()
{
    const int64_t n = CountSelected();
    if (n == 0 || n >= m_nCount) return false;
    std::vector<RasterImage*> order;
    // Collected from the tail because each picture is put before the head: with B and D selected,
    // A B C D becomes D A B C and then B D A C.
    for (RasterImage* p = m_pTail; p; p = p->m_pPrev) order.push_back(p);
    bool moved = false;
    for (RasterImage* p : order)
        if (p->IsSelected() && p != m_pHead) {
            Unlink(p);
            LinkHead(p);
            moved = true;
        }
    return moved;
}

bool RasterImageList::DeselectAll()
{
    bool changed = false;
    // Select comes first so that it runs for each picture, even after a change has been found.
    for (RasterImage* p = m_pHead; p; p = p->m_pNext) changed = p->Select(1) || changed;
    return changed;
}

// Searches from the tail, so the frontmost of overlapping pictures wins. Hidden and locked
// pictures met on the way cannot be hit and lose their selection.
RasterImage* RasterImageList::HitTest(const Tensa::Vector2f& point)
{
    for (RasterImage* p = m_pTail; p; p = p->m_pPrev) {
        if (!p->IsVisible() || p->IsLocked()) {
            p->m_bSelected = 0;
            continue;
        }
        if (!p->HasTexture()) continue;
        Tensa::Vector2f c[4];
        p->GetCorners(c);
        bool inside = true;
        // The corners run clockwise, so an inside point lies to the right of each edge and gives a
        // negative cross product. For the edge from (0, 0) to (8, 0) and the point (4, -3), v is 8
        // · (-3) - 0 · 4 = -24. A point exactly on an edge gives 0 and misses.
        for (int i = 0; i < 4 && inside; ++i) {
            const Tensa::Vector2f& a = c[i];
            const Tensa::Vector2f& b = c[(i + 1) % 4];
            const double v = (static_cast<double>(b.x) - a.x) * (static_cast<double>(point.y) - a.y) -
                             (static_cast<double>(b.y) - a.y) * (static_cast<double>(point.x) - a.x);
            inside = v < 0;
        }
        if (inside) return p;
    }
    return nullptr;
}

bool RasterImageList::SelectAt(const Tensa::Vector2f& point, bool shift, bool pickAdd)
{
    // Recorded before HitTest, which may clear flags itself; the result then reports those changes
    // too.
    std::vector<int32_t> before;
    for (const RasterImage* p = m_pHead; p; p = p->m_pNext) before.push_back(p->m_bSelected);
    RasterImage* hit = HitTest(point);
    // With shift, pickAdd takes the hit picture out of the selection and otherwise it is toggled.
    // Without shift, pickAdd adds it and otherwise it becomes the only one selected. A click
    // beside the pictures clears the selection in either mode.
    if (hit && shift)
        hit->Select(pickAdd ? 1 : 2);
    else if (hit) {
        if (!pickAdd) DeselectAll();
        hit->Select(0);
    } else
        DeselectAll();
    size_t i = 0;
    for (const RasterImage* p = m_pHead; p; p = p->m_pNext, ++i)
        if (p->m_bSelected != before[i]) return true;
    return false;
}
