#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

// The seed of a test's randomness, from its full name ("Suite.Test", with
// the parameter's suffix for a parameterised test): the same on every run and
// in any order, and different from test to test.
uint32_t SeedForTest(const std::string& fullName);

// Reseeds the process's global randomness (rand()) before each test with
// SeedForTest of the test's name, so that no test sees what the tests
// before it drew. Installed by the tests' shared main.
class SeedPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
};
