#pragma once
// Stand-in for the kinematics record of a vehicle until the kinematics
// subsystem builds it: its text part, in record order (70 texts, 46 flags,
// 3 numbers), and the assignment that copies it.
#include <cstdint>
#include <string>

struct CarKinParams {
    CarKinParams() = default;
    CarKinParams(const CarKinParams& src) { CopyStrings(*this, src); }
    CarKinParams& operator=(const CarKinParams& src)
    {
        if (this != &src) CopyStrings(*this, src);
        return *this;
    }

    // Copies the text part member by member; each text becomes a string of its own.
    static void CopyStrings(CarKinParams& target, const CarKinParams& source);

    std::wstring texts1[8];
    int32_t flags1[8] = {};
    std::wstring texts2[8];
    int32_t flags2[8] = {};
    std::wstring texts3[8];
    int32_t flags3[8] = {};
    std::wstring texts4[9];
    int32_t flags4[9] = {};
    std::wstring texts5[9];
    int32_t flags5[9] = {};
    std::wstring texts6[25];
    int32_t flags6[2] = {};
    double numbers[3] = {};
    std::wstring texts7[2];
    int32_t flag7 = 0;
    std::wstring text8;
    int32_t flag8 = 0;
};
