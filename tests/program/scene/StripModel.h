#pragma once
// A skinned strip for the entity tests, with an animation that turns its
// second bone.

namespace test_scene {

// A strip of two squares along x skinned to "upper" and "lower"; the bone
// frames hang below "arm" beside the mesh's frame, so they get no nodes.
// Set "turn" turns "lower" about its joint at x = 1 by a quarter turn per
// second (half a turn at its last key, 2 s; rotations written w, x, y, z).
inline const char* const kStrip = R"(xof 0303txt 0032
AnimTicksPerSecond { 1; }
Frame model {
  Frame strip {
    Mesh { 6; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;, 2;0;0;, 2;1;0;; 2; 4;0,2,3,1;, 4;2,4,5,3;;
      MeshNormals { 1; 0;0;1;; 2; 4;0,0,0,0;, 4;0,0,0,0;; }
      XSkinMeshHeader { 2; 2; 2; }
      SkinWeights { "upper"; 4; 0,1,2,3; 1,1,1,0.5; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      SkinWeights { "lower"; 3; 3,4,5; 0.5,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }
    }
  }
  Frame arm {
    Frame upper {
      FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      Frame lower { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } }
    }
  }
}
AnimationSet turn {
  Animation { { lower }
    AnimationKey { 0; 2; 0; 4; 1, 0, 0, 0;;, 2; 4; 0, 0, 0, -1;;; }
    AnimationKey { 2; 2; 0; 3; 1, 0, 0;;, 2; 3; 1, 0, 0;;; } }
}
)";

} // namespace test_scene
