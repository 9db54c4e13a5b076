/*
 * Turns a model file into a mesh through the render device and keeps that mesh placed in the
 * drawing. Initialize settles the path, loads the mesh, scales it and stands it on the ground; it
 * leaves a mesh, a kept record or neither, so callers have to look at which one is there. Moves,
 * rotations and scalings read the mesh's world transform, change it, set it back and then report
 * through PropertyChanged. That report invalidates the bounds, which UpdateBounds takes from the
 * mesh again.
 */
#include "zeichna/entities/DXMeshObject.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVHelpers.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/StoredPath.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/document/DXRenderDevice.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDXMeshObject, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

// Metres. A true length up to this counts as not given, and a model's x extent is raised to it
// before it becomes a divisor.
constexpr double kMinTrueLength = 0.001;
constexpr double kAngleZero = 1e-6;
// Hide the read-only box, ask before overwriting.
constexpr uint32_t kDialogFlags = 0x4 | 0x2;

// One hook shared by all objects. As a local static it is constructed on first use, so it can be
// set during start-up whatever the order of static initialisation.
CDXMeshObject::FileDialogHook& DialogHook()
{
    static CDXMeshObject::FileDialogHook hook;
    return hook;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The text after the first "3DDxf" that stands between two separators of
// either kind; nothing when the path has no such folder.
std::optional<std::wstring> TextAfterMarker(const std::wstring& path)
{
    static constexpr std::wstring_view kMarker = L"3DDxf";
    // A match that is only part of a folder name is passed over and the search goes on one
    // character later. For "c:\my3DDxf\3DDxf\cars\a.x" the first match follows a "y" and fails;
    // the second gives "cars\a.x".
    for (size_t pos = path.find(kMarker); pos != std::wstring::npos; pos = path.find(kMarker, pos + 1)) {
        const size_t end = pos + kMarker.size();
        // The two range tests must stand before the accesses they guard: a marker at the very
        // start or end of the path has no neighbour to look at.
        if (pos > 0 && IsSeparator(path[pos - 1]) && end < path.size() && IsSeparator(path[end]))
            return path.substr(end + 1);
    }
    return std::nullopt;
}

// A relative name below a folder; only a regular file inside it counts.
std::optional<std::wstring> FindBelow(const std::wstring& folder, const std::wstring& relative)
{
    if (folder.empty()) return std::nullopt;
    const auto found = fw::ResolveInFolder(fw::ToLocalPath(folder), relative);
    if (!found) return std::nullopt;
    std::wstring path = fw::FromUtf8(found->string());
    if (!MyFileExists(path.c_str())) return std::nullopt;
    return path;
}

// The model folders of the settings and of the project take a model whose
// stored folder is gone, by its name below their "3DDxf" folder.
std::optional<std::wstring> FindMovedModel(const std::wstring& path)
{
    const std::optional<std::wstring> relative = TextAfterMarker(path);
    if (!relative) return std::nullopt;
    const std::wstring models = KZVFixPath(g_LibSettings.GetProfileString(L"DIRECTORIES", L"3DCARPATH", L"c:\\"));
    // The settings folder wins over the project's. A stored "d:\old\3DDxf\cars\a.x" is looked up
    // as "cars\a.x" in both.
    if (auto found = FindBelow(models, *relative)) return found;
    const std::wstring& project = g_LibSettings.m_strProjectFile;
    if (project.empty()) return std::nullopt;
    return FindBelow(DxfGetDrivePathFName(project) + L"/3DDxf", *relative);
}

// The question about a missing model, the path put in as text, never as a format.
std::wstring MissingModelQuestion(const std::wstring& path)
{
    std::wstring text;
    if (!LoadLanguageString(CDXMeshObject::kStrModelMissing, text) || text.empty())
        text = L"The 3D model %s was not found.\nDo you want to look for it?";
    // The first kind of mark the text contains is replaced once and the result returned at once,
    // so a "%s" inside the path itself is never replaced in turn.
    for (const std::wstring_view mark :
         {std::wstring_view(L"%s"), std::wstring_view(L"%ls"), std::wstring_view(L"%1")}) {
        const size_t at = text.find(mark);
        if (at != std::wstring::npos) return text.replace(at, mark.size(), path);
    }
    // A text without a mark still shows the path, on a line of its own.
    return text + L"\n" + path;
}

// The first line of the model folder's "TrueLength.txt": the model's length
// along x in metres; 0 when there is none. Only a regular file is opened.
double ReadTrueLength(const std::wstring& modelPath)
{
    const std::wstring name = DxfGetDrivePath(modelPath) + L"TrueLength.txt";
    if (!MyFileExists(name.c_str())) return 0.0;
    // O_NONBLOCK keeps the open from hanging should the name lead to a pipe without a writer, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(fw::ToUtf8(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 0.0;
    struct stat st {};
    // The test is made on the open descriptor, so it holds for the very file that is read even if
    // the name was replaced after the check above.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0.0;
    }
    // From here on the stream owns the descriptor and fclose closes both; only when fdopen fails
    // must it be closed by hand.
    FILE* file = ::fdopen(fd, "r");
    if (!file) {
        ::close(fd);
        return 0.0;
    }
    std::wstring line;
    FReadLine(file, line);
    std::fclose(file);
    return KZVLib::LeadingDouble(line);
}

} // namespace

void CDXMeshObject::SetFileDialogHook(FileDialogHook hook)
{
    DialogHook() = std::move(hook);
}

// The mesh is cloned, not shared, because each object gives its own mesh back in its destructor; a
// shared one would be given back twice.
CDXMeshObject::CDXMeshObject(const CDXMeshObject& other, const util::CopyOp&)
    : CDxfObject(other), m_strPath(other.m_strPath), m_pMesh(other.m_pMesh ? other.m_pMesh->Clone() : nullptr),
      m_pKept(other.m_pKept ? std::make_unique<KeptRecord>(*other.m_pKept) : nullptr)
{}

CDXMeshObject::~CDXMeshObject()
{
    ReleaseMesh();
}

void CDXMeshObject::ReleaseMesh()
{
    // The member is null before the mesh is handed back, so repeated calls from Initialize,
    // FreeAll and the destructor release it once.
    CDXMesh* mesh = std::exchange(m_pMesh, nullptr);
    if (!mesh) return;
    if (CDXRenderDevice* device = CDXRenderDevice::Get()) device->ReleaseMesh(mesh);
}

void CDXMeshObject::FreeAll()
{
    ReleaseMesh();
    m_pKept.reset();
    m_strPath.clear();
}

// The old mesh and record go first, so a failed load never leaves the previous model behind.
// m_strPath ends as the place where the model was found, which is what a later save writes. A
// result of 0 has two meanings, and callers tell them apart by m_pKept.
int CDXMeshObject::Initialize(const std::wstring& path)
{
    ReleaseMesh();
    m_pKept.reset();
    m_strPath = path;
    if (!MyFileExists(m_strPath.c_str())) {
        if (std::optional<std::wstring> moved = FindMovedModel(m_strPath)) {
            m_strPath = *moved;
        } else {
            const int answer = fw::ShowMessage(MissingModelQuestion(m_strPath), fw::MB_YESNO | fw::MB_ICONQUESTION);
            if (answer != fw::IDYES) return 0;
            std::wstring chosen = m_strPath;
            // The hook is tested before the call because calling an empty std::function throws.
            // The dialog works on a copy, so cancelling leaves m_strPath as it was.
            if (!DialogHook() || !DialogHook()(chosen, kDialogFlags)) return 0;
            m_strPath = chosen;
        }
    }
    // Tested again because the name chosen in the dialog may not exist either.
    if (!MyFileExists(m_strPath.c_str())) return 0;
    CDXRenderDevice* device = CDXRenderDevice::Get();
    if (!device || !device->CanLoadMeshes()) {
        // The model is there, only nothing can load it yet: the readers keep
        // the entity and its record instead of dropping it.
        m_pKept = std::make_unique<KeptRecord>();
        return 0;
    }

    const double trueLength = ReadTrueLength(m_strPath);
    try {
        m_pMesh = device->CreateMesh(m_strPath, DxfGetDrivePath(m_strPath));
    } catch (const fw::Exception& e) {
        fw::ShowMessage(e.GetErrorMessage(), fw::MB_OK | fw::MB_ICONERROR);
        m_pMesh = nullptr;
    } catch (const std::exception& e) {
        // A model the device cannot load costs this entity, not the drawing
        // being read.
        fw::ShowMessage(fw::FromUtf8(e.what()), fw::MB_OK | fw::MB_ICONERROR);
        m_pMesh = nullptr;
    }
    // Reached with null after either exception, or when the device returned no mesh without
    // throwing.
    if (!m_pMesh) return 0;

    // One factor for all three axes keeps the proportions. With a true length of 4.5 and a box
    // from x = -1 to 2, the extent is 3 and the factor 1.5.
    if (trueLength > kMinTrueLength) {
        Tensa::AxisAlignedBox3f box;
        m_pMesh->GetWorldBounds(box);
        double extent = static_cast<double>(box.maximum.x) - box.minimum.x;
        // Written as a negated comparison so that NaN is caught along with zero and negative
        // extents; the division below then has a positive divisor.
        if (!(extent > kMinTrueLength)) extent = kMinTrueLength;
        const auto f = static_cast<float>(trueLength / extent);
        Scale3D_(f, f, f, Tensa::Vector3f::ZERO);
    }
    // The box has to be taken again, since the scaling has changed its lowest z. A minimum of -0.3
    // scaled by 1.5 is now -0.45, and the model is raised by 0.45 to stand on z = 0.
    Tensa::AxisAlignedBox3f box;
    m_pMesh->GetWorldBounds(box);
    if (!box.IsEmpty()) Translate(Tensa::Vector3f(0.0f, 0.0f, -box.minimum.z));
    m_pMesh->MarkEntities(true);
    return 1;
}

// Lets the savers write a loaded model and a kept record by the same path: the identity is set
// first, then overwritten by the mesh or, failing that, by the record.
void CDXMeshObject::GetTransform(Tensa::Vector3f& scale, Tensa::Quat4f& rotation, Tensa::Vector3f& translation) const
{
    scale = Tensa::Vector3f(1.0f, 1.0f, 1.0f);
    rotation = Tensa::Quat4f();
    translation = Tensa::Vector3f::ZERO;
    if (m_pMesh) {
        m_pMesh->GetTransform(scale, rotation, translation);
    } else if (m_pKept) {
        scale = m_pKept->scale;
        rotation = m_pKept->rotation;
        translation = m_pKept->translation;
    }
}

void CDXMeshObject::SetSRT(const Tensa::Vector3f& scale, const Tensa::Vector3d& angles,
                           const Tensa::Vector3f& translation)
{
    if (!m_pMesh) return;
    Tensa::Matrix3d m;
    m.RotZYX(angles.x, angles.y, angles.z);
    Tensa::Quat4f q;
    q.Set(m);
    m_pMesh->SetTransform(scale, q, translation);
}

// The reverse of SetSRT, by way of quaternion and matrix. Euler angles are not unique, so the
// triple read back may differ from the one set and still mean the same rotation.
void CDXMeshObject::GetSRT(Tensa::Vector3f& scale, Tensa::Vector3d& angles, Tensa::Vector3f& translation) const
{
    scale = Tensa::Vector3f(1.0f, 1.0f, 1.0f);
    angles = Tensa::Vector3d::ZERO;
    translation = Tensa::Vector3f::ZERO;
    if (!m_pMesh) return;
    Tensa::Quat4f q;
    m_pMesh->GetTransform(scale, q, translation);
    Tensa::Matrix3d m;
    m.Set(q);
    m.ToEulerAnglesZYX(angles.x, angles.y, angles.z);
    // Turns rounding residue of the conversions, such as 3e-8 or a negative zero, into a plain 0.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(angles[k]) < kAngleZero) angles[k] = 0.0;
}

void CDXMeshObject::SetMeshColor(const CDXMesh::ColorItem& root)
{
    if (m_pMesh && m_pMesh->SetColorItems(root)) PropertyChanged(PropPartColors, 0);
}

void CDXMeshObject::GetMeshColor(CDXMesh::ColorItem& root) const
{
    // Reset first, so that without a mesh the caller gets a default item and not its old contents.
    root = CDXMesh::ColorItem();
    if (m_pMesh) m_pMesh->GetColorItems(root);
}

size_t CDXMeshObject::GetGrips(util::PodVector<Grip>& grips)
{
    if (!m_pMesh) return 0;
    Grip grip;
    grip.position = Tensa::Vector3f(GetBasePoint());
    grip.index = 0;
    grip.entity = this;
    grips.PushBack(grip);
    return 1;
}

// The index is ignored because GetGrips offers a single grip, the base point; dragging it moves
// the whole model by the distance dragged.
void CDXMeshObject::MoveGrip(int, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect&, uint16_t)
{
    Translate(moved - current);
}

Tensa::Vector3d CDXMeshObject::GetBasePoint() const
{
    if (!m_pMesh) return Tensa::Vector3d::ZERO;
    Tensa::AffineTransformation3f world;
    m_pMesh->GetWorldTransform(world);
    return Tensa::Vector3d(world.translation);
}

void CDXMeshObject::Translate(const Tensa::Vector3f& offset)
{
    if (!m_pMesh) return;
    Tensa::AffineTransformation3f world;
    m_pMesh->GetWorldTransform(world);
    // Added in world space, so the offset follows the drawing's axes even when the model is
    // rotated.
    world.translation += offset;
    m_pMesh->SetWorldTransform(world);
    PropertyChanged(PropPosition, 0);
}

// Requires a mesh; callers test for it. The centre is moved to the origin, f applied, and the
// centre moved back: with centre x = 10, translation x = 12 and an f that doubles, 12 becomes 2,
// then 4, then 14.
template <class F>
void CDXMeshObject::ChangeWorldAbout(const Tensa::Vector3f& centre, F f)
{
    Tensa::AffineTransformation3f world;
    m_pMesh->GetWorldTransform(world);
    world.translation -= centre;
    f(world);
    world.translation += centre;
    m_pMesh->SetWorldTransform(world);
}

void CDXMeshObject::Scale3D_(float sx, float sy, float sz, const Tensa::Vector3f& centre)
{
    if (!m_pMesh) return;
    ChangeWorldAbout(centre, [&](Tensa::AffineTransformation3f& w) { w.Scale(sx, sy, sz); });
    PropertyChanged(PropScale, 0);
    // Changing the size about a centre other than the base point also moves the base point, hence
    // the second report.
    PropertyChanged(PropPosition, 0);
}

void CDXMeshObject::Rotate3D_(double ax, double ay, double az, const Tensa::Vector3f& centre)
{
    if (!m_pMesh) return;
    // Rotations do not commute, so the order x, y, z is part of the result.
    ChangeWorldAbout(centre, [&](Tensa::AffineTransformation3f& w) {
        w.RotateX(static_cast<float>(ax));
        w.RotateY(static_cast<float>(ay));
        w.RotateZ(static_cast<float>(az));
    });
    PropertyChanged(PropRotation, 0);
    PropertyChanged(PropPosition, 0);
}

void CDXMeshObject::Rotate_(double angle, const Tensa::Vector2f& centre)
{
    if (!m_pMesh) return;
    // A turn about the vertical axis leaves heights alone, so 0 will do for the centre's z.
    ChangeWorldAbout(Tensa::Vector3f(centre.x, centre.y, 0.0f),
                     [&](Tensa::AffineTransformation3f& w) { w.RotateZ(static_cast<float>(angle)); });
    PropertyChanged(PropRotation, 0);
    PropertyChanged(PropPosition, 0);
}

void CDXMeshObject::Transform3D(const Tensa::AffineTransformation3d& transform, int kind)
{
    if (!m_pMesh) return;
    Tensa::AffineTransformation3f t;
    t.matrix.Set(transform.matrix);
    t.translation = Tensa::Vector3f(transform.translation);
    Tensa::AffineTransformation3f world;
    m_pMesh->GetWorldTransform(world);
    // Multiplied from the left, so the new transform acts after the placement the model already
    // has.
    world.MulLeft(t);
    m_pMesh->SetWorldTransform(world);
    // The kind selects only the reports; the transform is applied whole in any case. It must name
    // what the transform does, because the bounds are invalidated through these reports.
    if (kind & TransformRotates) PropertyChanged(PropRotation, 0);
    if (kind & TransformScales) PropertyChanged(PropScale, 0);
    if (kind & TransformTranslates) PropertyChanged(PropPosition, 0);
}

void CDXMeshObject::UpdateBounds() const
{
    // Set even without a mesh: the empty box is then the valid answer.
    m_nFlags |= FlagBoundsValid;
    m_bounds.SetEmpty();
    if (m_pMesh) m_pMesh->GetWorldBounds(m_bounds);
}

void CDXMeshObject::PropertyChanged(int id, uint64_t index)
{
    // The test for validity spares a second invalidation when one change sends two reports, as
    // Scale3D_ does. Colours leave the box unchanged and need only a redraw.
    if ((id == PropPosition || id == PropRotation || id == PropScale) && AreBoundsValid()) InvalidateBounds();
    if (id == PropPartColors) Redraw(false);
    CDxfObject::PropertyChanged(id, index);
}

} // namespace Zeichna
