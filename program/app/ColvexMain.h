#pragma once
// The program's start: until the main window exists it brings up the
// application base, reads the profile, loads the language file, prints a
// one-line summary and ends.
int ColvexMain(int argc, char** argv);
