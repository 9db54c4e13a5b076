#pragma once
// Every test program runs in a home of its own (TestMain.cpp): HOME, the XDG
// folders and TMPDIR point below a fresh folder that goes when the program
// ends, so that no test, and no program a test starts, reads or writes the
// user's profile, documents, recovery copy or temporary files.
#include <filesystem>

namespace test_support {

// Makes the folder, points the variables into it and drops COLVEX_CONFIG_DIR,
// which would send the profile back to the user's choice. The folder is
// removed when the process that made it exits. Returns the folder.
std::filesystem::path EnterTestHome();

} // namespace test_support
