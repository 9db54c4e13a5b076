#include "program/app/ColvexMain.h"

#include <cstdio>

int ColvexMain(int, char**)
{
    std::printf("Colvex 1.0\n");
    return 0;
}
