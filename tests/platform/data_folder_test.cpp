/*
 * Tests how the game finds its data folder. It builds candidate folders from the working folder
 * and the program folder. It picks the first candidate that holds the named file as a regular file
 * or a link to one. It also finds the running executable's folder, and it keeps names given
 * relative to the launch folder usable once the process has moved into the data folder. Each test
 * works under a fresh temporary root that TearDown removes with everything in it.
 */
#include "platform/data_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in the writable buffer in place and returns that
        // buffer, so root is built from it while pattern still lives.
        std::string pattern = (fs::temp_directory_path() / "gearhaven-data-XXXXXX").string();
        root = mkdtemp(&pattern[0]);
    }
    void TearDown() override { fs::remove_all(root); }

    void Touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        // The temporary stream is flushed and closed at the end of the statement, so the file
        // exists with its content before the next lookup.
        std::ofstream(file) << "data";
    }

    fs::path root;
};

TEST_F(DataFolderTest, CandidatesAreWorkingFolderProgramFolderThenInstallLayout) {
    EXPECT_EQ(DataFolderCandidates("/work", "/opt/game/bin"),
              (std::vector<std::string>{"/work", "/opt/game/bin", "/opt/game/share/gearhaven"}));
    // An empty program folder gives no program or install candidates, only the working folder.
    EXPECT_EQ(DataFolderCandidates("/work", ""), (std::vector<std::string>{"/work"}));
    // An empty working folder is left out rather than listed as an empty string.
    EXPECT_EQ(DataFolderCandidates("", "/usr/bin"),
              (std::vector<std::string>{"/usr/bin", "/usr/share/gearhaven"}));
}

TEST_F(DataFolderTest, FindsTheFirstFolderThatHoldsTheFile) {
    const fs::path working = root / "working";
    const fs::path bin = root / "prefix" / "bin";
    const fs::path share = root / "prefix" / "share" / "gearhaven";
    fs::create_directories(working);
    fs::create_directories(bin);
    const std::vector<std::string> candidates = DataFolderCandidates(working, bin);

    // An empty string is the answer when no candidate holds the file.
    EXPECT_EQ(FindDataFolder("game.dat", candidates), "");
    Touch(share / "game.dat");
    EXPECT_EQ(FindDataFolder("game.dat", candidates), share.string());
    // A link beside the program, as the build makes it.
    fs::create_symlink(share / "game.dat", bin / "game.dat");
    // The link beside the program counts because it leads to a regular file, and the program
    // folder comes before the install folder.
    EXPECT_EQ(FindDataFolder("game.dat", candidates), bin.string());
    Touch(working / "game.dat");
    // The working folder is first in the order, so its own copy wins over both others.
    EXPECT_EQ(FindDataFolder("game.dat", candidates), working.string());
}

TEST_F(DataFolderTest, FoldersAndBrokenLinksDoNotCount) {
    fs::create_directories(root / "a" / "game.dat");
    fs::create_directories(root / "b");
    fs::create_symlink(root / "nowhere.dat", root / "b" / "game.dat");
    Touch(root / "c" / "game.dat");
    const std::vector<std::string> candidates = {(root / "a").string(), (root / "b").string(),
                                                 (root / "c").string()};
    // A directory named game.dat and a link to a missing file are both passed over, so only c
    // qualifies.
    EXPECT_EQ(FindDataFolder("game.dat", candidates), (root / "c").string());
}

TEST_F(DataFolderTest, ProgramFolderIsTheTestExecutablesFolder) {
    const fs::path folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.is_absolute());
    // platform_tests is the name of the running test binary, so its folder must be the one
    // returned.
    EXPECT_TRUE(fs::exists(folder / "platform_tests"));
}

// The working folder moves for the tests of the launch folder and comes back
// after each.
class LaunchFolderTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // Kept so TearDown can move back out before root, which would otherwise still be the
        // working folder, is removed.
        previous = fs::current_path();
        launch = root / "started here";
        data = root / "share" / "gearhaven";
        fs::create_directories(launch);
        fs::create_directories(data);
        // Tests start inside launch, as a player starting the game from that folder would.
        fs::current_path(launch);
    }
    void TearDown() override {
        fs::current_path(previous);
        DataFolderTest::TearDown();
    }

    fs::path previous;
    fs::path launch;
    fs::path data;
};

TEST_F(LaunchFolderTest, NamesFromTheLaunchFolderAreFoundFromTheDataFolder) {
    EnterDataFolder(data.string());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), data));
    // A relative name given at launch resolves against the launch folder once the working folder
    // is the data folder, while an absolute name is kept unchanged.
    EXPECT_EQ(FromLaunchFolder("extra levels"), (launch / "extra levels").string());
    EXPECT_EQ(FromLaunchFolder("/srv/levels"), "/srv/levels");
    // Somewhere else than the data folder, nothing is known of the launch.
    fs::current_path(root);
    // With the working folder moved away from the entered data folder, the name comes back as
    // given.
    EXPECT_EQ(FromLaunchFolder("extra levels"), "extra levels");
}

TEST_F(LaunchFolderTest, NamesStayAsTheyAreWhenTheGameStartsInItsDataFolder) {
    EnterDataFolder(".");
    EXPECT_EQ(FromLaunchFolder("extra levels"), "extra levels");
    // A missing folder throws filesystem_error and leaves the working folder at launch, as the
    // next check shows.
    EXPECT_THROW(EnterDataFolder((root / "missing").string()), fs::filesystem_error);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), launch));
}

}  // namespace
