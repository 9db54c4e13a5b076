#pragma once
// A vehicle body's contact mesh; completed with the body contact code.
struct CarContactMesh {
    int contacts = 0;
    void ClearContacts() { contacts = 0; }
    void ClearShownContacts() {}
};
