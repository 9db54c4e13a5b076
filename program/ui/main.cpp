#include "platform/d3d/GLDevice.h"
#include "program/app/ColvexMain.h"
#include "program/app/ui/AppWindowStart.h"

#include <iostream>

int main(int argc, char** argv)
{
    InstallAboutBox();
    // The 3D views, the video export and printing draw through OpenGL.
    d3d::InstallDirect3DFactory(&d3d::MakeGLDirect3D);
    return ColvexMain(argc, argv, std::cout, std::cerr, WindowedStartHooks());
}
