/*
 * Holds one process-wide pointer, null until SetKZVApp stores an object, and never deletes it.
 */
#include "kzvlib/AppObject.h"

namespace KZVLib {

namespace {
CKZVWinApp* g_app = nullptr;
}

CKZVWinApp* GetKZVApp()
{
    return g_app;
}

void SetKZVApp(CKZVWinApp* app)
{
    g_app = app;
}

} // namespace KZVLib
