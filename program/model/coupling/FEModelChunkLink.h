#pragma once
// The finite-element model's chunk in the project file. Its owner, the model
// document, installs itself here; without it the chunk is kept as it came.
#include <cstdint>
#include <string>
#include <vector>

class FEModelChunkLink {
public:
    virtual ~FEModelChunkLink() = default;
    // False when there is no model: no chunk is written then.
    virtual bool Write(std::vector<uint8_t>& body, int op) = 0;
    // Throws std::exception on a damaged body.
    virtual void Read(const std::string& body) = 0;
};

// Not owned; null: the chunk is kept as it came.
void SetFEModelChunkLink(FEModelChunkLink* link);
// The installed link, null for none.
FEModelChunkLink* InstalledFEModelChunkLink();
