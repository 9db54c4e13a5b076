#include "platform/d3d/GLDevice.h"
#include "platform/fw/Process.h"
#include "program/app/ColvexMain.h"
#include "program/app/OptimizerWorkerPool.h"
#include "program/windows/app/AppWindowStart.h"
#include "program/windows/planview/OptimizerWorker.h"

#include <fcntl.h>

#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    // A worker of the optimiser opens no display and draws nothing.
    if (argc == 2 && std::string_view(argv[1]) == kOptimizerWorkerOption) {
        if (::fcntl(fw::kHandedOverDescriptor, F_GETFD) < 0) {
            std::cerr << "colvex100: " << kOptimizerWorkerOption
                      << " is the optimiser's own start; its socket is missing\n";
            return 2;
        }
        return RunOptimizerWorker(fw::kHandedOverDescriptor);
    }
    InstallAboutBox();
    // The 3D views, the video export and printing draw through OpenGL.
    d3d::InstallDirect3DFactory(&d3d::MakeGLDirect3D);
    return ColvexMain(argc, argv, std::cout, std::cerr, WindowedStartHooks());
}
