// Stands in for the occupant solver's launchers in the tests: notes its
// arguments and working folder in "launches.txt" there, then writes the
// kinematics and a time history named after the model into the results folder.
// A number in "sleep_ms" of the working folder makes it take that long first.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path here = fs::current_path();
    {
        std::ofstream log(here / "launches.txt", std::ios::app);
        log << "cwd " << here.string() << "\n";
        for (int i = 0; i < argc; ++i) log << "arg " << argv[i] << "\n";
        log << "end\n";
    }
    std::ifstream sleepFile(here / "sleep_ms");
    long ms = 0;
    if (sleepFile >> ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (argc < 3) return 2;
    std::ifstream cog(here / "inc" / "car_cog.inc");
    std::stringstream motion;
    motion << cog.rdbuf();
    const std::string base = std::string(argv[2]) + "/" + argv[1];
    std::ofstream(base + ".kn3") << "KIN3 R5.3\n* fake kinematics of\n" << motion.str();
    std::ofstream(base + ".LAC") << "fake\nrun\n1 1\nHead\nacc (m/s**2)\n0\n1.5\n";
    return 0;
}
