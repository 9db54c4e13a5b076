/*
 * Loads a vehicle's 3D model, turns it into a body node and a wheel node that serve as prototypes,
 * and places clones of them in a scene. Load clears the old model, settles the path, takes a share
 * in a resource group and picks a reader by file extension; BuildModel then makes materials,
 * meshes and nodes from what was read. The fit to the vehicle's box is worked out at the first
 * placement and kept until m_fScale is set back to 0. Models with the same name share one group
 * through a use count, so Load and Clear must stay paired. Triangle lists outlive the building
 * step and feed GetTriangleList and Export.
 */
#include "program/vehicle/Car3DModel.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "kzvlib/KZVHelpers.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/scene/AnimationController.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/EngineMath.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Technique.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureUnitState.h"
#include "platform/fw/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/DXCarParams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace {

constexpr uint32_t kStrModelNotFound = 266;

// Both questions start out unset, and Load takes an unset one as a no.
ModelFileQuestions g_ModelFileQuestions;

bool StoredFileExists(const std::wstring& path)
{
    // With the error code overload, a path that cannot be queried counts as not there instead of
    // throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(fw::ToLocalPath(path), ignored);
}

// Where the text after the models' folder starts ("\3DDxf\", either
// separator, any case); npos when the path has no such folder.
size_t AfterModelFolder(const std::wstring& path)
{
    const std::wstring_view folder = L"3DDxf";
    // The bound keeps both separators inside the string. For "c:\3DDxf\Cars\a.w61" the match is at
    // i = 2, the second separator is at 8, and the result is 9, where "Cars" starts. The first
    // match from the left wins.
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
    // Leading separators would make the rest look like a path from the root. If there is nothing
    // but separators, find_first_not_of gives npos, the whole text is erased and the next line
    // returns nothing.
    relative.erase(0, relative.find_first_not_of(L"\\/"));
    if (folder.empty() || relative.empty()) return std::nullopt;
    const auto found = fw::ResolveInFolder(fw::ToLocalPath(folder), relative);
    std::error_code ignored;
    if (!found || !std::filesystem::is_regular_file(*found, ignored)) return std::nullopt;
    return fw::FromUtf8(found->string());
}

// A stale model path is looked for again below the folders models live in,
// in this order; it never leads out of them.
std::optional<std::wstring> SearchModelFolders(const std::wstring& path)
{
    const size_t at = AfterModelFolder(path);
    if (at == std::wstring::npos) return std::nullopt;
    // The part below the models' folder is kept as it was, so a model that moved with its
    // subfolders is found under the new root.
    const std::wstring rest = path.substr(at);
    const std::wstring models = KZVFixPath(fw::AppProfile().GetString(L"DIRECTORIES", L"3DCARPATH", L"c:\\"));
    if (auto f = FindBelow(models, rest)) return f;
    const std::wstring data = GetProjectDataDirectory();
    // Without a project path the data folder is empty, and the search goes on with the model
    // folders alone.
    if (!data.empty())
        if (auto f = FindBelow(data + L"3DDxf\\", rest)) return f;
    // The next step drops the first eight characters of the rest without looking at them. With
    // eight or fewer there would be no file name left to search for.
    if (rest.size() <= 8) return std::nullopt;
    const std::wstring rest2 = rest.substr(8);
    for (const wchar_t* kind : {L"DirectX\\Cars\\", L"DirectX\\Trucks\\", L"DirectX\\Trailer\\"})
        if (auto f = FindBelow(models + kind, rest2)) return f;
    return std::nullopt;
}

// The model's name: the path without extension from its second-last folder on.
std::string ModelName(const std::wstring& path)
{
    // "c:\m\Cars\Small\a.w61" loses its extension, then the separators are counted from the end:
    // before "a", before "Small", before "Cars". The third one ends the scan and the name is
    // "Cars\Small\a". With fewer than three separators the whole stem is the name.
    std::wstring stem = path;
    const size_t dot = stem.find_last_of(L'.');
    const size_t lastSep = stem.find_last_of(L"\\/");
    // A dot before the last separator belongs to a folder name and must not cut the path there.
    if (dot != std::wstring::npos && (lastSep == std::wstring::npos || dot > lastSep)) stem.resize(dot);
    size_t from = 0;
    size_t seps = 0;
    for (size_t i = stem.size(); i-- > 0;) {
        if (stem[i] != L'\\' && stem[i] != L'/') continue;
        if (++seps == 3) {
            from = i + 1;
            break;
        }
    }
    std::wstring name = stem.substr(from);
    // The name becomes the key of the shared group, so both spellings of the separator have to
    // give the same text.
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return fw::ToUtf8(name);
}

// The result includes the dot, as in ".w61". It is empty for a name without a dot, also when a
// folder above it has one.
std::wstring Extension(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t lastSep = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (lastSep != std::wstring::npos && dot < lastSep)) return {};
    return path.substr(dot);
}

} // namespace

// Returns the questions that were set before, so a caller can put them back afterwards.
ModelFileQuestions SetModelFileQuestions(ModelFileQuestions questions)
{
    return std::exchange(g_ModelFileQuestions, std::move(questions));
}

// Returns 0 when the path is empty or the user gives up the search, else 1. The 1 says only that a
// file was settled on: the readers' results are not passed on, so callers must look at the model
// itself to learn whether it has content.
int C3DCarModel::Load(const CCar& car, const std::wstring& requested)
{
    // Done before the path is looked at, so an empty path is the way to unload a model.
    Clear();
    if (requested.empty()) return 0;
    fw::ScopedWaitCursor wait;
    std::wstring path = requested;
    if (!StoredFileExists(path))
        if (auto found = SearchModelFolders(path)) path = *found;
    if (!StoredFileExists(path)) {
        std::wstring question = LoadAppString(kStrModelNotFound);
        if (question.empty()) question = L"The picture %1 was not found. Do you want to look for it?";
        if (const size_t at = question.find(L"%1"); at != std::wstring::npos) question.replace(at, 2, path);
        // Evaluated left to right, so the file choice comes up only after a yes.
        if (!g_ModelFileQuestions.askYesNo || !g_ModelFileQuestions.askYesNo(question)) return 0;
        if (!g_ModelFileQuestions.chooseFile || !g_ModelFileQuestions.chooseFile(path)) return 0;
    }
    m_strFileName = path;
    // The key has to be set before AcquireGroup, which looks the group up by it, and before
    // BuildModel, which names materials and meshes after it.
    m_Key = dx::NameKey(ModelName(path));
    AcquireGroup();
    const std::wstring extension = Extension(path);
    if (fw::SameNameNoCase(extension, L".w61")) {
        // In each branch the kind is set before BuildModel, which chooses materials and node
        // layout by it. An extension that matches none leaves the kind from Clear and builds
        // nothing.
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

bool C3DCarModel::ReadW61(const CCar& car)
{
    ModelTriangles model;
    const bool read = ReadW61File(fw::ToLocalPath(m_strFileName), car.m_dLength, model).Ok();
    // Taken over even after a failed read, so the counts always fit the lists the model holds.
    // Only the picture search depends on success.
    TakeTriangles(std::move(model));
    if (read)
        if (auto picture = FindModelPicture(fw::ToLocalPath(m_strFileName)))
            LoadTexture(fw::FromUtf8(picture->string()));
    return read;
}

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

void C3DCarModel::ReadXfrm()
{
    // Only the rotation angles are read here. The geometry stays in the file until LoadXModel
    // hands m_strXFile to the mesh manager, so the triangle lists of such a model remain empty.
    ReadXfrmFile(fw::ToLocalPath(m_strFileName), m_XfrmAngles);
    m_strXFile = m_strFileName;
}

void C3DCarModel::TakeTriangles(ModelTriangles&& model)
{
    m_BodyVertices = std::move(model.body);
    m_WheelVertices = std::move(model.wheel);
    // Three vertices make a triangle; one or two left over at the end are not counted.
    m_nBodyTriangles = static_cast<int32_t>(m_BodyVertices.size() / 3);
    m_nWheelTriangles = static_cast<int32_t>(m_WheelVertices.size() / 3);
    // The two limits must lie between 0 and the triangle count. ModelMesh compares the limit as an
    // unsigned number, where a negative value would turn into a huge one and the second material
    // would be left out.
    m_nBodyOpaque = std::clamp(model.bodyOpaque, 0, m_nBodyTriangles);
    m_nWheelFace = std::clamp(model.wheelFace, 0, m_nWheelTriangles);
}

// Replaces the wheel triangles by a generated cylinder and takes over its counts. A wheel node
// that is already built keeps its old mesh until BuildModel runs again.
void C3DCarModel::MakeWheelCylinder(float cu, float cv, float cr)
{
    ModelTriangles wheel;
    ::MakeWheelCylinder(cu, cv, cr, wheel);
    m_WheelVertices = std::move(wheel.wheel);
    m_nWheelTriangles = static_cast<int32_t>(m_WheelVertices.size() / 3);
    m_nWheelFace = std::min(wheel.wheelFace, m_nWheelTriangles);
}

// Changes the held vertices in place. CreateNodes copies them into the mesh, so a later call does
// not reach a wheel that is already built.
void C3DCarModel::NormalizeWheel()
{
    ::NormalizeWheel(m_WheelVertices);
}

C3DCarModel::~C3DCarModel()
{
    // Gives back this model's share in the group; otherwise its use count would never reach zero
    // and the group would stay.
    Clear();
}

void C3DCarModel::Clear()
{
    // The nodes go before the group whose meshes they show.
    m_pBodyNode = nullptr;
    m_pWheelNode = nullptr;
    m_pAnimatedEntity = nullptr;
    // Must come before the key is reset, since both the use count and the group are found by the
    // key's name.
    ReleaseGroup();
    m_Key = dx::NameKey();
    m_BodyBounds.SetNull();
    m_WheelBounds.SetNull();
    ReleaseTextures();
    m_pAnimation = nullptr;
    m_pAnimatedEntity = nullptr;
    m_BodyVertices.clear();
    m_WheelVertices.clear();
    m_nWheelFace = m_nBodyOpaque = m_nBodyTriangles = m_nWheelTriangles = 0;
    m_strFileName.clear();
    m_strXFile.clear();
    m_XfrmAngles = {};
    m_nXWheels = 0;
    // A scale of 0 also tells AddToScene that the fit has to be worked out anew.
    m_fScale = m_fInvScale = 0;
    m_nKind = kW61;
}

void C3DCarModel::ReleaseTextures()
{
    m_pTexture = nullptr;
    m_pComplement = nullptr;
}

// Models of one file share the group named after it; it goes with the last of them.
std::unordered_map<std::string, int>& GroupUsers()
{
    static std::unordered_map<std::string, int> users;
    return users;
}

void C3DCarModel::AcquireGroup()
{
    // Without a manager or a name no share is counted and m_pGroup stays null, which makes
    // ReleaseGroup do nothing. That keeps the count balanced.
    if (!dx::g_pResourceGroupManager || m_Key.GetName().empty()) return;
    m_pGroup = dx::g_pResourceGroupManager->GetGroup(m_Key);
    ++GroupUsers()[m_Key.GetName()];
}

void C3DCarModel::ReleaseGroup()
{
    // A group pointer that is set stands for one counted share. It is cleared at once, so a second
    // call cannot count down twice.
    if (!m_pGroup) return;
    m_pGroup = nullptr;
    auto& users = GroupUsers();
    const auto it = users.find(m_Key.GetName());
    // With two models on one file the first release takes the count from 2 to 1 and leaves here.
    // The second takes it to 0, erases the entry and destroys the group.
    if (it != users.end() && --it->second > 0) return;
    if (it != users.end()) users.erase(it);
    if (dx::g_pResourceGroupManager) dx::g_pResourceGroupManager->DestroyGroup(m_Key);
}

// The pointer leads into m_BodyVertices and is not a copy, so it holds only until that list is
// changed or cleared. The count is capped by the triangles really held, and an empty list gives
// null with 0.
C3DTriangleList C3DCarModel::GetTriangleList() const
{
    const int32_t held = static_cast<int32_t>(m_BodyVertices.size() / 3);
    return {m_BodyVertices.empty() ? nullptr : &m_BodyVertices.front().x, std::max(0, std::min(m_nBodyTriangles, held)),
            m_nWinding};
}


void C3DCarModel::SetBoxFromCar(CCar& car)
{
    // The box runs back from the front end by the vehicle's length. A trailer with its first wheel
    // at 0, overhang 0.5, length 6 and drawbar 1.5 has front = 0.5 and beyond = 1.0, so the box
    // spans -5.5 to 1.5. A drawbar shorter than the overhang adds nothing.
    const double front = car.m_dFrontOverhang + car.m_dWheelX[0];
    const double beyond = car.IsTrailer() ? std::max(car.m_dDrawbarLength - car.m_dFrontOverhang, 0.0) : 0.0;
    car.m_ModelBoxMin[0] = float(front - car.m_dLength);
    car.m_ModelBoxMax[0] = float(front + beyond);
    car.m_ModelBoxMin[1] = float(-car.m_dWidth / 2);
    car.m_ModelBoxMax[1] = float(car.m_dWidth / 2);
    car.m_ModelBoxMin[2] = 0.0f;
    car.m_ModelBoxMax[2] = float(car.m_dHeight);
}

void C3DCarModel::SetBoxFromSize(CCar& car, float length, float width, float height)
{
    // The front end and the underside stay where they are, so the box must have been set before.
    // With the front at 0.9 and a length of 4.5, the rear moves to -3.6. The width is laid evenly
    // about the centre line.
    car.m_ModelBoxMin[0] = car.m_ModelBoxMax[0] - length;
    car.m_ModelBoxMin[1] = -width / 2;
    car.m_ModelBoxMax[1] = width / 2;
    car.m_ModelBoxMax[2] = car.m_ModelBoxMin[2] + height;
    // Makes FitInto scale an X model separately along each axis, so that it fills the box the user
    // asked for.
    car.m_bUserModelBox = 1;
    // Discards the kept fit, which was made for the old box.
    m_fScale = 0;
}

// "car.jpg" gives "car_a.gif" if that file exists and "car_a.bmp" otherwise. The second name is
// returned unchecked, so the caller still has to see whether the file is there.
std::wstring GetAlphaImageName(const std::wstring& path)
{
    std::wstring base = path;
    const std::wstring extension = Extension(path);
    base.resize(base.size() - extension.size());
    if (StoredFileExists(base + L"_a.gif")) return base + L"_a.gif";
    return base + L"_a.bmp";
}

std::wstring GetProjectDirectory()
{
    const std::wstring& project = g_strDocPath;
    const size_t sep = project.find_last_of(L"\\/");
    // The separator at the end is kept, so names can be appended directly. A project path without
    // a folder gives an empty text.
    return sep == std::wstring::npos ? std::wstring() : project.substr(0, sep + 1);
}

std::wstring GetProjectDataDirectory()
{
    const std::wstring& project = g_strDocPath;
    const std::wstring folder = GetProjectDirectory();
    if (project.empty()) return {};
    // "c:\p\a.dat" gives "c:\p\a\". The folder is cut off before the dot is searched, so a dot in
    // a folder name does no harm. The closing separator is the one the path itself uses, or a
    // backslash if it has none.
    std::wstring name = project.substr(folder.size());
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    const wchar_t sep = folder.empty() ? L'\\' : folder.back();
    return folder + name + sep;
}

// ---- Building

namespace {

// ModelMesh copies vertices as raw bytes, so ModelVertex must keep exactly this layout: position,
// normal, one pair of texture coordinates.
constexpr DWORD kModelVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kModelMeshOptions = D3DXMESH_WRITEONLY | D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT;
constexpr int32_t kVehicleRenderGroup = 200;
constexpr int32_t kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;
constexpr uint32_t kTransparentColor = 0xFFFF00;
constexpr uint32_t kWheelGrey = 0xFFC0C0C0;

// Colour words are red in the low byte; the engine wants it in the third.
uint32_t ToARGB(uint32_t color)
{
    // Swaps the lowest and the third byte and keeps the other two: 0x00112233 becomes 0x00332211.
    // The top byte passes through, so callers that need a certain alpha set it themselves.
    return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

// Only sets fields. Each caller finishes its pass, with blending and texture, and then calls
// NotifyChanged.
void LitPass(dx::Pass& pass, uint32_t argb)
{
    const D3DCOLORVALUE c = dx::ARGBToColor(argb);
    pass.m_Material.m_Material.Diffuse = c;
    pass.m_Material.m_Material.Ambient = c;
    pass.m_Material.m_Material.Specular = {1, 1, 1, 1};
    pass.m_Material.m_Material.Power = 20;
    pass.m_Material.m_bSpecular = true;
    pass.m_Material.m_nDiffuseSource = 0;
    pass.m_Material.m_nAmbientSource = 0;
    pass.m_Material.m_nSpecularSource = 0;
}

// Mixes the pass with what is already drawn by its alpha: at 0.4 the pass counts 40 percent and
// the picture behind it 60 percent.
void Blend(dx::Pass& pass)
{
    pass.m_nSourceBlend = kBlendSrcAlpha;
    pass.m_nDestBlend = kBlendInvSrcAlpha;
}

// The texture alone, or the texture under the lit colour.
void TextureUnit(dx::Pass& pass, dx::Texture* texture, bool modulate)
{
    // Without a texture the pass gets no unit and shows its lit colour alone.
    if (!texture) return;
    dx::TextureUnitState* unit = pass.CreateTextureUnit(texture, 0);
    unit->m_nColorOp = modulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    unit->m_nColorArg1 = D3DTA_TEXTURE;
    unit->m_nColorArg2 = D3DTA_DIFFUSE;
    // Alpha comes from the texture in both modes. In a blended pass the clear parts of the picture
    // therefore let the pass below show through.
    unit->m_nAlphaOp = D3DTOP_SELECTARG1;
    unit->m_nAlphaArg1 = D3DTA_TEXTURE;
}

// Set up only once: a material of that name may already be in the group.
util::ref_ptr<dx::Material> ModelMaterial(const std::string& name, dx::ResourceGroup* group, bool& fresh)
{
    util::ref_ptr<dx::Material> material = g_pMaterialManager->Create(name, group);
    // A material without a technique has not been set up yet. Callers must fill it only when fresh
    // is true, or a shared material would get a second set of techniques.
    fresh = material->GetTechniqueCount() == 0;
    return material;
}

util::ref_ptr<dx::Material> GlassMaterial(const std::string& model, dx::ResourceGroup* group, uint32_t color)
{
    bool fresh = false;
    util::ref_ptr<dx::Material> material = ModelMaterial(model + "~", group, fresh);
    if (fresh) {
        dx::Pass* pass = material->CreateTechnique()->CreatePass();
        // The alpha byte of the given colour is thrown away and replaced by 0x66, which is 102 of
        // 255 or 0.4.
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
                                  const std::vector<ModelVertex>& vertices, int32_t threshold,
                                  dx::Material* first, const std::function<dx::Material*()>& second)
{
    const uint32_t faces = uint32_t(vertices.size() / 3);
    if (faces == 0) return nullptr;
    util::ref_ptr<dx::Mesh> mesh =
        g_pMeshManager->CreateManual(name, group, faces, faces * 3, kModelVertexFormat, kModelMeshOptions);
    // A mesh that already has materials was filled by an earlier model with the same name, and is
    // shared as it stands. Materials are added last for that reason: they mark the mesh as
    // complete.
    if (mesh->GetMaterialCount() > 0) return mesh;
    std::memcpy(mesh->LockVertexBuffer(0).pData, vertices.data(), vertices.size() * sizeof(ModelVertex));
    mesh->UnlockVertexBuffer();
    auto* indices = static_cast<uint16_t*>(mesh->LockIndexBuffer(0).pData);
    for (uint32_t i = 0; i < faces * 3; ++i) indices[i] = uint16_t(i);
    mesh->UnlockIndexBuffer();
    DWORD* attributes = mesh->LockAttributeBuffer(0).pData;
    // The attribute is the index of the material in the order they are added below. With a
    // threshold of 10 and 12 faces, faces 0 to 9 get 0, and faces 10 and 11 get 1.
    for (uint32_t f = 0; f < faces; ++f) attributes[f] = int32_t(f) >= threshold ? 1 : 0;
    mesh->UnlockAttributeBuffer();
    mesh->AddMaterial(first);
    // The second material is fetched through a function so that it is looked up only when some
    // face uses it. The first is added in any case, as the index 1 depends on it.
    if (uint32_t(threshold) < faces) mesh->AddMaterial(second());
    return mesh;
}

util::ref_ptr<dx::SceneNode> PrototypeNode(const util::ref_ptr<dx::Mesh>& mesh, dx::AxisAlignedBox& bounds)
{
    util::ref_ptr<dx::SceneNode> node(new dx::SceneNode);
    // A missing mesh still gives a node, so a set pointer does not prove that there is something
    // to show. Placement also tests the bounds for that.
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
        // The first pass paints the body in the vehicle's colour, with alpha forced to opaque. The
        // second lays the picture over it by the picture's own alpha, so the paint shows where the
        // picture is clear.
        if (fresh) {
            dx::Technique* technique = material->CreateTechnique();
            dx::Pass* lit = technique->CreatePass();
            LitPass(*lit, ToARGB(body) | 0xFF000000u);
            lit->NotifyChanged();
            dx::Pass* picture = technique->CreatePass();
            Blend(*picture);
            TextureUnit(*picture, m_pTexture.get(), false);
            picture->NotifyChanged();
        }
        // The returned material is not needed here; CreateNodes finds it in the manager by the
        // name with "~", so this call has to come first. In this byte order the colour is red 0,
        // green 255, blue 255, a cyan tint.
        GlassMaterial(name, m_pGroup, 0x66FFFF00);
        CreateNodes();
    } else if (m_nKind == kFCE) {
        util::ref_ptr<dx::Material> material = ModelMaterial(name, m_pGroup, fresh);
        // Here the picture comes first, lit in white so that its colours stay true, and the body
        // colour is blended over it in the second pass.
        if (fresh) {
            dx::Technique* technique = material->CreateTechnique();
            dx::Pass* picture = technique->CreatePass();
            LitPass(*picture, 0xFFFFFFFFu);
            Blend(*picture);
            TextureUnit(*picture, m_pTexture.get(), true);
            picture->NotifyChanged();
            dx::Pass* lit = technique->CreatePass();
            LitPass(*lit, ToARGB(body) | 0xFF000000u);
            Blend(*lit);
            TextureUnit(*lit, m_pComplement.get(), true);
            lit->NotifyChanged();
        }
        GlassMaterial(name, m_pGroup, 0x66906060);
        CreateNodes();
    } else if (m_nKind == kX) {
        LoadXModel(car);
    } else {
        return;
    }
    try {
        if (m_pGroup) m_pGroup->LoadAll();
    } catch (...) {
        // If loading fails, the nodes are dropped so that AddToScene finds no body and places
        // nothing half loaded. The error still goes on to the caller.
        m_pBodyNode = nullptr;
        m_pWheelNode = nullptr;
        throw;
    }
    // The bounds are new, so a fit from an earlier build no longer holds.
    m_fScale = 0;
}

void C3DCarModel::CreateNodes()
{
    const std::string& name = m_Key.GetName();
    util::ref_ptr<dx::Mesh> body;
    if (m_nBodyTriangles > 0) {
        // Found by name, so BuildModel must have made the body material before. Triangles from
        // m_nBodyOpaque on take the glass material.
        dx::Material* bodyMaterial = static_cast<dx::Material*>(g_pMaterialManager->Find(name));
        body = ModelMesh(name, m_pGroup, m_BodyVertices, m_nBodyOpaque, bodyMaterial, [&] {
            return static_cast<dx::Material*>(g_pMaterialManager->Find(name + "~"));
        });
    }
    m_pBodyNode = PrototypeNode(body, m_BodyBounds);

    util::ref_ptr<dx::Mesh> wheel;
    if (m_nWheelTriangles > 0) {
        bool fresh = false;
        // The wheel has two materials: the first m_nWheelFace triangles show the picture on grey,
        // the rest is plain grey tread. The suffixes w, w0 and w1 keep these names apart from the
        // body's within the same group.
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
        wheel = ModelMesh(name + "w", m_pGroup, m_WheelVertices, m_nWheelFace, face.get(),
                          [&] { return tread.get(); });
    }
    m_pWheelNode = PrototypeNode(wheel, m_WheelBounds);
}

void C3DCarModel::LoadXModel(const CCar& car)
{
    util::ref_ptr<dx::AnimationController> animation;
    std::wstring folder = m_strFileName;
    // The folder keeps its last separator; a bare file name gives an empty folder.
    folder.resize(folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/") + 1);
    util::ref_ptr<dx::SceneNode> root(new dx::SceneNode);
    g_pMeshManager->LoadHierarchy(root.get(), m_Key.GetName(), m_pGroup, fw::FromUtf8(fw::ToLocalPath(m_strXFile).string()),
                                  folder, &animation, kModelMeshOptions);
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
            // Children go on the stack in reverse, so the first child lies on top and is visited
            // next. For children A and B, A and everything below it come before B.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        if (m_pAnimatedEntity) {
            m_pAnimatedEntity->SetRenderQueueGroup(kVehicleRenderGroup);
            m_pAnimatedEntity->SetAnimation(m_pAnimation.get());
            m_pAnimatedEntity->SetAnimationTime(0);
        }
    }
    // Has to follow the setting of m_pAnimation, because SetColor switches off highlights for
    // animated models.
    SetColor(car.m_Colors[0]);
    m_nXWheels = std::clamp(car.WheelCount(), 0, kMaxXWheels);
    for (int i = 0; i < m_nXWheels; ++i) {
        // A wheel whose node is missing from the file keeps the identity, and AddToScene skips it
        // in the same way.
        D3DXMatrixIdentity(&m_XWheelMatrices[size_t(i)]);
        auto* node = static_cast<dx::SceneNode*>(m_pBodyNode->FindChild(dx::g_WheelNodeNames[i], 0));
        if (!node) continue;
        D3DXMATRIX m = node->GetLocalMatrix();
        node->UpdateWorldBounds();
        const dx::AxisAlignedBox& box = node->GetLocalBounds();
        // The third row of the matrix is the wheel's own z axis, along its width. Dividing it by
        // the extent makes the width 1, so AddToScene can multiply by the real tyre width. An
        // extent of 20 and a tyre of 20.5 in model units give a factor of 1.025. The lower limit
        // avoids division by zero for a flat node.
        const float height = std::max(box.GetMaximum().z - box.GetMinimum().z, 0.001f);
        m._31 /= height;
        m._32 /= height;
        m._33 /= height;
        m._34 /= height;
        m_XWheelMatrices[size_t(i)] = m;
    }
}

void C3DCarModel::SetColor(uint32_t color)
{
    if (!m_pBodyNode || !g_pMaterialManager) return;
    // One exact colour word, red 0 with green and blue 255, means a see-through vehicle; it is
    // drawn with alpha 0.4. The factor below is 1/255 and brings each byte into the range 0 to 1.
    const bool transparent = color == kTransparentColor;
    const D3DCOLORVALUE value = {float((color & 0xFF) * 0.003921569f), float(((color >> 8) & 0xFF) * 0.003921569f),
                                 float(((color >> 16) & 0xFF) * 0.003921569f), transparent ? 0.4f : 1.0f};
    // Walks the children of the body node, or the node itself if it has none. In the second case
    // the loop must stop after one round, since the siblings of the body node are not part of the
    // model.
    dx::Node* first = m_pBodyNode->GetFirstChild() ? m_pBodyNode->GetFirstChild() : m_pBodyNode.get();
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
                // A diffuse colour of 255, 1, 1 or 255, 1, 2 in the model file marks a surface
                // that takes the vehicle's colour. Other surfaces keep their own.
                const auto placeholder = [](const dx::Pass& p) {
                    const D3DCOLORVALUE& d = p.m_Material.m_Material.Diffuse;
                    const int r = int(d.r * 255), g = int(d.g * 255), b = int(d.b * 255);
                    return r == 255 && g == 1 && (b == 1 || b == 2);
                };
                // Colouring overwrites the marker colour, so the user data has to remember which
                // passes are paint. Without it a second call could not change the colour again.
                const bool recoloured = pass->GetUserData() == 1;
                if (transparent || recoloured || placeholder(*pass)) {
                    char suffix[16];
                    // The colour becomes part of the copy's name, for example "#0000ff" for
                    // 0x0000FF, so copies in different colours do not collide in the group.
                    std::snprintf(suffix, sizeof suffix, "#%06x", color & 0xFFFFFFu);
                    util::ref_ptr<dx::Material> copy =
                        g_pMaterialManager->CreateCopy(material->GetName() + suffix, *material, m_pGroup);
                    copy->Load();
                    dx::Pass* own = copy->GetFirstTechnique() ? copy->GetFirstTechnique()->GetFirstPass() : nullptr;
                    if (!own) continue;
                    // Tested again on the copy because a see-through vehicle has all its materials
                    // copied, not only the paint. Paint takes the new colour; the others keep
                    // theirs and get only the lower alpha.
                    if (own->GetUserData() == 1 || placeholder(*own)) {
                        // The new copy takes the place of an earlier coloured one, which therefore
                        // leaves the group.
                        if (recoloured) material->RemoveFromGroup();
                        own->SetUserData(1);
                        own->m_Material.m_Material.Diffuse = value;
                        own->m_Material.m_Material.Specular = {0.8f, 0.8f, 0.8f, 1};
                        own->m_Material.m_nSpecularSource = 0;
                        own->m_Material.m_bSpecular = true;
                    } else {
                        own->m_Material.m_Material.Diffuse.a = value.a;
                    }
                    if (value.a < 1) {
                        Blend(*own);
                        own->m_bDepthWrite = false;
                    }
                    sub->SetMaterial(copy.get());
                    // The changes below must go to the copy now in use and not to the material it
                    // came from.
                    pass = own;
                }
                if (m_pAnimation) pass->m_Material.m_bSpecular = false;
                // Applies to every pass, recoloured or not: ambient light shows a surface in the
                // same colour as direct light.
                pass->m_Material.m_Material.Ambient = pass->m_Material.m_Material.Diffuse;
                pass->m_Material.m_nAmbientSource = 0;
                pass->NotifyChanged();
            }
        }
    }
}

// ---- Placement

void C3DCarModel::AddToScene(const CCar& car, const DXCarParams* pose, const D3DXMATRIX& world,
                             dx::SceneNode* parent) const
{
    if (!m_pBodyNode || m_BodyBounds.GetExtent() == dx::AxisAlignedBox::EXTENT_NULL || !parent || !pose) return;
    util::CopyOp op;
    // The prototype stays out of the scene. Each placement gets nodes of its own, so the wheels of
    // one copy can be turned without moving another.
    util::ref_ptr<dx::SceneNode> copy(static_cast<dx::SceneNode*>(m_pBodyNode->CloneTree(op)));
    if (!copy) return;
    const bool rightHand = g_pRefreshParams && g_pRefreshParams->m_bRightHandDrivenCars;
    const bool motorcycle = car.m_nType == 4;
    // The fit is kept in the model although this method is const. Whatever changes the box or the
    // bounds must set m_fScale to 0, or the old fit goes on being used.
    if (m_fScale == 0) FitInto(car, copy->GetLocalMatrix(), rightHand);

    D3DXMATRIX placed;
    // Matrices apply from left to right: the model is first fitted into the vehicle's box, then
    // the vehicle is moved to its place in the world.
    D3DXMatrixMultiply(&placed, &m_FitMatrix, &world);
    copy->SetLocalMatrix(placed);

    for (int i = 0; i < m_nXWheels; ++i) {
        dx::Node* wheel = copy->FindChild(dx::g_WheelNodeNames[i], 0);
        if (!wheel) continue;
        // Starts from the matrix saved at loading, with the width brought to 1, and not from the
        // clone's own.
        D3DXMATRIX m = m_XWheelMatrices[size_t(i)];
        // Wheel sizes and offsets are in the vehicle's units, but the nodes lie below the fitted
        // body. The inverse scale cancels the scaling the body applies to them.
        const float width = float(GetTyreWidth(car.m_WheelData[i])) * m_fInvScale;
        m._31 *= width;
        m._32 *= width;
        m._33 *= width;
        m._34 *= width;
        const float* offset = pose->m_vWheelOffset[i];
        // The model has y upwards, so height goes second and the sideways offset third. With an
        // inverse scale of 100, offsets 2.5, 0.7, 0.3 and a travel of 0.05 give a shift of 250,
        // 25, 70.
        dx::MatrixPreTranslate(m, offset[0] * m_fInvScale, (offset[2] - pose->m_fTravel[i]) * m_fInvScale,
                               offset[1] * m_fInvScale);
        // The sense of the steering angle depends on whether FitInto scales with sy or -sy. Both
        // places use the same condition and must be changed together.
        const float steer = rightHand && !motorcycle ? pose->m_fSteer[i] : -pose->m_fSteer[i];
        dx::MatrixPreRotateY(m, steer);
        // The operation put in front last acts first: the wheel spins about its own axle, is then
        // steered, and is moved into place at the end. In another order the axle would wobble or
        // the wheel would circle about the wrong point.
        dx::MatrixPreRotateZ(m, float(dNormalizeArc(-pose->m_fSpin[i], 0)));
        wheel->SetLocalMatrix(m);
    }
    if (m_pAnimatedEntity) m_pAnimatedEntity->SetAnimationTime(float(pose->m_dTime + 100));
    parent->AddChild(copy.get());
}

void C3DCarModel::FitInto(const CCar& car, const D3DXMATRIX& own, bool rightHand) const
{
    const D3DXVECTOR3 bmin = m_BodyBounds.GetMinimum(), bmax = m_BodyBounds.GetMaximum();
    const float x0 = car.m_ModelBoxMin[0], y0 = car.m_ModelBoxMin[1], z0 = car.m_ModelBoxMin[2];
    const float x1 = car.m_ModelBoxMax[0], y1 = car.m_ModelBoxMax[1], z1 = car.m_ModelBoxMax[2];
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int type = car.m_nType;
    D3DXMATRIX f;
    D3DXMatrixIdentity(&f);
    float s = 1;
    // Animated models are turned by the angles from the file and scaled evenly by height. If the
    // turned model is 90 high and the box 1.8, s is 0.02. The absolute values are needed because
    // the turn may swap top and bottom.
    if (m_pAnimation) {
        Tensa::Matrix3f r;
        r.RotZYX(m_XfrmAngles[0], m_XfrmAngles[1], m_XfrmAngles[2]);
        const Tensa::Vector3f t = r * Tensa::Vector3f(cy - (bmin.x + bmax.x) / 2, cx - (bmin.y + bmax.y) / 2, z0 - bmin.z);
        Zeichna::Convert::ToD3D(Tensa::AffineTransformation3f(r, t), f);
        D3DXVECTOR3 a, b;
        D3DXVec3TransformCoord(&a, &bmin, &f);
        D3DXVec3TransformCoord(&b, &bmax, &f);
        s = std::fabs(z1 - z0) / std::max(std::fabs(b.z - a.z), 0.001f);
        dx::MatrixScale(f, s, -s, s);
        f._41 += cx - s * (a.x + b.x) / 2;
        // Brings the lower of the two turned corners to height 0. Either can be the lower one
        // after the turn.
        f._43 -= s * std::min(a.z, b.z);
    } else {
        // These two types are scaled by height, the others by length: a model 450 long in a box of
        // 4.5 gets 0.01. The small lower limits keep a flat model from dividing by zero.
        if (type == 3 || type == 11) {
            s = std::fabs(z1 - z0) / std::max(std::fabs(bmax.y - bmin.y), 0.001f);
        } else {
            const float e = bmax.x - bmin.x > 0.001f ? bmax.x - bmin.x : 0.001f;
            s = std::max(x1 - x0, 0.001f) / e;
        }
        if (m_nKind == kX) {
            float sx = s, sy = s, sz = s;
            // An even scale keeps the model's proportions. A box set by the user is filled on each
            // axis instead, where the model's z gives the width and its y the height.
            if (car.m_bUserModelBox) {
                sx = std::max(x1 - x0, 0.001f) / std::max(bmax.x - bmin.x, 0.001f);
                sy = std::max(y1 - y0, 0.001f) / std::max(bmax.z - bmin.z, 0.001f);
                sz = std::max(z1 - z0, 0.001f) / std::max(bmax.y - bmin.y, 0.001f);
            }
            // Types 3 and 11 are centred in the box along its length. The others are set with
            // their front end at x1: for x1 = 0.9, sx = 0.01 and bmax.x = 225 the shift is -1.35,
            // and the front lands at 2.25 - 1.35 = 0.9. The underside goes to z0 in both cases.
            const float mz = (bmin.z + bmax.z) / 2;
            if (type == 3 || type == 11)
                D3DXMatrixTranslation(&f, cx - sx * (bmin.x + bmax.x) / 2, cy - sy * mz, z0 - sz * bmin.y);
            else
                D3DXMatrixTranslation(&f, x1 - sx * bmax.x, rightHand ? -(cy - sy * mz) : cy - sy * mz,
                                      z0 - sz * bmin.y);
            if (rightHand && type != 4)
                dx::MatrixPreScale(f, sx, sy, sz);
            else
                dx::MatrixPreScale(f, sx, -sy, sz);
            // A quarter turn with cosine 0 and sine 1, which takes the model's upward y to the
            // vehicle's z. It also takes the model's z to -y, which the factor -sy above turns
            // back. Being put in front, it acts before the scaling.
            dx::MatrixPreRotateX(f, 0.0f, 1.0f);
        } else {
            // These models already have z upwards, so no turn is needed. The front end is set to
            // x1 and the top to z1; sideways nothing is moved.
            D3DXMatrixTranslation(&f, x1 - s * bmax.x, 0, z1 - s * bmax.z);
            dx::MatrixPreScale(f, s, s, s);
        }
        D3DXMATRIX g;
        // The body node's own matrix acts before the fit, because AddToScene replaces that node's
        // matrix altogether. The animated branch leaves it out.
        D3DXMatrixMultiply(&g, &own, &f);
        f = g;
    }
    // The three results belong together, and a scale other than 0 marks them as valid. For a box
    // set by the user this is still the even scale, which AddToScene uses for the wheels.
    m_fScale = s;
    m_fInvScale = 1 / s;
    m_FitMatrix = f;
}

void C3DCarModel::AddWheelToScene(int wheel, const D3DXMATRIX& matrix, dx::SceneNode* parent) const
{
    (void)wheel;
    // X models bring their wheels as named child nodes, which AddToScene moves itself, so no
    // separate wheel is added for them.
    if (m_nKind == kX || m_nBodyTriangles == 0 || !m_pWheelNode || !parent ||
        m_WheelBounds.GetExtent() == dx::AxisAlignedBox::EXTENT_NULL)
        return;
    util::CopyOp op;
    util::ref_ptr<dx::Node> copy = m_pWheelNode->CloneTree(op);
    if (!copy) return;
    // Replaces the clone's matrix completely; the caller's matrix must therefore hold size, turn
    // and place of the wheel.
    copy->SetLocalMatrix(matrix);
    parent->AddChild(copy.get());
}

// ---- Export

namespace {

// "%f" with a point, whatever the locale.
void AppendFloats(std::string& out, const char* indent, const float* v, int n)
{
    out += indent;
    for (int k = 0; k < n; ++k) {
        // The longest float takes a sign, 39 digits, a point and six decimals, 47 characters in
        // all, so the buffer is large enough.
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, double(v[k]), std::chars_format::fixed, 6);
        if (k > 0) out += ' ';
        out.append(buffer, ec == std::errc() ? end : buffer);
    }
}

// A list of one line per vertex, the lines joined by ",".
template <class Line>
void AppendList(std::string& out, size_t count, Line line)
{
    for (size_t i = 0; i < count; ++i) {
        line(i);
        out += i + 1 < count ? ",\r\n" : "\r\n";
    }
}

std::string VrmlText(const std::vector<ModelVertex>& vertices, int32_t triangles)
{
    const size_t n = size_t(triangles) * 3;
    std::string out;
    // Only an estimate to spare repeated growth; the text may become longer.
    out.reserve(n * 120 + 1024);
    const auto lines = [&](std::initializer_list<const char*> texts) {
        for (const char* t : texts) {
            out += t;
            out += "\r\n";
        }
    };
    lines({"#VRML V2.0 utf8", "Shape", "  {", "  geometry IndexedFaceSet", "    {", "    coordIndex", "      ["});
    AppendList(out, size_t(triangles), [&](size_t i) {
        char buffer[96];
        // The corners are written last to first, which reverses the winding of each triangle. The
        // second triangle reads "5, 4, 3, -1", where -1 closes the face.
        std::snprintf(buffer, sizeof buffer, "      %zu, %zu, %zu, -1", 3 * i + 2, 3 * i + 1, 3 * i);
        out += buffer;
    });
    lines({"      ]", "    coord Coordinate", "      {", "      point", "        ["});
    AppendList(out, n, [&](size_t i) { AppendFloats(out, "        ", &vertices[i].x, 3); });
    // Normals and texture coordinates have no index lists of their own, so VRML uses coordIndex
    // for them too. All three lists must therefore have one entry per vertex, in the same order.
    lines({"        ]", "      }", "    normal Normal", "      {", "      vector", "        ["});
    AppendList(out, n, [&](size_t i) { AppendFloats(out, "        ", &vertices[i].nx, 3); });
    lines({"        ]", "      }", "    texCoord TextureCoordinate", "      {", "      point", "        ["});
    AppendList(out, n, [&](size_t i) { AppendFloats(out, "        ", &vertices[i].u, 2); });
    lines({"        ]", "      }"});
    out += "    }";
    lines({"  appearance Appearance { material Material { transparency 0 } }", "  }"});
    return out;
}

} // namespace

int C3DCarModel::Export(const std::wstring& path) const
{
    // Writes the body alone, from the triangle lists, so X models, which have none, give 0. The
    // size test keeps the writers from reading past the end of the list.
    if (m_nKind == kX || m_nBodyTriangles == 0 || m_BodyVertices.size() < size_t(m_nBodyTriangles) * 3) return 0;
    const std::wstring extension = Extension(path);
    if (fw::SameNameNoCase(extension, L".wrl")) {
        fw::ReplaceFileContents(fw::ToLocalPath(path), VrmlText(m_BodyVertices, m_nBodyTriangles));
    } else if (fw::SameNameNoCase(extension, L".dxf")) {
        Zeichna::CDxfDraw drawing;
        for (int32_t t = 0; t < m_nBodyTriangles; ++t) {
            const ModelVertex* v = &m_BodyVertices[size_t(t) * 3];
            // The solid takes four corners, so a triangle repeats its first one.
            const Tensa::Vector3f corners[4] = {{v[0].x, v[0].y, v[0].z}, {v[1].x, v[1].y, v[1].z},
                                                {v[2].x, v[2].y, v[2].z}, {v[0].x, v[0].y, v[0].z}};
            drawing.AppendToSolidP3D(corners, 0, 0, 0, nullptr, nullptr);
        }
        // Everything is selected first because the next call saves the selection.
        drawing.SelectAll(0, 0);
        SaveSelected(&drawing, path);
    }
    return 1;
}

// ---- still to come
void C3DCarModel::LoadTexture(const std::wstring&) {}
void C3DCarModel::LoadTexturePair(const std::wstring&) {}
std::vector<uint8_t> LoadImageDIB(const std::wstring&) { return {}; }
