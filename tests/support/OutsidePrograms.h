#pragma once
// Runs the outside programs that check our files (ImageMagick, netpbm,
// libtiff's tools) from an argument vector, never through a shell, with what
// they print on standard output and standard error kept apart.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace test_support {

struct ProgramRun {
    bool started = false;
    int exitCode = -1; // -1 when it did not end by itself
    std::string out;   // standard output, byte for byte
    std::string err;   // standard error
};

// args[0] is the program: a path, or a name looked up in $PATH.
ProgramRun RunProgram(const std::vector<std::string>& args);
// Runs the programs side by side, a few at a time; the results in their order.
std::vector<ProgramRun> RunPrograms(const std::vector<std::vector<std::string>>& programs);

// The first of the programs that cannot be run (a path that is no executable,
// a name not in $PATH); empty when all are there.
std::string MissingProgram(std::initializer_list<std::string> programs);

} // namespace test_support
