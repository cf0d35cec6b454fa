#include "tests/support/seed_per_test.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs twice, so that when the executable runs whole one run follows the
// other's draws.
class SeededTest : public ::testing::TestWithParam<int> {};

}  // namespace

// rand() starts from the test's own seed, not from where the tests before
// it left it.
TEST_P(SeededTest, RandStartsFromTheTestsOwnSeed) {
    const int first = std::rand();
    std::rand();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::srand(SeedForTest(std::string(test->test_suite_name()) + "." + test->name()));
    EXPECT_EQ(first, std::rand());
}

INSTANTIATE_TEST_SUITE_P(Twice, SeededTest, ::testing::Range(0, 2));

TEST(SeedForTest, TheSameForANameAndDifferentForAnother) {
    EXPECT_EQ(SeedForTest("Suite.Test"), SeedForTest("Suite.Test"));
    EXPECT_NE(SeedForTest("Suite.Test"), SeedForTest("Suite.Tests"));
    EXPECT_NE(SeedForTest("Suite.Test/0"), SeedForTest("Suite.Test/1"));
}
