#pragma once
// The occupant solver's kinematics file, read for the 3D window so that the
// occupants' bodies move with the vehicles. Nothing reads it until the
// occupant coupling installs its reader.
#include <string>

class Kin3Reader {
public:
    virtual ~Kin3Reader() = default;
    // True when the file was read.
    virtual bool Load(const std::wstring& path)
    {
        (void)path;
        return false;
    }
};

Kin3Reader& TheKin3Reader();
// Not owned; null puts the empty reader back.
void SetKin3Reader(Kin3Reader* reader);
