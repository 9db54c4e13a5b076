#include "program/vehicle/Car3DModel.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "kzvlib/KZVHelpers.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/scene/AnimationController.h"
#include "program/scene/Entity.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Texture.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/DXCarParams.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace {

constexpr uint32_t kStrModelNotFound = 266;

ModelFileQuestions g_ModelFileQuestions;

bool StoredFileExists(const std::wstring& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(fw::ToLocalPath(path), ignored);
}

// Where the text after the models' folder starts ("\3DDxf\", either
// separator, any case); npos when the path has no such folder.
size_t AfterModelFolder(const std::wstring& path)
{
    const std::wstring_view folder = L"3DDxf";
    for (size_t i = 0; i + folder.size() + 2 <= path.size(); ++i) {
        const auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
        if (!sep(path[i]) || !sep(path[i + folder.size() + 1])) continue;
        if (fw::SameNameNoCase(std::wstring_view(path).substr(i + 1, folder.size()), folder))
            return i + folder.size() + 2;
    }
    return std::wstring::npos;
}

std::optional<std::wstring> FindBelow(const std::wstring& folder, const std::wstring& relative)
{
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
    const std::wstring rest = path.substr(at);
    const std::wstring models = KZVFixPath(fw::AppProfile().GetString(L"DIRECTORIES", L"3DCARPATH", L"c:\\"));
    if (auto f = FindBelow(models, rest)) return f;
    const std::wstring data = GetProjectDataDirectory();
    if (!data.empty())
        if (auto f = FindBelow(data + L"3DDxf\\", rest)) return f;
    if (rest.size() <= 8) return std::nullopt;
    const std::wstring rest2 = rest.substr(8);
    for (const wchar_t* kind : {L"DirectX\\Cars\\", L"DirectX\\Trucks\\", L"DirectX\\Trailer\\"})
        if (auto f = FindBelow(models + kind, rest2)) return f;
    return std::nullopt;
}

// The model's name: the path without extension from its second-last folder on.
std::string ModelName(const std::wstring& path)
{
    std::wstring stem = path;
    const size_t dot = stem.find_last_of(L'.');
    const size_t lastSep = stem.find_last_of(L"\\/");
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
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return fw::ToUtf8(name);
}

std::wstring Extension(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t lastSep = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (lastSep != std::wstring::npos && dot < lastSep)) return {};
    return path.substr(dot);
}

} // namespace

ModelFileQuestions SetModelFileQuestions(ModelFileQuestions questions)
{
    return std::exchange(g_ModelFileQuestions, std::move(questions));
}

int C3DCarModel::Load(const CCar& car, const std::wstring& requested)
{
    Clear();
    if (requested.empty()) return 0;
    fw::ScopedWaitCursor wait;
    std::wstring path = requested;
    if (!StoredFileExists(path))
        if (auto found = SearchModelFolders(path)) path = *found;
    if (!StoredFileExists(path)) {
        std::wstring question = LoadAppString(kStrModelNotFound);
        if (const size_t at = question.find(L"%1"); at != std::wstring::npos) question.replace(at, 2, path);
        if (!g_ModelFileQuestions.askYesNo || !g_ModelFileQuestions.askYesNo(question)) return 0;
        if (!g_ModelFileQuestions.chooseFile || !g_ModelFileQuestions.chooseFile(path)) return 0;
    }
    m_strFileName = path;
    m_Key = dx::NameKey(ModelName(path));
    AcquireGroup();
    const std::wstring extension = Extension(path);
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
    ReadXfrmFile(fw::ToLocalPath(m_strFileName), m_XfrmAngles);
    m_strXFile = m_strFileName;
}

void C3DCarModel::TakeTriangles(ModelTriangles&& model)
{
    m_BodyVertices = std::move(model.body);
    m_WheelVertices = std::move(model.wheel);
    m_nBodyTriangles = static_cast<int32_t>(m_BodyVertices.size() / 3);
    m_nWheelTriangles = static_cast<int32_t>(m_WheelVertices.size() / 3);
    m_nBodyOpaque = std::clamp(model.bodyOpaque, 0, m_nBodyTriangles);
    m_nWheelFace = std::clamp(model.wheelFace, 0, m_nWheelTriangles);
}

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

void C3DCarModel::Clear()
{
    // The nodes go before the group whose meshes they show.
    m_pBodyNode = nullptr;
    m_pWheelNode = nullptr;
    m_pAnimatedEntity = nullptr;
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
    if (!dx::g_pResourceGroupManager || m_Key.GetName().empty()) return;
    m_pGroup = dx::g_pResourceGroupManager->GetGroup(m_Key);
    ++GroupUsers()[m_Key.GetName()];
}

void C3DCarModel::ReleaseGroup()
{
    if (!m_pGroup) return;
    m_pGroup = nullptr;
    auto& users = GroupUsers();
    const auto it = users.find(m_Key.GetName());
    if (it != users.end() && --it->second > 0) return;
    if (it != users.end()) users.erase(it);
    if (dx::g_pResourceGroupManager) dx::g_pResourceGroupManager->DestroyGroup(m_Key);
}

C3DTriangleList C3DCarModel::GetTriangleList() const
{
    const int32_t held = static_cast<int32_t>(m_BodyVertices.size() / 3);
    return {m_BodyVertices.empty() ? nullptr : &m_BodyVertices.front().x, std::max(0, std::min(m_nBodyTriangles, held)),
            m_nWinding};
}

void C3DCarModel::AddToScene(const CCar&, const DXCarParams*, const D3DXMATRIX&, dx::SceneNode*) const {}

void C3DCarModel::AddWheelToScene(int, const D3DXMATRIX&, dx::SceneNode*) const {}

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

void C3DCarModel::SetBoxFromSize(CCar& car, float length, float width, float height)
{
    car.m_ModelBoxMin[0] = car.m_ModelBoxMax[0] - length;
    car.m_ModelBoxMin[1] = -width / 2;
    car.m_ModelBoxMax[1] = width / 2;
    car.m_ModelBoxMax[2] = car.m_ModelBoxMin[2] + height;
    car.m_bUserModelBox = 1;
    m_fScale = 0;
}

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
    return sep == std::wstring::npos ? std::wstring() : project.substr(0, sep + 1);
}

std::wstring GetProjectDataDirectory()
{
    const std::wstring& project = g_strDocPath;
    const std::wstring folder = GetProjectDirectory();
    if (project.empty()) return {};
    std::wstring name = project.substr(folder.size());
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    const wchar_t sep = folder.empty() ? L'\\' : folder.back();
    return folder + name + sep;
}

// ---- still to come
void C3DCarModel::BuildModel(const CCar&) {}
void C3DCarModel::CreateNodes() {}
void C3DCarModel::LoadXModel(const CCar&) {}
void C3DCarModel::LoadTexture(const std::wstring&) {}
void C3DCarModel::LoadTexturePair(const std::wstring&) {}
void C3DCarModel::SetColor(uint32_t) {}
int C3DCarModel::Export(const std::wstring&) const { return 0; }
std::vector<uint8_t> LoadImageDIB(const std::wstring&) { return {}; }
