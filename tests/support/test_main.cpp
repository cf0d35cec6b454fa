// The main of every test executable: GoogleTest with each test's randomness
// seeded from its name (see SeedPerTest), so that a test gives the same
// result alone, in the suite's order and shuffled.
#include <gtest/gtest.h>

#include "tests/support/seed_per_test.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeedPerTest);
    return RUN_ALL_TESTS();
}
