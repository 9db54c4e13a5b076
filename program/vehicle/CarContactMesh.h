#pragma once
// A vehicle body's contact mesh; the body contact Part completes it.
struct CarContactMesh {
    int contacts = 0;
    void ClearContacts() { contacts = 0; }
    void ClearShownContacts() {}
};
