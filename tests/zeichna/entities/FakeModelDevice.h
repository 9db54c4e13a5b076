/*
 * Lets tests of model entities load, move, recolour and release meshes without graphics hardware,
 * and see afterwards what was asked for. The device creates the meshes and gives each a pointer to
 * its live counter, which constructors raise and the destructor lowers. A test can therefore tell
 * whether every mesh was given back. The device has to outlive its meshes, since their destructors
 * write to that counter.
 */
#pragma once
// Stands in for the program's 3D device: a model is a box of a given size in
// its own coordinates, with one node whose world transform is its own
// (rotation times scaling, then the translation) and a small colour tree.
#include "platform/fw/FwException.h"
#include "zeichna/document/DXMesh.h"
#include "zeichna/document/DXRenderDevice.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace model_test {

class FakeMesh : public Zeichna::CDXMesh {
public:
    explicit FakeMesh(const Tensa::AxisAlignedBox3f& box, int* live) : m_box(box), m_live(live)
    {
        ++*m_live;
        // Two colours at the root and one in a child give SetColorItems both a list to walk and a
        // level to descend into.
        colors.colors = {0x0000FF, 0x00FF00};
        colors.children.resize(1);
        colors.children[0].name = L"wheel";
        colors.children[0].colors = {0xFF0000};
        colors.name = L"car";
    }
    // Written out because the copy has to be counted too. A default copy constructor would leave
    // the counter alone while the destructor still lowers it, and the count would end below zero.
    FakeMesh(const FakeMesh& other)
        : Zeichna::CDXMesh(), colors(other.colors), marks(other.marks), m_box(other.m_box), m_scale(other.m_scale),
          m_rotation(other.m_rotation), m_translation(other.m_translation), m_live(other.m_live)
    {
        ++*m_live;
    }
    ~FakeMesh() override { --*m_live; }

    CDXMesh* Clone() override { return new FakeMesh(*this); }
    void GetLocalBounds(Tensa::AxisAlignedBox3f& box) override { box = m_box; }
    void GetWorldBounds(Tensa::AxisAlignedBox3f& box) override
    {
        // Worked out anew on each call, so the bounds follow SetTransform and SetWorldTransform
        // without a stored box to refresh.
        Tensa::AffineTransformation3f w;
        GetWorldTransform(w);
        Tensa::AffineTransformation3d(w).Transform(m_box, box);
    }
    void GetTransform(Tensa::Vector3f& s, Tensa::Quat4f& r, Tensa::Vector3f& t) override
    {
        s = m_scale;
        r = m_rotation;
        t = m_translation;
    }
    void SetTransform(const Tensa::Vector3f& s, const Tensa::Quat4f& r, const Tensa::Vector3f& t) override
    {
        m_scale = s;
        m_rotation = r;
        m_translation = t;
    }
    void GetWorldTransform(Tensa::AffineTransformation3f& w) override
    {
        Tensa::Matrix3f r;
        r.Set(m_rotation);
        const Tensa::Matrix3f s(m_scale.x, 0, 0, 0, m_scale.y, 0, 0, 0, m_scale.z);
        // Scaling acts first, so column c of the product is the rotated axis c times scale c.
        // SetWorldTransform takes the matrix apart on that basis.
        w.matrix = r * s;
        w.translation = m_translation;
    }
    // Rotation and scaling without shear, as every test gives it.
    void SetWorldTransform(const Tensa::AffineTransformation3f& w) override
    {
        Tensa::Matrix3f r = w.matrix;
        for (int c = 0; c < 3; ++c) {
            Tensa::Vector3f axis = w.matrix.GetColumn(c);
            // The column's length is the scale and its direction the rotated axis: (0, 2, 0) gives
            // scale 2 and axis (0, 1, 0). A column of length 0 stays as it is, to avoid dividing
            // by zero.
            const float length = axis.Length();
            m_scale[c] = length;
            if (length > 0) axis /= length;
            r.SetColumn(c, axis);
        }
        // By now the columns have lost their scale, which the quaternion could not express.
        m_rotation.Set(r);
        m_translation = w.translation;
    }
    // Counts the calls that set the mark. Calls that clear it do not lower the count.
    void MarkEntities(bool mark) override { marks += mark ? 1 : 0; }
    void GetColorItems(ColorItem& root) override { root = colors; }
    bool SetColorItems(const ColorItem& root) override { return Apply(colors, root); }

    ColorItem colors;
    int marks = 0;

private:
    // Walks both trees side by side, copies the colours that differ and tells whether any did.
    // Each list is followed to the shorter of the two lengths, so a given tree of another shape
    // neither adds nor removes entries.
    static bool Apply(ColorItem& mine, const ColorItem& given)
    {
        bool changed = false;
        for (size_t i = 0; i < mine.colors.size() && i < given.colors.size(); ++i) {
            if (mine.colors[i] == given.colors[i]) continue;
            mine.colors[i] = given.colors[i];
            changed = true;
        }
        // The recursive call stands before the "or", so every child is still visited after a
        // change has been found.
        for (size_t i = 0; i < mine.children.size() && i < given.children.size(); ++i)
            changed = Apply(mine.children[i], given.children[i]) || changed;
        return changed;
    }

    Tensa::AxisAlignedBox3f m_box;
    Tensa::Vector3f m_scale{1, 1, 1};
    Tensa::Quat4f m_rotation;
    Tensa::Vector3f m_translation;
    // Points to the device's counter and is not owned.
    int* m_live;
};

class FakeModelDevice : public Zeichna::CDXRenderDevice {
public:
    // A model 2.25 long in x, 1 wide and 1 high, standing 0.25 below its origin.
    Tensa::AxisAlignedBox3f box{{-1.125f, -0.5f, -0.25f}, {1.125f, 0.5f, 0.75f}};
    std::set<std::wstring> broken; // files that raise when loaded
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
    // Meshes now in existence, clones included. Zero means that all have been deleted.
    int liveMeshes = 0;
    // Counts calls of ReleaseMesh. A mesh deleted directly lowers liveMeshes but does not show
    // here.
    int releases = 0;
    bool canLoad = true; // false: the program has no 3D device

    bool CanLoadMeshes() const override { return canLoad; }
    Zeichna::CDXMesh* CreateMesh(const std::wstring& file, const std::wstring& folder) override
    {
        // Noted before the check for broken files, so failed loads are listed as well.
        files.push_back(file);
        folders.push_back(folder);
        if (broken.count(file)) throw fw::FileException(fw::FileException::invalidFile, -1, file);
        return new FakeMesh(box, &liveMeshes);
    }
    void ReleaseMesh(Zeichna::CDXMesh* mesh) override
    {
        ++releases;
        // The cast relies on the mesh having come from CreateMesh or from Clone, which make
        // nothing but FakeMesh objects.
        delete static_cast<FakeMesh*>(mesh);
    }
    HDIB LoadPicture(std::wstring&, bool) override { return nullptr; }
    Zeichna::CDXTexture* CreateTextureFromDIB(HDIB, bool, const gdi::ColorMatrix*, int32_t) override { return nullptr; }
    Zeichna::CDXTexture* CreateTextureFromFile(const std::wstring&) override { return nullptr; }
    void ReleaseTexture(Zeichna::CDXTexture*) override {}
};

} // namespace model_test
