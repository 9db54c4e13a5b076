// Finding, reading and building a vehicle's 3D model: the search for a
// stale path, the model's name and shared group, its materials, meshes and
// prototypes, X models with their wheel nodes, and their recolouring.
#include "program/model/vehicle/Car3DModel.h"

#include "kzvlib/KZVHelpers.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/scene/AnimationController.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SubEntity.h"
#include "program/scene/SubMesh.h"
#include "program/scene/Technique.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureUnitState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/Car3DModelPaths.h"
#include "program/model/vehicle/CarMeshes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

constexpr uint32_t kStrModelNotFound = 266;

// Both callbacks may be empty. Load takes a missing callback as a refusal, so a program that sets
// none gets no dialogs and a failed load.
ModelFileQuestions g_ModelFileQuestions;

// Where the text after the models' folder starts ("\3DDxf\", either
// separator, any case); npos when the path has no such folder.
size_t AfterModelFolder(const std::wstring& path)
{
    const std::wstring_view folder = L"3DDxf";
    // The bound leaves room for the folder name and both of its separators, so the index after the
    // name stays inside the path. For "c:\3DDxf\Cars\a.x" the match is at i = 2 and the result is
    // 2 + 5 + 2 = 9, the start of "Cars\a.x".
    for (size_t i = 0; i + folder.size() + 2 <= path.size(); ++i) {
        const auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
        if (!sep(path[i]) || !sep(path[i + folder.size() + 1])) continue;
        if (fw::SameNameNoCase(std::wstring_view(path).substr(i + 1, folder.size()), folder))
            return i + folder.size() + 2;
    }
    return std::wstring::npos;
}

std::optional<std::wstring> FindBelow(const std::wstring& folder, std::wstring relative)
{
    // A leading separator would make the rest an absolute path rather than one below the folder.
    // Text made of separators alone is erased completely and then refused as empty.
    relative.erase(0, relative.find_first_not_of(L"\\/"));
    if (folder.empty() || relative.empty()) return std::nullopt;
    const auto found = fw::ResolveInFolder(fw::ToLocalPath(folder), relative);
    std::error_code ignored;
    // A directory of the same name does not count as a find. The error code overload keeps an
    // unreadable path from throwing.
    if (!found || !std::filesystem::is_regular_file(*found, ignored)) return std::nullopt;
    return fw::FromUtf8(found->string());
}

// A stale model path is looked for again below the folders models live in,
// in this order; it never leads out of them.
std::optional<std::wstring> SearchModelFolders(const std::wstring& path)
{
    const size_t at = AfterModelFolder(path);
    if (at == std::wstring::npos) return std::nullopt;
    const std::wstring rest = path.substr(at);
    const std::wstring models = KZVFixPath(fw::AppProfile().GetString(L"DIRECTORIES", L"3DCARPATH", L"c:\\"));
    if (auto f = FindBelow(models, rest)) return f;
    const std::wstring data = GetProjectDataDirectory();
    if (!data.empty())
        if (auto f = FindBelow(data + L"3DDxf\\", rest)) return f;
    // The last attempts drop the first eight characters by count, not at a separator, and put each
    // kind's folder in their place. A rest of eight characters or fewer would leave nothing to
    // look for.
    if (rest.size() <= 8) return std::nullopt;
    const std::wstring rest2 = rest.substr(8);
    for (const wchar_t* kind : {L"DirectX\\Cars\\", L"DirectX\\Trucks\\", L"DirectX\\Trailer\\"})
        if (auto f = FindBelow(models + kind, rest2)) return f;
    return std::nullopt;
}

// The model's name: the path without extension from its second-last folder on.
std::string ModelName(const std::wstring& path)
{
    const std::wstring stem = path.substr(0, path.size() - ModelFileExtension(path).size());
    size_t from = 0;
    size_t seps = 0;
    // Walks back to the third separator from the end. "c:\models\cars\van\box.w61" gives
    // "cars\van\box"; a path with fewer than three separators keeps its whole stem.
    for (size_t i = stem.size(); i-- > 0;) {
        if (stem[i] != L'\\' && stem[i] != L'/') continue;
        if (++seps == 3) {
            from = i + 1;
            break;
        }
    }
    std::wstring name = stem.substr(from);
    // One kind of separator makes both spellings of a path give the same name, and so the same
    // shared group.
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return fw::ToUtf8(name);
}

} // namespace

// Hands back the previous callbacks, so a caller can put them back when it is done.
ModelFileQuestions SetModelFileQuestions(ModelFileQuestions questions)
{
    return std::exchange(g_ModelFileQuestions, std::move(questions));
}

// Returns 0 when no path was requested or the user declined to find one, and the model is then
// empty. A result of 1 means that a path was settled; the results of the readers are not passed
// on.
int C3DCarModel::Load(const CCar& car, const std::wstring& requested)
{
    // Must come before the key changes, because the old group is released under the old key.
    Clear();
    if (requested.empty()) return 0;
    fw::ScopedWaitCursor wait;
    std::wstring path = requested;
    // The folders are searched only when the path as given is no file, so an existing file
    // elsewhere is used where it lies.
    if (!ModelFileExists(path))
        if (auto found = SearchModelFolders(path)) path = *found;
    if (!ModelFileExists(path)) {
        std::wstring question = LoadAppString(kStrModelNotFound);
        if (question.empty()) question = L"The picture %1 was not found. Do you want to look for it?";
        if (const size_t at = question.find(L"%1"); at != std::wstring::npos) question.replace(at, 2, path);
        // A missing callback and a "no" end the load in the same way. The chooser receives the
        // path and can replace it, and everything below uses the replaced one.
        if (!g_ModelFileQuestions.askYesNo || !g_ModelFileQuestions.askYesNo(question)) return 0;
        if (!g_ModelFileQuestions.chooseFile || !g_ModelFileQuestions.chooseFile(path)) return 0;
    }
    m_strFileName = path;
    // The key has to be set before AcquireGroup, which looks up and counts the group by this name.
    m_Key = dx::NameKey(ModelName(path));
    AcquireGroup();
    const std::wstring extension = ModelFileExtension(path);
    if (fw::SameNameNoCase(extension, L".w61")) {
        m_nKind = kW61;
        ReadW61(car);
        BuildModel(car);
    } else if (fw::SameNameNoCase(extension, L".fce")) {
        m_nKind = kFCE;
        ReadFCE();
        BuildModel(car);
    } else if (fw::SameNameNoCase(extension, L".x")) {
        m_nKind = kX;
        ReadXfrm();
        BuildModel(car);
    }
    return 1;
}

// Load runs this before BuildModel because a material is set up only once, with the textures held
// at that moment. The triangles are taken over even after a failed read, but a picture is looked
// for only after a good one.
bool C3DCarModel::ReadW61(const CCar& car)
{
    ModelTriangles model;
    const bool read = ReadW61File(fw::ToLocalPath(m_strFileName), car.m_dLength, model).Ok();
    TakeTriangles(std::move(model));
    if (read)
        if (auto picture = FindModelPicture(fw::ToLocalPath(m_strFileName)))
            LoadTexture(fw::FromUtf8(picture->string()));
    return read;
}

// Works like ReadW61, but loads a pair of textures: this kind draws its body in two textured
// passes, see SetUpBodyMaterial.
bool C3DCarModel::ReadFCE()
{
    ModelTriangles model;
    const bool read = ReadFCEFile(fw::ToLocalPath(m_strFileName), model).Ok();
    TakeTriangles(std::move(model));
    if (read)
        if (auto picture = FindModelPicture(fw::ToLocalPath(m_strFileName)))
            LoadTexturePair(fw::FromUtf8(picture->string()));
    return read;
}

// Only the angles are read here. The model itself is opened later by LoadXModel through
// m_strXFile.
void C3DCarModel::ReadXfrm()
{
    ReadXfrmFile(fw::ToLocalPath(m_strFileName), m_XfrmAngles);
    m_strXFile = m_strFileName;
}

// Three vertices make a triangle, so the counts follow from the vectors and not from the reader.
// The clamps keep both material boundaries between 0 and the count: with 300 body vertices there
// are 100 triangles, and a bodyOpaque of 120 becomes 100, which leaves no glass.
void C3DCarModel::TakeTriangles(ModelTriangles&& model)
{
    m_BodyVertices = std::move(model.body);
    m_WheelVertices = std::move(model.wheel);
    m_nBodyTriangles = static_cast<int32_t>(m_BodyVertices.size() / 3);
    m_nWheelTriangles = static_cast<int32_t>(m_WheelVertices.size() / 3);
    m_nBodyOpaque = std::clamp(model.bodyOpaque, 0, m_nBodyTriangles);
    m_nWheelFace = std::clamp(model.wheelFace, 0, m_nWheelTriangles);
}

// Replaces the wheel's triangles and leaves the body alone. The leading :: on the call selects the
// free function; without it the name would find this member, which takes other arguments.
// NormalizeWheel needs it for the same reason.
void C3DCarModel::MakeWheelCylinder(float cu, float cv, float cr)
{
    ModelTriangles wheel;
    ::MakeWheelCylinder(cu, cv, cr, wheel);
    m_WheelVertices = std::move(wheel.wheel);
    m_nWheelTriangles = static_cast<int32_t>(m_WheelVertices.size() / 3);
    m_nWheelFace = std::min(wheel.wheelFace, m_nWheelTriangles);
}

void C3DCarModel::NormalizeWheel()
{
    ::NormalizeWheel(m_WheelVertices);
}

C3DCarModel::~C3DCarModel()
{
    Clear();
}

// Drops what belongs to the engine but keeps the triangles, the file name and the key. Before the
// model is built again the group has to be acquired again, since m_pGroup is null afterwards.
void C3DCarModel::ReleaseEngineObjects()
{
    // The nodes go before the group whose meshes they show.
    m_pBodyNode = nullptr;
    m_pWheelNode = nullptr;
    m_pAnimatedEntity = nullptr;
    m_pAnimation = nullptr;
    ReleaseTextures();
    ReleaseGroup();
    m_BodyBounds.SetNull();
    m_WheelBounds.SetNull();
    m_fScale = 0;
}

void C3DCarModel::Clear()
{
    ReleaseEngineObjects();
    // The key is reset only after the release above, because ReleaseGroup still needs it to find
    // the user count and the group.
    m_Key = dx::NameKey();
    m_pAnimatedEntity = nullptr;
    m_BodyVertices.clear();
    m_WheelVertices.clear();
    m_nWheelFace = m_nBodyOpaque = m_nBodyTriangles = m_nWheelTriangles = 0;
    m_strFileName.clear();
    m_strXFile.clear();
    m_XfrmAngles = {};
    m_nXWheels = 0;
    m_fScale = m_fInvScale = 0;
    m_nKind = kW61;
}

void C3DCarModel::ReleaseTextures()
{
    m_pTexture = nullptr;
    m_pComplement = nullptr;
}

namespace {

// Models of one file share the group named after it; it goes with the last of them.
std::unordered_map<std::string, int>& GroupUsers()
{
    static std::unordered_map<std::string, int> users;
    return users;
}

} // namespace

// Each successful call adds one user under the model's name and needs one ReleaseGroup to match.
// Without a group manager, or with an empty name, nothing is counted and m_pGroup keeps its value.
void C3DCarModel::AcquireGroup()
{
    if (!dx::g_pResourceGroupManager || m_Key.GetName().empty()) return;
    m_pGroup = dx::g_pResourceGroupManager->GetGroup(m_Key);
    ++GroupUsers()[m_Key.GetName()];
}

void C3DCarModel::ReleaseGroup()
{
    // Makes a repeated release harmless: the count goes down only for a model that holds the
    // group.
    if (!m_pGroup) return;
    m_pGroup = nullptr;
    auto& users = GroupUsers();
    const auto it = users.find(m_Key.GetName());
    // With two models of one file the first release takes the count from 2 to 1 and stops here.
    // The second takes it to 0, removes the entry and destroys the group.
    if (it != users.end() && --it->second > 0) return;
    if (it != users.end()) users.erase(it);
    if (dx::g_pResourceGroupManager) dx::g_pResourceGroupManager->DestroyGroup(m_Key);
}

// The pointer leads into m_BodyVertices and is valid only until that vector changes. The count is
// held between 0 and the triangles really stored, so a reader cannot run past the end; an empty
// body gives null and 0.
C3DTriangleList C3DCarModel::GetTriangleList() const
{
    const int32_t held = static_cast<int32_t>(m_BodyVertices.size() / 3);
    return {m_BodyVertices.empty() ? nullptr : &m_BodyVertices.front().x, std::max(0, std::min(m_nBodyTriangles, held)),
            m_nWinding};
}

void C3DCarModel::SetBoxFromCar(CCar& car)
{
    const double front = car.m_dFrontOverhang + car.m_dWheelX[0];
    const double beyond = car.IsTrailer() ? std::max(car.m_dDrawbarLength - car.m_dFrontOverhang, 0.0) : 0.0;
    car.m_ModelBoxMin[0] = float(front - car.m_dLength);
    car.m_ModelBoxMax[0] = float(front + beyond);
    car.m_ModelBoxMin[1] = float(-car.m_dWidth / 2);
    car.m_ModelBoxMax[1] = float(car.m_dWidth / 2);
    car.m_ModelBoxMin[2] = 0.0f;
    car.m_ModelBoxMax[2] = float(car.m_dHeight);
}

// The front end and the bottom stay where they are, so a new length grows backwards and a new
// height upwards. With the front at 0.9, a length of 5 puts the rear at -4.1. The width is centred
// on the axis.
void C3DCarModel::SetBoxFromSize(CCar& car, float length, float width, float height)
{
    car.m_ModelBoxMin[0] = car.m_ModelBoxMax[0] - length;
    car.m_ModelBoxMin[1] = -width / 2;
    car.m_ModelBoxMax[1] = width / 2;
    car.m_ModelBoxMax[2] = car.m_ModelBoxMin[2] + height;
    car.m_bUserModelBox = 1;
    m_fScale = 0;
}

// Keeps the trailing separator, so a name can be appended directly. A document path without a
// folder gives an empty string.
std::wstring GetProjectDirectory()
{
    const std::wstring& project = g_strDocPath;
    const size_t sep = project.find_last_of(L"\\/");
    return sep == std::wstring::npos ? std::wstring() : project.substr(0, sep + 1);
}

std::wstring GetProjectDataDirectory()
{
    const std::wstring& project = g_strDocPath;
    const std::wstring folder = GetProjectDirectory();
    if (project.empty()) return {};
    std::wstring name = project.substr(folder.size());
    // The dot is looked for in the name alone, so one in a folder's name cuts nothing, and only
    // the last one counts: "c:\jobs\a.b.doc" gives "c:\jobs\a.b\".
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    const wchar_t sep = folder.empty() ? L'\\' : folder.back();
    return folder + name + sep;
}

namespace {

// Position, normal and one pair of texture coordinates, eight floats or 32 bytes. ModelMesh copies
// ModelVertex records straight into such a buffer, so the struct and this format have to change
// together.
constexpr DWORD kModelVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kModelMeshOptions = D3DXMESH_WRITEONLY | D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT;
constexpr int32_t kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;
// In this byte order the colour has full green and blue and no red. SetColor compares the whole
// word, so the top byte must be zero for a match.
constexpr uint32_t kTransparentColor = 0xFFFF00;
constexpr uint32_t kWheelGrey = 0xFFC0C0C0;

// Colour words are red in the low byte; the engine wants it in the third.
uint32_t ToARGB(uint32_t color)
{
    // Green and the top byte stay in place while red and blue change places: 0x00112233 becomes
    // 0x00332211.
    return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

void LitPass(dx::Pass& pass, uint32_t argb)
{
    const D3DCOLORVALUE c = dx::ARGBToColor(argb);
    pass.m_Material.m_Material.Diffuse = c;
    pass.m_Material.m_Material.Ambient = c;
    pass.m_Material.m_Material.Specular = {1, 1, 1, 1};
    pass.m_Material.m_Material.Power = 20;
    pass.m_Material.m_bSpecular = true;
    // Source 0 is D3DMCS_MATERIAL: the colours come from the material, as the model's vertices
    // carry none.
    pass.m_Material.m_nDiffuseSource = 0;
    pass.m_Material.m_nAmbientSource = 0;
    pass.m_Material.m_nSpecularSource = 0;
}

void Blend(dx::Pass& pass)
{
    pass.m_nSourceBlend = kBlendSrcAlpha;
    pass.m_nDestBlend = kBlendInvSrcAlpha;
}

// The texture alone, or the texture under the lit colour.
void TextureUnit(dx::Pass& pass, dx::Texture* texture, bool modulate)
{
    // Without a picture the pass gets no texture unit and shows its plain material.
    if (!texture) return;
    dx::TextureUnitState* unit = pass.CreateTextureUnit(texture, 0);
    unit->m_nColorOp = modulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    unit->m_nColorArg1 = D3DTA_TEXTURE;
    unit->m_nColorArg2 = D3DTA_DIFFUSE;
    // Alpha is taken from the texture in both modes, so in a blended pass the picture decides
    // where it covers what lies beneath.
    unit->m_nAlphaOp = D3DTOP_SELECTARG1;
    unit->m_nAlphaArg1 = D3DTA_TEXTURE;
}

// Set up only once: a material of that name may already be in the group.
util::ref_ptr<dx::Material> ModelMaterial(const std::string& name, dx::ResourceGroup* group, bool& fresh)
{
    util::ref_ptr<dx::Material> material = g_pMaterialManager->Create(name, group);
    // A material without techniques has not been set up yet. Callers add passes only when fresh is
    // true; otherwise a second vehicle of the same file would add them twice.
    fresh = material->GetTechniqueCount() == 0;
    return material;
}

util::ref_ptr<dx::Material> GlassMaterial(const std::string& model, dx::ResourceGroup* group, uint32_t color)
{
    bool fresh = false;
    util::ref_ptr<dx::Material> material = ModelMaterial(model + "~", group, fresh);
    if (fresh) {
        dx::Pass* pass = material->CreateTechnique()->CreatePass();
        // The alpha of the given colour is discarded for 0x66, that is 102 of 255 or 40 percent.
        // The colour 0x66906060 ends up as 0x66606090.
        LitPass(*pass, (ToARGB(color) & 0x00FFFFFFu) | 0x66000000u);
        Blend(*pass);
        // Glass that wrote depth would hide whatever is drawn behind it later.
        pass->m_bDepthWrite = false;
        pass->NotifyChanged();
    }
    return material;
}

// Faces in order, three corners each; triangles from threshold on use the second material.
util::ref_ptr<dx::Mesh> ModelMesh(const std::string& name, dx::ResourceGroup* group,
                                  const std::vector<ModelVertex>& vertices, int32_t threshold, dx::Material* first,
                                  const std::function<dx::Material*()>& second)
{
    const uint32_t faces = uint32_t(vertices.size() / 3);
    if (faces == 0) return nullptr;
    util::ref_ptr<dx::Mesh> mesh =
        g_pMeshManager->CreateManual(name, group, faces, faces * 3, kModelVertexFormat, kModelMeshOptions);
    // A mesh that already has materials was filled by an earlier vehicle of the same file and is
    // shared as it stands.
    if (mesh->GetMaterialCount() > 0) return mesh;
    std::memcpy(mesh->LockVertexBuffer(0).pData, vertices.data(), vertices.size() * sizeof(ModelVertex));
    mesh->UnlockVertexBuffer();
    auto* indices = static_cast<uint16_t*>(mesh->LockIndexBuffer(0).pData);
    // No corner is shared between faces, so each index is simply the number of its vertex.
    for (uint32_t i = 0; i < faces * 3; ++i) indices[i] = uint16_t(i);
    mesh->UnlockIndexBuffer();
    DWORD* attributes = mesh->LockAttributeBuffer(0).pData;
    // The attribute is the position of the material in the order added below. With 100 faces and a
    // threshold of 80, faces 0 to 79 get 0 and faces 80 to 99 get 1.
    for (uint32_t f = 0; f < faces; ++f) attributes[f] = int32_t(f) >= threshold ? 1 : 0;
    mesh->UnlockAttributeBuffer();
    mesh->AddMaterial(first);
    // The second material is asked for only when some face uses it; a threshold equal to the face
    // count leaves the mesh with one.
    if (uint32_t(threshold) < faces) mesh->AddMaterial(second());
    return mesh;
}

// A null mesh still gives a node, just an empty one, so after CreateNodes both prototypes exist.
// The bounds are taken after the entity is attached, or they would not include it.
util::ref_ptr<dx::SceneNode> PrototypeNode(const util::ref_ptr<dx::Mesh>& mesh, dx::AxisAlignedBox& bounds)
{
    util::ref_ptr<dx::SceneNode> node(new dx::SceneNode);
    if (mesh) {
        util::ref_ptr<dx::Entity> entity(new dx::Entity(mesh.get()));
        entity->SetRenderQueueGroup(kVehicleRenderGroup);
        node->AttachObject(entity.get());
    }
    node->UpdateWorldBounds();
    bounds = node->GetWorldBounds();
    return node;
}

} // namespace

// The order of the passes is the order of drawing. For kW61 the opaque colour comes first and the
// picture is blended over it, so the colour shows through where the picture is transparent.
// Otherwise the picture comes first, lit in white, and the vehicle's colour is blended over it
// through the second texture.
void C3DCarModel::SetUpBodyMaterial(dx::Material& material, uint32_t color) const
{
    dx::Technique* technique = material.CreateTechnique();
    if (m_nKind == kW61) {
        dx::Pass* lit = technique->CreatePass();
        LitPass(*lit, ToARGB(color) | 0xFF000000u);
        lit->NotifyChanged();
        dx::Pass* picture = technique->CreatePass();
        Blend(*picture);
        TextureUnit(*picture, m_pTexture.get(), false);
        picture->NotifyChanged();
        return;
    }
    dx::Pass* picture = technique->CreatePass();
    LitPass(*picture, 0xFFFFFFFFu);
    Blend(*picture);
    TextureUnit(*picture, m_pTexture.get(), true);
    picture->NotifyChanged();
    dx::Pass* lit = technique->CreatePass();
    LitPass(*lit, ToARGB(color) | 0xFF000000u);
    Blend(*lit);
    TextureUnit(*lit, m_pComplement.get(), true);
    lit->NotifyChanged();
}

// Every vehicle that loads the file shares the mesh, which keeps the body
// material of the first; the body of this vehicle draws with the material of
// its own colour, which vehicles of that colour share.
void C3DCarModel::UseBodyColor(uint32_t color)
{
    if ((m_nKind != kW61 && m_nKind != kFCE) || !m_pBodyNode || !g_pMaterialManager) return;
    dx::MovableObject* object = m_pBodyNode->GetFirstObject();
    if (!object || !object->IsEntity()) return;
    char suffix[16];
    // Only the 24 colour bits enter the name, so 0x0000FF gives "#0000ff" whatever its top byte
    // holds.
    std::snprintf(suffix, sizeof suffix, "#%06x", color & 0xFFFFFFu);
    bool fresh = false;
    util::ref_ptr<dx::Material> material = ModelMaterial(m_Key.GetName() + suffix, m_pGroup, fresh);
    if (fresh) {
        SetUpBodyMaterial(*material, color);
        // SetColor can come here long after the group was loaded as a whole, so a new material
        // loads itself.
        material->Load();
    }
    auto* entity = static_cast<dx::Entity*>(object);
    for (uint32_t k = 0; k < entity->GetSubEntityCount(); ++k)
        if (dx::SubEntity* sub = entity->GetSubEntity(k); sub->GetSubMesh().m_nAttribId == 0)
            sub->SetMaterial(material.get());
}

void C3DCarModel::BuildModel(const CCar& car)
{
    m_pAnimatedEntity = nullptr;
    // Without the engine's device there is nothing to build; the triangles stay.
    if (!g_pMeshManager || !g_pMaterialManager || !g_pD3DDevice) return;
    const uint32_t body = car.m_Colors[0];
    const std::string& name = m_Key.GetName();
    bool fresh = false;
    if (m_nKind == kW61) {
        util::ref_ptr<dx::Material> material = ModelMaterial(name, m_pGroup, fresh);
        if (fresh) SetUpBodyMaterial(*material, body);
        // The result is not needed here, but the material has to exist before CreateNodes, which
        // finds it by name.
        GlassMaterial(name, m_pGroup, 0x66FFFF00);
        CreateNodes();
        UseBodyColor(body);
    } else if (m_nKind == kFCE) {
        util::ref_ptr<dx::Material> material = ModelMaterial(name, m_pGroup, fresh);
        if (fresh) SetUpBodyMaterial(*material, body);
        GlassMaterial(name, m_pGroup, 0x66906060);
        CreateNodes();
        UseBodyColor(body);
    } else if (m_nKind == kX) {
        LoadXModel(car);
    } else {
        return;
    }
    try {
        // If loading fails the nodes are dropped before the exception goes on, so nobody draws a
        // half loaded model. The triangles and the group stay until Clear.
        if (m_pGroup) m_pGroup->LoadAll();
    } catch (...) {
        m_pBodyNode = nullptr;
        m_pWheelNode = nullptr;
        throw;
    }
    m_fScale = 0;
}

void C3DCarModel::CreateNodes()
{
    const std::string& name = m_Key.GetName();
    util::ref_ptr<dx::Mesh> body;
    if (m_nBodyTriangles > 0) {
        // Found by name, so BuildModel has to create the body and glass materials first.
        dx::Material* bodyMaterial = static_cast<dx::Material*>(g_pMaterialManager->Find(name));
        body = ModelMesh(name, m_pGroup, m_BodyVertices, m_nBodyOpaque, bodyMaterial,
                         [&] { return static_cast<dx::Material*>(g_pMaterialManager->Find(name + "~")); });
    }
    m_pBodyNode = PrototypeNode(body, m_BodyBounds);

    util::ref_ptr<dx::Mesh> wheel;
    if (m_nWheelTriangles > 0) {
        bool fresh = false;
        util::ref_ptr<dx::Material> face = ModelMaterial(name + "w0", m_pGroup, fresh);
        if (fresh) {
            dx::Pass* pass = face->CreateTechnique()->CreatePass();
            LitPass(*pass, kWheelGrey);
            TextureUnit(*pass, m_pTexture.get(), true);
            pass->NotifyChanged();
        }
        util::ref_ptr<dx::Material> tread = ModelMaterial(name + "w1", m_pGroup, fresh);
        if (fresh) {
            dx::Pass* pass = tread->CreateTechnique()->CreatePass();
            LitPass(*pass, kWheelGrey);
            pass->NotifyChanged();
        }
        // The first m_nWheelFace triangles show the picture tinted grey, the rest plain grey.
        wheel = ModelMesh(name + "w", m_pGroup, m_WheelVertices, m_nWheelFace, face.get(), [&] { return tread.get(); });
    }
    m_pWheelNode = PrototypeNode(wheel, m_WheelBounds);
}

void C3DCarModel::LoadXModel(const CCar& car)
{
    util::ref_ptr<dx::AnimationController> animation;
    std::wstring folder = m_strFileName;
    // Keeps the trailing separator, so "c:\cars\van.x" gives "c:\cars\". Without any separator the
    // folder is empty.
    folder.resize(folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/") + 1);
    util::ref_ptr<dx::SceneNode> root(new dx::SceneNode);
    try {
        g_pMeshManager->LoadHierarchy(root.get(), m_Key.GetName(), m_pGroup,
                                      fw::FromUtf8(fw::ToLocalPath(m_strXFile).string()), folder, &animation,
                                      kModelMeshOptions);
    } catch (const dx::DxError& error) {
        // A damaged model file: said so, and the vehicle keeps its own body.
        fw::ShowMessage(m_strXFile + L"\n" + error.GetMessage(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        m_nKind = kW61;
        return;
    }
    // The node is taken over only after the whole hierarchy has loaded; a failure above leaves
    // m_pBodyNode as it was.
    m_pBodyNode = root;
    m_pBodyNode->UpdateWorldBounds();
    m_BodyBounds = m_pBodyNode->GetWorldBounds();
    m_pAnimation = animation;
    m_pAnimatedEntity = nullptr;
    if (m_pAnimation) {
        // The first node, depth first, whose first object is an entity plays it.
        std::vector<dx::Node*> stack{m_pBodyNode.get()};
        while (!stack.empty() && !m_pAnimatedEntity) {
            auto* node = static_cast<dx::SceneNode*>(stack.back());
            stack.pop_back();
            dx::MovableObject* first = node->GetFirstObject();
            if (first && first->IsEntity()) {
                m_pAnimatedEntity = static_cast<dx::Entity*>(first);
                break;
            }
            std::vector<dx::Node*> children;
            for (dx::Node* c = node->GetFirstChild(); c; c = c->GetNextSibling()) children.push_back(c);
            // Pushed in reverse so that the first child is on top of the stack: of children A and
            // B, A and everything below it are visited before B.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        if (m_pAnimatedEntity) {
            m_pAnimatedEntity->SetRenderQueueGroup(kVehicleRenderGroup);
            m_pAnimatedEntity->SetAnimation(m_pAnimation.get());
            m_pAnimatedEntity->SetAnimationTime(0);
        }
    }
    // Has to follow the assignment of m_pAnimation, because SetColor turns the highlights off for
    // an animated model.
    SetColor(car.m_Colors[0]);
    m_nXWheels = std::clamp(car.WheelCount(), 0, kMaxXWheels);
    for (int i = 0; i < m_nXWheels; ++i) {
        // A wheel whose named node is not in the file keeps the identity matrix.
        D3DXMatrixIdentity(&m_XWheelMatrices[size_t(i)]);
        auto* node = static_cast<dx::SceneNode*>(m_pBodyNode->FindChild(dx::g_WheelNodeNames[i], 0));
        if (!node) continue;
        D3DXMATRIX m = node->GetLocalMatrix();
        node->UpdateWorldBounds();
        const dx::AxisAlignedBox& box = node->GetLocalBounds();
        // The lower limit avoids a division by zero for a flat or empty box.
        const float height = std::max(box.GetMaximum().z - box.GetMinimum().z, 0.001f);
        // The third row carries the node's z axis. Dividing it by the height takes the mesh's own
        // extent out of the scale: a box from -0.1 to 0.1 is 0.2 high, so the row grows fivefold.
        // Only the copy in m is changed, not the node.
        m._31 /= height;
        m._32 /= height;
        m._33 /= height;
        m._34 /= height;
        m_XWheelMatrices[size_t(i)] = m;
    }
}

// Generated bodies get their colour through UseBodyColor. The walk below then recolours marked
// parts on copies of their materials, so that other vehicles sharing the model keep theirs, and
// brings the lighting of each first pass into line.
void C3DCarModel::SetColor(uint32_t color)
{
    if (!m_pBodyNode || !g_pMaterialManager) return;
    UseBodyColor(color);
    const bool transparent = color == kTransparentColor;
    // The factor is 1/255 and red is the low byte, so 0x0000FF gives red 1, green 0 and blue 0.
    // Only the transparent colour lowers the alpha.
    const D3DCOLORVALUE value = {float((color & 0xFF) * 0.003921569f), float(((color >> 8) & 0xFF) * 0.003921569f),
                                 float(((color >> 16) & 0xFF) * 0.003921569f), transparent ? 0.4f : 1.0f};
    dx::Node* first = m_pBodyNode->GetFirstChild() ? m_pBodyNode->GetFirstChild() : m_pBodyNode.get();
    // Visits the direct children of the body node, or the node itself when it has none. The test
    // in the step ends the loop after the node itself, which would otherwise go on to its
    // siblings.
    for (dx::Node* n = first; n; n = n == m_pBodyNode.get() ? nullptr : n->GetNextSibling()) {
        auto* node = static_cast<dx::SceneNode*>(n);
        for (dx::MovableObject* o = node->GetFirstObject(); o; o = o->GetNextInNode()) {
            o->SetRenderQueueGroup(kVehicleRenderGroup);
            if (!o->IsEntity()) continue;
            auto* entity = static_cast<dx::Entity*>(o);
            for (uint32_t k = 0; k < entity->GetSubEntityCount(); ++k) {
                dx::SubEntity* sub = entity->GetSubEntity(k);
                dx::Material* material = sub->GetMaterial();
                dx::Technique* technique = material ? material->GetFirstTechnique() : nullptr;
                dx::Pass* pass = technique ? technique->GetFirstPass() : nullptr;
                if (!pass) continue;
                // A diffuse colour of 255, 1, 1 or 255, 1, 2 marks a part that takes the vehicle's
                // colour. Recolouring overwrites it, so such a part is known afterwards only by
                // the user data 1.
                const auto placeholder = [](const dx::Pass& p) {
                    const D3DCOLORVALUE& d = p.m_Material.m_Material.Diffuse;
                    const int r = int(d.r * 255), g = int(d.g * 255), b = int(d.b * 255);
                    return r == 255 && g == 1 && (b == 1 || b == 2);
                };
                const bool recoloured = pass->GetUserData() == 1;
                if (transparent || recoloured || placeholder(*pass)) {
                    char suffix[16];
                    std::snprintf(suffix, sizeof suffix, "#%06x", color & 0xFFFFFFu);
                    util::ref_ptr<dx::Material> copy =
                        g_pMaterialManager->CreateCopy(material->GetName() + suffix, *material, m_pGroup);
                    copy->Load();
                    dx::Pass* own = copy->GetFirstTechnique() ? copy->GetFirstTechnique()->GetFirstPass() : nullptr;
                    if (!own) continue;
                    // The copy keeps the mark of a part recoloured before.
                    if (recoloured) own->SetUserData(1);
                    if (own->GetUserData() == 1 || placeholder(*own)) {
                        // Only a copy from an earlier recolouring leaves the group; the model's
                        // original material with the marking colour stays.
                        if (recoloured) material->RemoveFromGroup();
                        own->SetUserData(1);
                        own->m_Material.m_Material.Diffuse = value;
                        own->m_Material.m_Material.Specular = {0.8f, 0.8f, 0.8f, 1};
                        own->m_Material.m_nSpecularSource = 0;
                        own->m_Material.m_bSpecular = true;
                    } else {
                        // Reached for unmarked parts when the vehicle turns transparent: they keep
                        // their own colour and take only the alpha.
                        own->m_Material.m_Material.Diffuse.a = value.a;
                    }
                    if (value.a < 1) {
                        Blend(*own);
                        own->m_bDepthWrite = false;
                    }
                    sub->SetMaterial(copy.get());
                    // The closing steps must change the copy now in use, not the material it came
                    // from.
                    pass = own;
                }
                // These steps also run for parts that were not copied. For an animated model this
                // undoes the highlight switched on above.
                if (m_pAnimation) pass->m_Material.m_bSpecular = false;
                pass->m_Material.m_Material.Ambient = pass->m_Material.m_Material.Diffuse;
                pass->m_Material.m_nAmbientSource = 0;
                pass->NotifyChanged();
            }
        }
    }
}
