#pragma once
// Stand-in for a vehicle's scene node of the 3D view; the vehicle record owns
// three and deletes them through the virtual destructor.
class CarSceneNode {
public:
    virtual ~CarSceneNode() = default;
};
