#pragma once
// A vehicle body's contact mesh; completed with the body contact code.
struct CarContactMesh {
    int contacts = 0;
    int vehicle = 0;
    // Empties the mesh for the vehicle of that index.
    void Reset(int index)
    {
        contacts = 0;
        vehicle = index;
    }
    void ClearContacts() { contacts = 0; }
    void ClearShownContacts() {}
};
