#include "game/frontend/skirmish_levels.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "engine/resources/bbq_image.h"
#include "engine/resources/jpeg_frames.h"
#include "engine/sound/ogg_player.h"
#include "game/play/level_file.h"
#include "platform/data_folder.h"
#include "tests/support/hostile_file.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

const char GOOD_LEVEL[] = "string name: \"Ridge\"\nint width: 4000\n";

// Stop checks for the listing.
bool NeverStop() { return false; }

bool StopAtOnce() { return true; }

// True from its second asking on; `stopChecks` counts the askings.
int stopChecks = 0;

bool StopAfterTheFirstFolder() { return ++stopChecks > 1; }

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
            SkirmishLevelEntries(c.highest, Extra(), problems, NeverStop);
        ASSERT_EQ(entries.size(), 14u);
        int unlocked = 0;
        for (const SkirmishLevelEntry& entry : entries) {
            unlocked += entry.unlocked ? 1 : 0;
        }
        EXPECT_EQ(unlocked, c.unlocked) << c.highest;
    }
    const std::vector<SkirmishLevelEntry> entries =
        SkirmishLevelEntries(16, Extra(), problems, NeverStop);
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
    const std::vector<SkirmishLevelEntry> entries =
        SkirmishLevelEntries(0, Extra(), problems, NeverStop);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[13].name, "Ridge");
    EXPECT_EQ(entries[13].folder, Extra() + "/Ridge");
    EXPECT_TRUE(entries[13].unlocked);
    EXPECT_TRUE(problems.empty());
}

TEST_F(SkirmishLevelsTest, ABrokenUserLevelIsLeftOutWithAMessage) {
    Write("extra levels/Ridge/level.txt", GOOD_LEVEL);
    Write("extra levels/Broken/level.txt", "struct {\n string name \"unclosed\n");
    const std::vector<SkirmishLevelEntry> entries =
        SkirmishLevelEntries(0, Extra(), problems, NeverStop);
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
        SkirmishLevelEntries(0, EXTRA_LEVELS_FOLDER, problems, NeverStop);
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
    const std::vector<SkirmishLevelEntry> entries =
        SkirmishLevelEntries(0, Extra(), problems, NeverStop);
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
    const std::vector<SkirmishLevelEntry> entries =
        SkirmishLevelEntries(0, Extra(), problems, NeverStop);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[13].name, "Ridge");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\"Vast\" in"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("larger than " + std::to_string(MAX_LEVEL_FILE_BYTES)),
              std::string::npos)
        << problems[0];
}

// Each file that a level names, by the key that names it, with the most
// bytes the reader of its kind reads. A file larger than that refuses the
// level unread; of a picture no more than its header is read to make the
// list.
struct NamedFileCase {
    const char* key;
    const char* file;
    uint64_t maxBytes;
};

const NamedFileCase NAMED_FILES[] = {
    {"\"music\"", "tune.ogg", orvel::OggPlayer::MAX_FILE_BYTES},
    {"\"skyLayer\"", "sky.jpg", orvel::MAX_JPEG_FILE_BYTES},
    {"\"mountainsLayer\"", "mountains.bbq", orvel::MAX_BBQ_FILE_BYTES},
    {"\"foreground\" tile 2", "ground.bbq", orvel::MAX_BBQ_FILE_BYTES},
    {"\"midground\" tile 1", "hills.jpeg", orvel::MAX_JPEG_FILE_BYTES},
};

const char NAMING_LEVEL[] =
    "string music: \"tune.ogg\"\n"
    "string skyLayer: \"sky.jpg\"\n"
    "string mountainsLayer: \"mountains.bbq\"\n"
    "list string foreground {\n\"../Plain/ground.bbq\"\n\"ground.bbq\"\n}\n"
    "list string midground {\n\"hills.jpeg\"\n}\n";

// A file that a user level names and that is no regular file (it would
// block the game or be read without end) or is larger than its kind allows
// leaves the level out, with one message naming the level, the key and the
// file; nothing blocks.
TEST_F(SkirmishLevelsTest, AUserLevelNamingAFileThatCannotBeReadIsLeftOut) {
    const std::string bbq = BbqBytes(CountingBbq(2, 2, 24));
    const std::string jpeg = EncodeJpeg(1, 1, 1, JCS_GRAYSCALE, {90});
    Write("extra levels/Plain/ground.bbq", bbq);
    for (const NamedFileCase& named : NAMED_FILES) {
        for (const HostileFileCase& hostile : HOSTILE_FILES) {
            SCOPED_TRACE(std::string(named.file) + " as " + hostile.label);
            boost::filesystem::remove_all(folder.GetPath() / "extra levels/Named");
            Write("extra levels/Named/level.txt", NAMING_LEVEL);
            for (const NamedFileCase& other : NAMED_FILES) {
                const bool isJpeg = other.maxBytes == orvel::MAX_JPEG_FILE_BYTES;
                const bool isBbq = other.maxBytes == orvel::MAX_BBQ_FILE_BYTES;
                Write(std::string("extra levels/Named/") + other.file, isJpeg  ? jpeg
                                                                       : isBbq ? bbq
                                                                               : "not decoded");
            }
            problems.clear();
            ASSERT_EQ(SkirmishLevelEntries(0, Extra(), problems, NeverStop).size(), 15u);
            ASSERT_TRUE(problems.empty()) << problems[0];

            const std::string file = Extra() + "/Named/" + named.file;
            ASSERT_TRUE(MakeHostileFile(file, hostile.kind, named.maxBytes));
            EXPECT_EQ(SkirmishLevelEntries(0, Extra(), problems, NeverStop).size(), 14u);
            ASSERT_EQ(problems.size(), 1u);
            const std::string why =
                hostile.kind == HostileFile::SPARSE_OVER_LIMIT
                    ? "File Too Large: more than " + std::to_string(named.maxBytes) + " bytes"
                    : "Not a Regular File: " + file;
            for (const std::string& part :
                 {std::string("The level \"Named\" in"), std::string("left out"),
                  "Named/level.txt\": " + std::string(named.key) + ": ", why, file}) {
                EXPECT_NE(problems[0].find(part), std::string::npos) << part << "\n" << problems[0];
            }
        }
    }
}

// "level.txt" itself: a folder of that name makes no level, as a missing
// file does; a FIFO or a device there is a level's file that is no regular
// file, and one larger than any level is refused by its size, both by name.
TEST_F(SkirmishLevelsTest, ALevelFileThatIsNoRegularFileIsLeftOutByName) {
    for (const HostileFileCase& hostile : HOSTILE_FILES) {
        SCOPED_TRACE(hostile.label);
        const std::string file = Extra() + "/Odd/level.txt";
        ASSERT_TRUE(MakeHostileFile(file, hostile.kind, MAX_LEVEL_FILE_BYTES));
        problems.clear();
        EXPECT_EQ(SkirmishLevelEntries(0, Extra(), problems, NeverStop).size(), 14u);
        if (hostile.kind == HostileFile::FOLDER) {
            EXPECT_TRUE(problems.empty()) << problems[0];
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("The level \"Odd\" in"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(hostile.kind == HostileFile::SPARSE_OVER_LIMIT
                                       ? "larger than " + std::to_string(MAX_LEVEL_FILE_BYTES)
                                       : "Not a Regular File: " + file),
                  std::string::npos)
            << problems[0];
    }
}

// A stop asked for while the user levels are read (the game is closing)
// ends the listing before the next folder: no further level is read, and
// the list made so far comes back with its final separator.
TEST_F(SkirmishLevelsTest, AStopEndsTheListingBeforeTheNextFolder) {
    struct Case {
        const char* label;
        bool (*stopRequested)();
        size_t levelsRead;
    };
    const Case cases[] = {
        {"never stopped", NeverStop, 4},
        {"stopped at once", StopAtOnce, 0},
        {"stopped after the first folder", StopAfterTheFirstFolder, 1},
    };
    for (const char* name : {"Ash", "Birch", "Cedar", "Dogwood"}) {
        Write(std::string("extra levels/") + name + "/level.txt", "struct {\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stopChecks = 0;
        problems.clear();
        const std::vector<SkirmishLevelEntry> entries =
            SkirmishLevelEntries(0, Extra(), problems, c.stopRequested);
        // Every level is broken, so each one read leaves a line.
        EXPECT_EQ(problems.size(), c.levelsRead);
        ASSERT_EQ(entries.size(), 14u);
        EXPECT_EQ(entries.back().name, "------------");
    }
}

// True from its third asking on: the first asks before the folder, the
// next ones before the files that the level names.
bool StopWithinTheFirstLevel() { return ++stopChecks > 2; }

// A stop asked for while a level's files are checked ends the listing
// there: the level is neither listed nor reported.
TEST_F(SkirmishLevelsTest, AStopEndsTheListingWithinALevelsChecks) {
    const std::string level = folder.GetPath().string() + "/extra levels/Elm";
    Write("extra levels/Elm/level.txt",
          "list string foreground {\n\"a.bbq\"\n\"b.bbq\"\n\"c.bbq\"\n}\n");
    orvel::BbqImage tile;
    tile.width = 4;
    tile.height = 4;
    tile.pixels.resize(48);
    for (const char* name : {"a.bbq", "b.bbq", "c.bbq"}) {
        orvel::SaveBbqImage(level + "/" + name, tile);
    }
    ASSERT_EQ(SkirmishLevelEntries(0, Extra(), problems, NeverStop).size(), 15u);
    stopChecks = 0;
    const std::vector<SkirmishLevelEntry> entries =
        SkirmishLevelEntries(0, Extra(), problems, StopWithinTheFirstLevel);
    EXPECT_EQ(stopChecks, 3);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(entries.size(), 14u);
    EXPECT_EQ(entries.back().name, "------------");
}

}  // namespace
