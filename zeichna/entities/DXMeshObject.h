#pragma once
// A 3D model in the drawing: the model file's path and the mesh the host's 3D
// device made of it. The placement and the part colours live in the mesh.
// The model is found again when its stored path is gone, brought to its true
// length, stood on the ground, and shown in plan as its box with a marker
// towards its front. An entity whose model could not be loaded has no mesh:
// it sits at the identity, offers no grip and ignores transforms.
// A model whose file exists while no 3D device is registered keeps what its
// record held, so that saving the drawing loses nothing; it is not drawn.
#include "zeichna/document/DXMesh.h"
#include "zeichna/entities/DxfObject.h"

#include <functional>
#include <memory>
#include <string>

namespace Zeichna {

class CDXMeshObject : public CDxfObject {
    FW_DECLARE_SERIAL(CDXMeshObject)

public:
    enum PropertyId : int { PropPosition = 2801, PropRotation = 2802, PropScale = 2803, PropPartColors = 2804 };
    static constexpr int32_t kChunkId = 7;
    // Language text of the question about a missing model; one argument, the path.
    static constexpr unsigned kStrModelMissing = 266;

    CDXMeshObject() = default;
    // The copy has its own mesh, cloned from the source's.
    CDXMeshObject(const CDXMeshObject& other, const util::CopyOp& copyOp);
    CDXMeshObject& operator=(const CDXMeshObject&) = delete;
    ~CDXMeshObject() override;

    util::RefBase* Clone(const util::CopyOp& copyOp) const override { return new CDXMeshObject(*this, copyOp); }

    // Loads the model: 1 with a mesh, 0 without one. A missing file is looked
    // for below the model folder of the settings and the project's "3DDxf"
    // folder, then, if the user agrees, chosen in the open dialog. A file
    // found while no device is registered gives 0 but keeps the record.
    int Initialize(const std::wstring& path);
    // Gives the mesh back and forgets the path.
    void FreeAll();

    const std::wstring& GetPath() const { return m_strPath; }
    CDXMesh* GetMesh() const { return m_pMesh; }

    // Scale, rotation angles (radians, in the order RotZYX takes them) and
    // translation of the model's node.
    void SetSRT(const Tensa::Vector3f& scale, const Tensa::Vector3d& angles, const Tensa::Vector3f& translation);
    void GetSRT(Tensa::Vector3f& scale, Tensa::Vector3d& angles, Tensa::Vector3f& translation) const;
    void SetMeshColor(const CDXMesh::ColorItem& root);
    void GetMeshColor(CDXMesh::ColorItem& root) const;

    // The open dialog for a missing model: true with the chosen file. The
    // window layer installs it; without one the dialog counts as cancelled.
    using FileDialogHook = std::function<bool(std::wstring& path, uint32_t flags)>;
    static void SetFileDialogHook(FileDialogHook hook);

    void Serialize(fw::CArchive& ar) override;
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    // The host's 3D scene shows the model.
    void Draw3D(DrawContext&, const TravContext&, const TravState&) override {}
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect& viewRect,
                  uint16_t modifyMode) override;
    Tensa::Vector3d GetBasePoint() const override;
    void Translate(const Tensa::Vector3f& offset) override;
    void Scale3D_(float sx, float sy, float sz, const Tensa::Vector3f& centre) override;
    void Rotate3D_(double ax, double ay, double az, const Tensa::Vector3f& centre) override;
    void Rotate_(double angle, const Tensa::Vector2f& centre) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    void UpdateBounds() const override;
    void PropertyChanged(int id, uint64_t index) override;
    int SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const override;
    int ReadObject(CBinInputFile& file, uint32_t version) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;

private:
    // The placement and colours of a record read while no device could load
    // its model, written back as they were read.
    struct KeptRecord {
        Tensa::Vector3f scale{1.0f, 1.0f, 1.0f};
        Tensa::Quat4f rotation;
        Tensa::Vector3f translation;
        CDXMesh::ColorItem colors;
    };

    // The node's transform; the kept one or the identity without a mesh.
    void GetTransform(Tensa::Vector3f& scale, Tensa::Quat4f& rotation, Tensa::Vector3f& translation) const;
    // Applies f to the world transform about the centre and sets it back.
    template <class F>
    void ChangeWorldAbout(const Tensa::Vector3f& centre, F f);
    void ReleaseMesh();

    std::wstring m_strPath;
    CDXMesh* m_pMesh = nullptr;          // owned; given back through the device
    std::unique_ptr<KeptRecord> m_pKept; // only without a device, never with a mesh
};

} // namespace Zeichna
