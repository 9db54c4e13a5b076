/*
 * Copies the 3D window's values into the options dialog and back, turning the speed factor into a
 * whole ratio and back again; the camera fields stay out of it.
 */
#include "program/windows/frame/OGLOptionsLinks.h"

OGLDialogValues ValuesForOGLDialog(const View3DWindowValues& window)
{
    OGLDialogValues values;
    values.options = window.options;
    values.status = window.status;
    values.skyPath = window.skyPath;
    values.ratio = OGLOptions::RatioFromSpeedFactor(window.speedFactor);
    return values;
}

bool TakeOGLDialogValues(View3DWindowValues& window, const OGLDialogValues& dialog)
{
    window.options = dialog.options;
    window.status = dialog.status;
    // Compared before the next line overwrites the old path, or a change could no longer be seen.
    const bool skyChanged = window.skyPath != dialog.skyPath;
    window.skyPath = dialog.skyPath;
    window.speedFactor = OGLOptions::SpeedFactorFromRatio(dialog.ratio);
    return skyChanged;
}
