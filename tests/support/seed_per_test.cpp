#include "tests/support/seed_per_test.h"

#include <cstdlib>

uint32_t SeedForTest(const std::string& fullName) {
    // FNV-1a: small, and the same on every machine and library.
    uint32_t hash = 2166136261u;
    for (const char c : fullName) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

void SeedPerTest::OnTestStart(const ::testing::TestInfo& test) {
    std::srand(SeedForTest(std::string(test.test_suite_name()) + "." + test.name()));
}
