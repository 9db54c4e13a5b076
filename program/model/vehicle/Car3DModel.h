#pragma once
// A vehicle's 3D model from a file: found, read, built into the engine's
// materials, meshes and two prototype nodes (body and wheel), recoloured with
// the body colour, fitted into the vehicle's box and placed once per pose.
// The model's box is the vehicle record's (m_ModelBoxMin, m_ModelBoxMax, and
// m_bUserModelBox when the user fixed its size).
#include "platform/d3d/D3DXMath.h"
#include "platform/util/RefBase.h"
#include "program/scene/AnimationController.h"
#include "program/scene/AxisAlignedBox.h"
#include "program/scene/NameKey.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Texture.h"
#include "program/model/vehicle/Car3DModelFiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCar;
struct DXCarParams;

namespace dx {
class Entity;
class Material;
class ResourceGroup;
} // namespace dx

// The model's body triangles as the contact pass reads them: eight floats per
// vertex, the position first, three vertices per triangle; winding 0 means
// the triangles turn the other way.
struct C3DTriangleList {
    const float* vertices = nullptr;
    int32_t count = 0; // triangles
    int32_t winding = 1;
};

// How a model file that is nowhere to be found is asked for: the question
// (yes or no) and then the file dialog. The window side fills them.
struct ModelFileQuestions {
    std::function<bool(const std::wstring& question)> askYesNo;
    std::function<bool(std::wstring& path)> chooseFile; // false when cancelled
};
ModelFileQuestions SetModelFileQuestions(ModelFileQuestions questions);

class C3DCarModel {
public:
    enum Kind : int32_t { kW61 = 0, kFCE = 1, kX = 3 };
    static constexpr int kMaxXWheels = 10;

    C3DCarModel() = default;
    ~C3DCarModel();
    C3DCarModel(const C3DCarModel&) = delete;
    C3DCarModel& operator=(const C3DCarModel&) = delete;

    // 1 when a model kind was recognised or the path accepted; 0 for an empty
    // path or when the user gives up the search. Engine failures pass on.
    int Load(const CCar& car, const std::wstring& path);
    void Clear();
    void ReleaseTextures();
    // Before the engine goes: nodes, textures, animation and the group; the
    // triangles and the file stay.
    void ReleaseEngineObjects();
    bool IsLoaded() const { return m_nBodyTriangles != 0 || m_nKind == kX; }
    bool HasWheel() const { return m_nWheelTriangles != 0 || m_nKind == kX; }

    // The vehicle's box from its dimensions; the user's size and the fit stay.
    static void SetBoxFromCar(CCar& car);
    // Keeps the box's front and bottom; the model is fitted again, per axis.
    void SetBoxFromSize(CCar& car, float length, float width, float height);
    void SetColor(uint32_t color);

    // One fitted copy of the body under parent, carried by the vehicle's world matrix.
    void AddToScene(const CCar& car, const DXCarParams* pose, const D3DXMATRIX& world, dx::SceneNode* parent) const;
    // One copy of the wheel with the given matrix under parent.
    void AddWheelToScene(int wheel, const D3DXMATRIX& matrix, dx::SceneNode* parent) const;

    // 0 for X models and models without body triangles, else 1; a path of
    // another extension than ".dxf" or ".wrl" writes nothing.
    int Export(const std::wstring& path) const;

    C3DTriangleList GetTriangleList() const;
    const std::wstring& GetFileName() const { return m_strFileName; }
    const std::string& GetName() const { return m_Key.GetName(); }
    int32_t GetKind() const { return m_nKind; }

    // The readers (left without triangles when their file fails).
    bool ReadW61(const CCar& car);
    bool ReadFCE();
    void ReadXfrm();

    // Engine side of a build, and its parts.
    void BuildModel(const CCar& car);
    void CreateNodes();
    void MakeWheelCylinder(float cu, float cv, float cr);
    void NormalizeWheel();
    void LoadXModel(const CCar& car);
    void LoadTexture(const std::wstring& picture);
    void LoadTexturePair(const std::wstring& picture);

    // Counts.
    int32_t m_nWheelFace = 0;
    int32_t m_nBodyOpaque = 0;
    int32_t m_nBodyTriangles = 0;
    int32_t m_nWheelTriangles = 0;
    std::vector<ModelVertex> m_BodyVertices;  // 3 per triangle
    std::vector<ModelVertex> m_WheelVertices; // 3 per triangle
    int32_t m_nKind = kW61;
    int32_t m_nWinding = 1;

    dx::NameKey m_Key; // the model's name and its hash
    dx::ResourceGroup* m_pGroup = nullptr;
    util::ref_ptr<dx::Texture2D> m_pTexture;
    util::ref_ptr<dx::Texture2D> m_pComplement;

    // The fit, computed at the first placement after a build.
    mutable float m_fScale = 0;
    mutable float m_fInvScale = 0;
    mutable D3DXMATRIX m_FitMatrix;

    util::ref_ptr<dx::SceneNode> m_pBodyNode;
    util::ref_ptr<dx::SceneNode> m_pWheelNode;
    dx::AxisAlignedBox m_BodyBounds;
    dx::AxisAlignedBox m_WheelBounds;
    util::ref_ptr<dx::AnimationController> m_pAnimation;
    dx::Entity* m_pAnimatedEntity = nullptr;
    int32_t m_nXWheels = 0;
    std::array<D3DXMATRIX, kMaxXWheels> m_XWheelMatrices{};
    std::array<float, 3> m_XfrmAngles{}; // [rad] RotZYX
    std::wstring m_strFileName;
    std::wstring m_strXFile;

private:
    void TakeTriangles(ModelTriangles&& model);
    void AcquireGroup();
    // The body passes of a W61 or FCE model in the given colour.
    void SetUpBodyMaterial(dx::Material& material, uint32_t color) const;
    void UseBodyColor(uint32_t color);
    // The fit matrix and scale for the vehicle's box, from the copy's own matrix.
    void FitInto(const CCar& car, const D3DXMATRIX& own, bool rightHand) const;
    void ReleaseGroup();
};

// A picture as a packed 24-bit bitmap (header, no colour table, rows bottom
// first, each padded to 4 bytes); empty when it cannot be read.
std::vector<uint8_t> LoadImageDIB(const std::wstring& path);
// The alpha picture beside a picture: "_a.gif" when it exists, else "_a.bmp".
std::wstring GetAlphaImageName(const std::wstring& path);
// The folder of the current project file, and that folder with the project's name.
std::wstring GetProjectDirectory();
std::wstring GetProjectDataDirectory();
