#include "engine/resources/regular_file.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "tests/support/temp_folder.h"

namespace {

std::string ReadAll(const orvel::RegularFile& file) {
    std::string bytes(size_t(file.GetSize()), '\0');
    bytes.resize(file.ReadAt(0, bytes.size(), &bytes[0]));
    return bytes;
}

// What is read is the file that was opened and measured: a larger file put
// in its place, or the file grown afterwards, changes neither its size nor
// what a read of that size gives.
TEST(RegularFileTest, ReadsTheFileItOpenedAsItWasMeasured) {
    TempFolder folder;
    WriteFile("level.txt", "small");
    const orvel::RegularFile file("level.txt");

    WriteFile("swapped.txt", std::string(4096, 'x'));
    ASSERT_EQ(std::rename("swapped.txt", "level.txt"), 0);
    EXPECT_EQ(file.GetSize(), 5u);
    EXPECT_EQ(ReadAll(file), "small");

    const orvel::RegularFile grown("level.txt");
    WriteFile("level.txt", std::string(8192, 'y'));
    EXPECT_EQ(grown.GetSize(), 4096u);
    EXPECT_EQ(ReadAll(grown).size(), 4096u);
}

TEST(RegularFileTest, MissingFileIsNotFound) {
    TempFolder folder;
    EXPECT_THROW(orvel::RegularFile("missing.txt"), orvel::ExceptionFileNotFound);
}

}  // namespace
