#pragma once
// The program's start: until the main window exists it brings up the
// application base, reads the profile, loads the language file, prints a
// one-line summary and ends.
#include <iosfwd>

int ColvexMain(int argc, char** argv);

// The same start without a console of its own: the summary goes to out.
// 0 when the start succeeded, 1 when it had to end.
int ColvexStart(std::ostream& out);
