#pragma once
// A diagnostic dump that writes nowhere: callers may keep and call it, but it
// holds no file and produces no output.
#include <cstdio>

namespace Zeichna {

class CDumpFile {
public:
    CDumpFile() = default;
    CDumpFile(const CDumpFile&) = default;
    CDumpFile& operator=(const CDumpFile&) = default;
    ~CDumpFile() = default;

    void Dump() const {}
    std::FILE* GetFileHandle() const { return nullptr; }
};

} // namespace Zeichna
