// A user dynamics library for the program's tests (built as the module
// test_user_dynamics_env) with no function but the per-pass environment
// call, which it counts.
#include <cstdint>

namespace {
int g_calls = 0;
}

extern "C" {

int ColvexDynEnvironment(unsigned char*)
{
    ++g_calls;
    return 0;
}

int TestDynEnvironmentCalls()
{
    return g_calls;
}
void TestDynEnvironmentReset()
{
    g_calls = 0;
}
}
