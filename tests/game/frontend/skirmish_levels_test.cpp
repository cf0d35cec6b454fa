#include "game/frontend/skirmish_levels.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "game/play/level_file.h"
#include "platform/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

const char GOOD_LEVEL[] = "string name: \"Ridge\"\nint width: 4000\n";

class SkirmishLevelsTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        const boost::filesystem::path path = folder.GetPath() / name;
        boost::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string()) << text;
    }
    std::string Extra() const { return folder.GetPath().string() + "/extra levels"; }

    TempFolder folder;
    std::vector<std::string> problems;
};

TEST_F(SkirmishLevelsTest, BuiltInLevelsUnlockAsTheCampaignReachesThem) {
    struct Case {
        int highest, unlocked;
    };
    // Twelve built-in levels (campaign levels 5, 8 and 12 are not offered).
    const Case cases[] = {{0, 0}, {1, 1}, {5, 4}, {6, 5}, {12, 9}, {16, 12}};
    for (const Case& c : cases) {
        const std::vector<SkirmishLevelEntry> entries =
            SkirmishLevelEntries(c.highest, Extra(), problems);
        ASSERT_EQ(entries.size(), 14u);
        int unlocked = 0;
        for (const SkirmishLevelEntry& entry : entries) {
            unlocked += entry.unlocked ? 1 : 0;
        }
        EXPECT_EQ(unlocked, c.unlocked) << c.highest;
    }
    const std::vector<SkirmishLevelEntry> entries = SkirmishLevelEntries(16, Extra(), problems);
    EXPECT_EQ(entries[0].folder, "resources/Level1");
    EXPECT_EQ(entries[4].folder, "resources/Level6");
    EXPECT_EQ(entries[11].name, "Ashfall Crags");
    for (size_t separator : {12u, 13u}) {
        EXPECT_EQ(entries[separator].name, "------------");
        EXPECT_TRUE(entries[separator].folder.empty());
        EXPECT_FALSE(entries[separator].unlocked);
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(SkirmishLevelsTest, UserLevelsAreListedBetweenTheSeparators) {
    Write("extra levels/Ridge/level.txt", GOOD_LEVEL);
    Write("extra levels/Empty/level.txt", "");
    Write("extra levels/NoLevel/notes.txt", "hello");
    Write("extra levels/Folder/level.txt/inside.txt", GOOD_LEVEL);
    const std::vector<SkirmishLevelEntry> entries = SkirmishLevelEntries(0, Extra(), problems);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[13].name, "Ridge");
    EXPECT_EQ(entries[13].folder, Extra() + "/Ridge");
    EXPECT_TRUE(entries[13].unlocked);
    EXPECT_TRUE(problems.empty());
}

TEST_F(SkirmishLevelsTest, ABrokenUserLevelIsLeftOutWithAMessage) {
    Write("extra levels/Ridge/level.txt", GOOD_LEVEL);
    Write("extra levels/Broken/level.txt", "struct {\n string name \"unclosed\n");
    const std::vector<SkirmishLevelEntry> entries = SkirmishLevelEntries(0, Extra(), problems);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[13].name, "Ridge");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\"Broken\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("left out"), std::string::npos) << problems[0];
}

TEST_F(SkirmishLevelsTest, UserLevelsAreFoundInTheFolderTheGameWasStartedFrom) {
    Write("extra levels/Ridge/level.txt", GOOD_LEVEL);
    Write("data/extra levels/Beside the datafile/level.txt", GOOD_LEVEL);
    EnterDataFolder("data");
    const std::vector<SkirmishLevelEntry> entries =
        SkirmishLevelEntries(0, EXTRA_LEVELS_FOLDER, problems);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[13].name, "Ridge");
    EXPECT_TRUE(boost::filesystem::equivalent(entries[13].folder, Extra() + "/Ridge"))
        << entries[13].folder;
    EXPECT_TRUE(problems.empty());
}

// The list reads no further into a user level than a level can reach: one
// larger than any level is left out by its size, unread.
TEST_F(SkirmishLevelsTest, AUserLevelLargerThanAnyLevelIsLeftOutUnread) {
    Write("extra levels/Ridge/level.txt", GOOD_LEVEL);
    std::string huge = "list int nodeHeights {\n";
    while (huge.size() <= MAX_LEVEL_FILE_BYTES) {
        huge += "40\n";
    }
    Write("extra levels/Huge/level.txt", huge + "}\n");
    const std::vector<SkirmishLevelEntry> entries = SkirmishLevelEntries(0, Extra(), problems);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[13].name, "Ridge");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\"Huge\" in"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("left out"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("larger than " + std::to_string(MAX_LEVEL_FILE_BYTES)),
              std::string::npos)
        << problems[0];
}

// A user level far larger than the memory of any machine (a sparse file of
// 2 TiB, which takes no room on disk) is left out by its size, before any of
// it is read: reading it would fail to allocate and end the game.
TEST_F(SkirmishLevelsTest, AUserLevelLargerThanMemoryIsLeftOutByItsSize) {
    Write("extra levels/Ridge/level.txt", GOOD_LEVEL);
    Write("extra levels/Vast/level.txt", GOOD_LEVEL);
    boost::filesystem::resize_file(folder.GetPath() / "extra levels/Vast/level.txt",
                                   boost::uintmax_t(1) << 41);
    const std::vector<SkirmishLevelEntry> entries = SkirmishLevelEntries(0, Extra(), problems);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[13].name, "Ridge");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\"Vast\" in"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("larger than " + std::to_string(MAX_LEVEL_FILE_BYTES)),
              std::string::npos)
        << problems[0];
}

}  // namespace
