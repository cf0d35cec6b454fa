#include "platform/atomic_file_write.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The type of what stands at `path` itself (a link is not followed), or 0
// when nothing does.
mode_t TypeAt(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

void WriteWhole(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

struct AtomicWriteFixture : ::testing::Test {
    void SetUp() override {
        char pattern[] = "/tmp/atomic_write_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/settings.txt";
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string folder;
    std::string file;
};

}  // namespace

TEST_F(AtomicWriteFixture, WritesAndReplacesLeavingNoTemporaryFile) {
    ASSERT_TRUE(WriteFileAtomically(file, "first\n"));
    EXPECT_EQ(ReadWhole(file), "first\n");
    ASSERT_TRUE(WriteFileAtomically(file, std::string("second\0with nul", 15)));
    EXPECT_EQ(ReadWhole(file), std::string("second\0with nul", 15));
    ASSERT_TRUE(WriteFileAtomically(file, ""));
    EXPECT_EQ(ReadWhole(file), "");
    EXPECT_FALSE(Exists(file + ".tmp"));
}

// Ways a write can fail, each leaving the old file as it was.
TEST_F(AtomicWriteFixture, FailuresLeaveTheOldFileIntact) {
    {
        SCOPED_TRACE("the target cannot be replaced");
        const std::string target = folder + "/occupied";
        ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
        ASSERT_TRUE(WriteFileAtomically(target + "/inside", "kept"));
        EXPECT_FALSE(WriteFileAtomically(target, "new"));
        EXPECT_EQ(ReadWhole(target + "/inside"), "kept");
        EXPECT_FALSE(Exists(target + ".tmp"));
    }
    {
        SCOPED_TRACE("the folder does not exist");
        EXPECT_FALSE(WriteFileAtomically(folder + "/missing/settings.txt", "new"));
    }
}

// What may stand at the temporary name when a write begins: left by an
// interrupted write, or put there by someone else.
enum class AtTemporaryName { STALE_FILE, LINK_TO_FILE, DANGLING_LINK, FIFO, FOLDER };

struct TemporaryNameCase {
    const char* label;
    AtTemporaryName what;
    bool saved;
};

const TemporaryNameCase TEMPORARY_NAME_CASES[] = {
    {"a file left by an interrupted write", AtTemporaryName::STALE_FILE, true},
    {"a link to another file", AtTemporaryName::LINK_TO_FILE, true},
    {"a link to nothing", AtTemporaryName::DANGLING_LINK, true},
    {"a FIFO", AtTemporaryName::FIFO, true},
    {"a folder", AtTemporaryName::FOLDER, false},
};

// Whatever stands at the temporary name, the write never blocks, writes no
// file but its own, and leaves a regular file: a folder there fails the write
// and leaves the old file as it was.
TEST_F(AtomicWriteFixture, WhatStandsAtTheTemporaryNameIsNeverWrittenOrFollowed) {
    const std::string temporary = file + ".tmp";
    const std::string other = folder + "/other.txt";
    const std::string absent = folder + "/absent.txt";
    for (const TemporaryNameCase& c : TEMPORARY_NAME_CASES) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(WriteFileAtomically(file, "old"));
        WriteWhole(other, "kept");
        int reader = -1;
        switch (c.what) {
            case AtTemporaryName::STALE_FILE:
                WriteWhole(temporary, "stale");
                break;
            case AtTemporaryName::LINK_TO_FILE:
                ASSERT_EQ(symlink(other.c_str(), temporary.c_str()), 0);
                break;
            case AtTemporaryName::DANGLING_LINK:
                ASSERT_EQ(symlink(absent.c_str(), temporary.c_str()), 0);
                break;
            case AtTemporaryName::FIFO:
                ASSERT_EQ(mkfifo(temporary.c_str(), 0644), 0);
                // With a reader the FIFO takes a writer at once: content sent
                // into it shows here as bytes to read, not as a write that hangs.
                reader = open(temporary.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader, 0);
                break;
            case AtTemporaryName::FOLDER:
                ASSERT_EQ(mkdir(temporary.c_str(), 0755), 0);
                break;
        }

        EXPECT_EQ(WriteFileAtomically(file, "new"), c.saved);
        EXPECT_EQ(TypeAt(file), S_IFREG);
        EXPECT_EQ(ReadWhole(file), c.saved ? "new" : "old");
        EXPECT_EQ(ReadWhole(other), "kept");
        EXPECT_EQ(TypeAt(absent), 0u);
        if (reader >= 0) {
            char byte = 0;
            EXPECT_EQ(read(reader, &byte, 1), 0);
            close(reader);
        }
        if (c.what == AtTemporaryName::FOLDER) {
            EXPECT_EQ(TypeAt(temporary), S_IFDIR);
            ASSERT_EQ(rmdir(temporary.c_str()), 0);
        } else {
            EXPECT_EQ(TypeAt(temporary), 0u);
            unlink(temporary.c_str());
        }
    }
}
