#pragma once
// Failures of the finite-element library: the text is what the caller shows.
#include <stdexcept>
#include <string>

namespace run {

class FEError : public std::runtime_error {
public:
    explicit FEError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace run
