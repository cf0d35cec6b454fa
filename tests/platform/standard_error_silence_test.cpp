/*
 * Checks that StandardErrorSilence drops writes to standard error while it exists, whether they
 * come through iostreams, stdio or the raw descriptor, and that writes made after it ends arrive
 * again. The fixture points descriptor 2 at a temporary file and reads that file back to see what
 * arrived.
 */
#include "platform/standard_error_silence.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Standard error goes to a file of the test's own while the test looks.
class StandardErrorSilenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gearhaven-stderr-XXXXXX";
        const int file = mkstemp(pattern);
        ASSERT_GE(file, 0);
        path = pattern;
        // Flushed first so output already buffered goes where standard error pointed before, not
        // into the test's file.
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        // Once descriptor 2 refers to the file, the descriptor from mkstemp is no longer needed
        // and is closed.
        dup2(file, STDERR_FILENO);
        close(file);
    }
    void TearDown() override {
        // Flushed before restoring so lines from the test end up in its file, not in the real
        // standard error.
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        unlink(path.c_str());
    }

    std::string Written() const {
        std::ifstream stream(path);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    std::string path;
    int saved = -1;
};

TEST_F(StandardErrorSilenceTest, WritesWhileItLivesAreLostAndLaterOnesArrive) {
    std::cerr << "before" << std::endl;
    {
        const StandardErrorSilence silence;
        std::cerr << "from the stream" << std::endl;
        std::fprintf(stderr, "from stdio\n");
        const ssize_t written = write(STDERR_FILENO, "raw\n", 4);
        EXPECT_EQ(written, 4);
    }
    std::cerr << "after" << std::endl;
    // Only the lines written outside the silence's scope may be in the file, in their order.
    EXPECT_EQ(Written(), "before\nafter\n");
}

}  // namespace
