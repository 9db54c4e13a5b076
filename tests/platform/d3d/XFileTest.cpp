/*
 * Feeds X files, as text and as binary, to the parser and checks the frames, meshes, skins and
 * animations that come back. One set of expectations serves the cube in all its forms, so text and
 * binary must agree value by value. Many of the damaged inputs are a good file with one edit, made
 * by a helper that reports when the text to be replaced is not there. A refused file must also
 * leave the output empty. The last test asks for a file by path instead of passing bytes.
 */
#include "platform/d3d/XFile.h"
#include "tests/support/XFileBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using d3d::XFileContent;
using test_support::CubeBinary;
using test_support::kCubeText;

// Passes the length along with the pointer, since binary files contain zero bytes. A wrong result
// code is only reported and the content still returned, so callers check sizes with ASSERT before
// indexing.
XFileContent Parse(const std::string& bytes, HRESULT expected = S_OK)
{
    XFileContent out;
    EXPECT_EQ(d3d::ParseXFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out), expected);
    return out;
}

// A failed ASSERT leaves only this function, so a loop over several forms of the cube still tries
// the rest.
void ExpectCube(const XFileContent& c)
{
    ASSERT_EQ(c.root.children.size(), 1u);
    const d3d::XFrame& box = c.root.children[0];
    EXPECT_EQ(box.name, "Box");
    // The matrix is 16 floats in row order with the translation in the last row: element 12 is x
    // and element 14 is z.
    EXPECT_EQ(box.transform[12], 1.0f);
    EXPECT_EQ(box.transform[14], 3.0f);
    ASSERT_EQ(box.meshes.size(), 1u);
    const d3d::XMesh& m = box.meshes[0];
    EXPECT_EQ(m.name, "Cube");
    EXPECT_EQ(m.VertexCount(), 8u);
    EXPECT_EQ(m.FaceCount(), 6u);
    // Positions are a flat list of three floats per vertex, so 3 * 6 + 0 is the x of vertex 6 and
    // 3 * 6 + 2 its z.
    EXPECT_EQ(m.positions[3 * 6 + 0], 1.0f);
    EXPECT_EQ(m.positions[3 * 6 + 2], 1.0f);
    // Holds one entry more than there are faces: the corners of face i run from entry i up to
    // entry i + 1. Six faces of four corners end at 24, and the last face starts at 20.
    EXPECT_EQ(m.faceStarts, (std::vector<uint32_t>{0, 4, 8, 12, 16, 20, 24}));
    EXPECT_EQ(std::vector<uint32_t>(m.faceIndices.begin() + 20, m.faceIndices.end()),
              (std::vector<uint32_t>{3, 0, 4, 7}));
    // One material index per face, pointing into the materials list checked next.
    EXPECT_EQ(m.faceMaterials, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].name, "Red");
    EXPECT_EQ(m.materials[0].diffuse, (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(m.materials[0].power, 5.0f);
    EXPECT_EQ(m.materials[0].specular[2], 0.5f);
    EXPECT_EQ(m.materials[1].diffuse[3], 0.5f);
    EXPECT_EQ(m.materials[1].textureFilename, "tex\\blue.png");
    EXPECT_TRUE(m.materials[0].textureFilename.empty());
}

TEST(XFile, ReadsTheTextCube)
{
    ExpectCube(Parse(kCubeText));
}

TEST(XFile, BinaryFormsReadAsTheText)
{
    // The values are compared exactly in both widths. That works because numbers such as 0.5 and 5
    // have an exact form as 32-bit and as 64-bit floats.
    for (const bool doubles : {false, true}) {
        SCOPED_TRACE(doubles ? "64-bit floats" : "32-bit floats");
        ExpectCube(Parse(CubeBinary(doubles)));
    }
}

TEST(XFile, ReadsNormalsCoordinatesColoursAndSkin)
{
    // A mesh outside any frame and without a name, under a header with 0302 and 0064 where the
    // other text here has 0303 and 0032. The single colour entry and the two skin weights leave
    // some vertices unmentioned on purpose.
    const std::string text = R"(xof 0302txt 0064
Mesh {
  3; 0;0;0;, 1;0;0;, 0;1;0;;
  1; 3;0,1,2;;
  MeshNormals { 2; 0;0;1;, 0;0;-1;; 1; 3;0,1,1;; }
  MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; }
  MeshVertexColors { 1; 2; 1.0; 0.0; 0.0; 0.5;; }
  XSkinMeshHeader { 2; 3; 1; }
  SkinWeights { "arm"; 2; 0, 2; 0.25, 1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }
}
)";
    const XFileContent c = Parse(text);
    // With no frame around it, the mesh lands in the root frame itself.
    ASSERT_EQ(c.root.meshes.size(), 1u);
    const d3d::XMesh& m = c.root.meshes[0];
    EXPECT_TRUE(m.name.empty());
    EXPECT_EQ(m.normals.size(), 6u);
    // Normals have their own index list, separate from the position indices: the second and third
    // corners share normal 1.
    EXPECT_EQ(m.normalFaceIndices, (std::vector<uint32_t>{0, 1, 1}));
    EXPECT_EQ(m.texCoords, (std::vector<float>{0, 0, 1, 0, 0, 1}));
    // Vertices without an entry become opaque white. The one for vertex 2 is packed as alpha, red,
    // green, blue: 0.5 * 255 is 127.5, rounded up to 0x80, and red 1.0 gives 0xFF.
    EXPECT_EQ(m.colors, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0x80FF0000u}));
    EXPECT_TRUE(m.hasSkinHeader);
    EXPECT_EQ(m.maxSkinWeightsPerVertex, 2u);
    EXPECT_EQ(m.maxSkinWeightsPerFace, 3u);
    EXPECT_EQ(m.bones, 1u);
    ASSERT_EQ(m.skinWeights.size(), 1u);
    EXPECT_EQ(m.skinWeights[0].transformNodeName, "arm");
    // Indices and weights are parallel lists: vertex 0 has weight 0.25 and vertex 2 has weight 1.
    EXPECT_EQ(m.skinWeights[0].vertexIndices, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(m.skinWeights[0].weights, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(m.skinWeights[0].matrixOffset[12], -1.0f);
}

// The pose of "arm": a quarter turn about z with translation (1, 2, 3), and an
// animation whose keys hold that pose (rotation as written: w, x, y, z).
const char* const kArmText = R"(xof 0303txt 0032
AnimTicksPerSecond { 4800; }
Frame root {
  Frame arm {
    FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 1,2,3,1;; }
  }
}
AnimationSet walk {
  Animation {
    { arm }
    AnimationOptions { 0; 1; }
    AnimationKey { 0; 1; 0; 4; 0.70710678, 0, 0, 0.70710678;;; }
    AnimationKey { 1; 1; 0; 3; 1, 1, 1;;; }
    AnimationKey { 2; 2; 0; 3; 1, 2, 3;;, 160; 3; 1, 2, 4;;; }
  }
}
)";

TEST(XFile, ReadsFramesAndAnimations)
{
    const XFileContent c = Parse(kArmText);
    EXPECT_EQ(c.ticksPerSecond, 4800u);
    ASSERT_EQ(c.root.children.size(), 1u);
    ASSERT_EQ(c.root.children[0].children.size(), 1u);
    const d3d::XFrame& arm = c.root.children[0].children[0];
    EXPECT_EQ(arm.name, "arm");
    // Elements 1 and 4 are the off-diagonal pair of the quarter turn; their signs would swap if
    // the matrix were read transposed.
    EXPECT_EQ(arm.transform[1], 1.0f);
    EXPECT_EQ(arm.transform[4], -1.0f);
    EXPECT_EQ(c.root.children[0].transform[0], 1.0f); // no matrix: the identity
    ASSERT_EQ(c.animationSets.size(), 1u);
    ASSERT_EQ(c.animationSets[0].animations.size(), 1u);
    const d3d::XAnimation& a = c.animationSets[0].animations[0];
    // The name comes from the reference { arm } inside the animation, which has no name of its
    // own.
    EXPECT_EQ(a.frameName, "arm");
    // AnimationOptions { 0; 1; } must come out as not closed and with spline positions.
    EXPECT_FALSE(a.closed);
    EXPECT_TRUE(a.splinePositions);
    // One entry per AnimationKey block, in file order: rotation, scale, position.
    ASSERT_EQ(a.keys.size(), 3u);
    EXPECT_EQ(a.keys[0].type, d3d::XKeyType::Rotation);
    EXPECT_EQ(a.keys[0].values, (std::vector<float>{0.70710678f, 0, 0, 0.70710678f}));
    EXPECT_EQ(a.keys[2].times, (std::vector<uint32_t>{0, 160}));
    // Values of all times lie in one flat list. With three per position, index 5 is the z of the
    // second key, at time 160.
    EXPECT_EQ(a.keys[2].values[5], 4.0f);
}

// Changes only the first match, in a copy. A missing pattern is reported, because otherwise the
// case would silently feed the undamaged file to the parser.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

TEST(XFile, RefusesDamagedFiles)
{
    const std::string cube = kCubeText;
    // Built with 32-bit floats, which the byte patterns replaced below rely on.
    const std::string bin = CubeBinary(false);
    std::string deep = "xof 0303txt 0032\n";
    for (int i = 0; i < 200; ++i) deep += "Frame {";
    // Byte strings with zeros inside carry an explicit length, as a plain literal would end at the
    // first zero. Several cases sit just past a limit: vertex index 8 where the cube has vertices
    // 0 to 7, or material index 2 where there are two materials.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated header", cube.substr(0, 10)},
        {"truncated text", cube.substr(0, cube.size() / 2)},
        {"text cut inside a string", cube.substr(0, cube.find("blue.png"))},
        {"truncated binary", bin.substr(0, bin.size() - 7)},
        {"binary cut inside a list", bin.substr(0, bin.find("Cube") + 20)},
        {"face index beyond the vertices", Replace(cube, "4;3,0,4,7;", "4;3,0,4,8;")},
        {"face of two corners", Replace(cube, "4;3,0,4,7;", "2;3,0;")},
        {"more vertices than values", Replace(cube, "    8;\n", "    4000000000;\n")},
        {"more faces than values", Replace(cube, "    6;\n", "    600;\n")},
        {"binary list longer than the file", Replace(bin, std::string("\x06\x00\x01\x00\x00\x00\x08\x00\x00\x00", 10),
                                                     std::string("\x06\x00\xff\xff\xff\x0f\x08\x00\x00\x00", 10))},
        {"binary name longer than the file", Replace(bin,
                                                     std::string("\x01\x00\x04\x00\x00\x00"
                                                                 "Cube",
                                                                 10),
                                                     std::string("\x01\x00\xff\xff\xff\xff"
                                                                 "Cube",
                                                                 10))},
        {"unknown binary token", bin + std::string("\x63\x00", 2)},
        {"reference to a missing object", Replace(cube, "{ Red }", "{ Green }")},
        {"material index beyond the list", Replace(cube, "0,0,0,1,1,1;", "0,0,0,1,1,2;")},
        {"fewer materials than announced", Replace(cube, "2; 6;", "3; 6;")},
        {"a second material list",
         Replace(cube, "Unknown { 7; \"ignored\"; }", "MeshMaterialList { 2; 6; 0,0,0,1,1,1; }")},
        {"other version", Replace(cube, "0303txt", "0304txt")},
        {"compressed text", Replace(cube, "0303txt", "0303tzip")},
        {"compressed binary", Replace(bin, "0303bin ", "0303bzip")},
        {"negative count", Replace(cube, "    6;\n", "    -6;\n")},
        {"fractional count", Replace(cube, "    6;\n", "    6.5;\n")},
        {"coordinate beyond the float range", Replace(cube, "1;1;1;,", "1;1e39;1;,")},
        {"binary colour that is no number", Replace(bin, std::string("\0\0\x80\x3f\0\0\0\0\0\0\0\0", 12),
                                                    std::string("\0\0\xc0\x7f\0\0\0\0\0\0\0\0", 12))},
        {"stray character", Replace(cube, "Header", "@Header")},
        {"unclosed object", cube.substr(0, cube.rfind('}'))},
        {"nesting too deep", deep},
        {"patch mesh", Replace(cube, "Unknown {", "PatchMesh {")},
        {"normals for other faces",
         Replace(std::string(kCubeText), "Unknown { 7; \"ignored\"; }", "MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; }")},
        {"animation of a missing frame", Replace(kArmText, "{ arm }", "{ leg }")},
        {"key of unknown type", Replace(kArmText, "AnimationKey { 1;", "AnimationKey { 3;")},
        {"key with a wrong value count", Replace(kArmText, "0; 3; 1, 1, 1;", "0; 2; 1, 1;")},
        {"more keys than values", Replace(kArmText, "AnimationKey { 2; 2;", "AnimationKey { 2; 9;")},
        {"skin weight of a missing vertex",
         Replace(cube, "Unknown { 7; \"ignored\"; }",
                 "SkinWeights { \"arm\"; 1; 8; 1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }")},
        {"skin weights without a name", Replace(cube, "Unknown { 7; \"ignored\"; }",
                                                "SkinWeights { 1; 0; 1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand with a tick rate and a child frame, so the checks below fail if the
        // parser returns an error and leaves old or half-read content in place.
        XFileContent out;
        out.ticksPerSecond = 7;
        out.root.children.emplace_back();
        EXPECT_EQ(d3d::ParseXFile(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &out),
                  D3DXERR_INVALIDDATA);
        EXPECT_TRUE(out.root.children.empty() && out.root.meshes.empty() && out.animationSets.empty());
        EXPECT_EQ(out.ticksPerSecond, 0u);
    }
}

TEST(XFile, MissingFileIsNotFound)
{
    XFileContent out;
    // A file that cannot be found has its own result, expected here instead of the invalid-data
    // code used for damaged content.
    EXPECT_EQ(d3d::ReadXFile(L"/nonexistent/model.x", &out), HRESULT_FILE_NOT_FOUND);
}

} // namespace
