// The main of every test program, so that a test binary run by hand is as
// safe as one run by ctest.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    test_support::EnterTestHome();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
