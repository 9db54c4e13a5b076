#pragma once
// Numbers of language-file strings used by the library's windows.
#include <cstdint>

namespace KZVLib {

// The news view's page for a feed that cannot be read; %1 is the reason.
constexpr uint32_t kStrNewsUnreachable = 33061;
constexpr uint32_t kStrNewsBack = 33062;

} // namespace KZVLib
