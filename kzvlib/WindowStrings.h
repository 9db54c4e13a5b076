#pragma once
// Numbers of language-file strings used by the library's windows.
#include <cstdint>

namespace KZVLib {

// The entry 7085 of the numeric edit's input menu (menu 313).
constexpr uint32_t kStrNumEditInput = 33060;
// The news view's page for a feed that cannot be read; %1 is the reason.
constexpr uint32_t kStrNewsUnreachable = 33061;
constexpr uint32_t kStrNewsBack = 33062;

} // namespace KZVLib
