#include "program/app/ColvexMain.h"
#include "program/app/ui/AppWindowStart.h"

#include <iostream>

int main(int argc, char** argv)
{
    InstallAboutBox();
    return ColvexMain(argc, argv, std::cout, std::cerr, WindowedStartHooks());
}
