/*
 * Tests loading and saving the game's settings against a temporary config folder: defaults on
 * first start, partial and wrong-typed files, damaged or hostile files set aside with a message,
 * round trips, failed writes that keep the old file, and folder errors named with what to do. Each
 * test points XDG_CONFIG_HOME at a fresh folder and erases the settings entry from the global
 * registry, so the first LoadSettings reads from disk. Shown messages are caught by swapping in a
 * collecting handler through SetMessageHandler and restoring the previous one.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/show_message.h"
#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/core/property_file.h"
#include "tests/support/hostile_file.h"

namespace {

// The registry key under which LoadSettings keeps the settings set; tests erase it to force a
// fresh read from disk.
const PropertyKey SETTINGS("TARNMOORE_Settings");

// Binary mode keeps the bytes as they are, so comparisons with expected text are exact.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Overwrites the file whole; used both to plant settings text and to put a plain file where a
// folder belongs.
void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// stat follows symbolic links, so a link to a folder counts as a folder here.
bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The set as the property printer writes it at indent 0; the round-trip test compares the saved
// file with this.
std::string Printed(const orvel::Properties& set) {
    std::ostringstream text;
    orvel::PrintProperties(set, text, 0);
    return text.str();
}

// Gives the text of an orvel::Exception thrown by the action, or "no exception"; exceptions of
// other types pass through and fail the test.
std::string ExceptionText(const std::function<void()>& action) {
    try {
        action();
    } catch (const orvel::Exception& exception) {
        return exception.What();
    }
    return "no exception";
}

// Each test gets its own application-data folder.
struct SettingsFileFixture : ::testing::Test {
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/settings_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        config = pattern;
        // Overwrites any existing value, so the settings folder and file derived below from config
        // belong to this test alone.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const char* home = std::getenv("HOME");
        // HOME is saved because some tests change or unset it; a null pointer records that it was
        // unset.
        savedHome.reset(home != nullptr ? new std::string(home) : nullptr);
        folder = config + "/Orrowick/Gearhaven";
        file = folder + "/settings.txt";
        // Without this, a set left by an earlier test would be found instead of the file on disk.
        orvel::GlobalProperties().Erase(SETTINGS);
    }
    void TearDown() override {
        if (savedHome) {
            setenv("HOME", savedHome->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
        orvel::GlobalProperties().Erase(SETTINGS);
        // The generated folder name holds no quote character, so the single quotes keep the path
        // as one shell word.
        const std::string command = "rm -rf '" + config + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Dereferences without checking, so call it only after a LoadSettings that succeeded.
    orvel::Properties& Loaded() { return *orvel::GlobalProperties().GetProperties(SETTINGS); }

    void WriteSettingsText(const std::string& text) {
        // Called so that the settings folder exists before the file is written into it, ahead of
        // any LoadSettings.
        SettingsPath();
        WriteWhole(file, text);
    }

    std::string config;
    // HOME as the test found it (none when unset), put back afterwards.
    std::unique_ptr<std::string> savedHome;
    std::string folder;
    std::string file;
};

}  // namespace

TEST_F(SettingsFileFixture, FirstStartGivesDefaultsAndCreatesTheFolders) {
    LoadSettings();
    EXPECT_TRUE(IsDirectory(config + "/Orrowick"));
    EXPECT_TRUE(IsDirectory(folder));
    EXPECT_EQ(SettingsPath(), folder);
    orvel::Properties& settings = Loaded();
    EXPECT_EQ(settings.GetInt("TARNMOORE_HighestLevelReached"), 0);
    EXPECT_EQ(settings.GetInt("TARNMOORE_Music"), 1);
    // The tutorial dialog flags start as a struct of 18 entries.
    EXPECT_EQ(settings.GetStruct("TUTORIAL_DIALOG_DialogPlayedFlags")->Size(), 18u);
    // The medal list follows the highest level reached, which is 0 on first start.
    EXPECT_TRUE(settings.GetList("TARNMOORE_LevelMedals")->Empty());
}

TEST_F(SettingsFileFixture, PartialAndWrongTypedFiles) {
    // Each case gives a file, a key to read back with its expected int, and the expected medal
    // count, which equals the highest level the file sets (3 gives three, 2 gives two, none gives
    // zero).
    const struct {
        const char* text;
        const char* key;
        int value;
        size_t medals;
    } cases[] = {
        {"int TARNMOORE_HighestLevelReached: 3\n", "TARNMOORE_HighestLevelReached", 3, 3},
        {"int TARNMOORE_Music: 0\n", "TARNMOORE_Music", 0, 0},
        {"string TARNMOORE_Music: \"off\"\n", "TARNMOORE_Music", 1, 0},
        {"float TARNMOORE_SoundEffects: 0.5\nint TARNMOORE_HighestLevelReached: 2\n",
         "TARNMOORE_SoundEffects", 1, 2},
        {"// only a comment\n", "TARNMOORE_MagnetToggle", 1, 0},
    };
    // Each case overwrites the file and reloads; case three expecting Music 1 again after case
    // two's 0 shows nothing carries over, and a value of the wrong type leaves the default in
    // place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteSettingsText(c.text);
        LoadSettings();
        EXPECT_EQ(Loaded().GetInt(c.key), c.value);
        EXPECT_EQ(Loaded().GetList("TARNMOORE_LevelMedals")->Size(), c.medals);
    }
}

// A damaged file is kept beside the new one and the game starts with
// defaults; the player learns which file and which line.
TEST_F(SettingsFileFixture, DamagedFileIsKeptAsideAndDefaultsLoad) {
    std::vector<std::string> messages;
    const MessageHandler previous =
        SetMessageHandler([&](const std::string& text) { messages.push_back(text); });
    WriteSettingsText("int TARNMOORE_Music 0\n");
    EXPECT_NO_THROW(LoadSettings());
    SetMessageHandler(previous);
    EXPECT_EQ(Loaded().GetInt("TARNMOORE_Music"), 1);
    // The damaged file is no longer in its place, neither as a file nor as a folder.
    EXPECT_FALSE(IsDirectory(file) || std::ifstream(file).good());
    EXPECT_EQ(ReadWhole(file + ".damaged"), "int TARNMOORE_Music 0\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Line:1"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(file + ".damaged"), std::string::npos) << messages[0];

    // A save after the damaged load writes a new file and leaves the kept copy untouched.
    SaveSettings();
    EXPECT_EQ(ReadWhole(file + ".damaged"), "int TARNMOORE_Music 0\n");
    EXPECT_TRUE(std::ifstream(file).good());

    // A later damaged file goes beside the first, never over it.
    WriteSettingsText("{\n");
    // Installed again because the previous handler was restored just above.
    SetMessageHandler([&](const std::string& text) { messages.push_back(text); });
    LoadSettings();
    SetMessageHandler(previous);
    EXPECT_EQ(ReadWhole(file + ".damaged"), "int TARNMOORE_Music 0\n");
    // With the .damaged name taken, the second copy gets .damaged2 and the first keeps its
    // content.
    EXPECT_EQ(ReadWhole(file + ".damaged2"), "{\n");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find(file + ".damaged2"), std::string::npos) << messages[1];
}

// A list the reader accepts is written back: a settings file holding one
// must not stop every later save.
TEST_F(SettingsFileFixture, ListsWithAnEmptyFirstInnerListSaveAgain) {
    // A list of lists of floats whose first inner list is empty and whose second holds 1.5.
    WriteSettingsText("list list float settingsTestGrid\n{\n{\n}\n{\n1.5\n}\n}\n");
    LoadSettings();
    ASSERT_NO_THROW(SaveSettings());
    orvel::GlobalProperties().Erase(SETTINGS);
    LoadSettings();
    // Index 1 is the second inner list; reading 1.5 back shows both inner lists survived the save.
    EXPECT_EQ(Loaded().GetList("settingsTestGrid")->GetList(1)->GetFloat(0), 1.5f);
}

// A settings path that cannot be read as a file names the file instead of
// giving the library's text.
TEST_F(SettingsFileFixture, UnreadableSettingsFileNamesIt) {
    SettingsPath();
    // A folder at the file's path makes both reading and writing it fail.
    ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
    EXPECT_EQ(ExceptionText([] { LoadSettings(); }),
              "Error: Couldn't read settings file.\nFile: " + file);
    // A fresh empty set is placed so SaveSettings has a set to try to write.
    orvel::GlobalProperties()[SETTINGS] = std::make_shared<orvel::Properties>();
    EXPECT_EQ(ExceptionText([] { SaveSettings(); }),
              "Error: Couldn't write to settings file.\nFile: " + file);
}

// Nothing in the settings file's place holds the game up or fills its
// memory: what is no regular file is named, and a file far larger than the
// game writes is put aside unread like a damaged one, keeping it for the
// player.
TEST_F(SettingsFileFixture, HostileSettingsFilesAreNeverWaitedOnOrReadWhole) {
    // Makes the settings folder so each hostile file can be made at the file's path.
    SettingsPath();
    for (const HostileFileCase& c : HOSTILE_FILES) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(MakeHostileFile(file, c.kind, 1 << 20));
        std::vector<std::string> messages;
        const MessageHandler previous =
            SetMessageHandler([&](const std::string& text) { messages.push_back(text); });
        const std::string error = ExceptionText([] { LoadSettings(); });
        SetMessageHandler(previous);
        // Only the sparse file over the size limit is treated like a damaged file: no exception,
        // one "File Too Large" message naming the kept copy, and defaults loaded; every other kind
        // throws the read error and shows nothing.
        if (c.kind == HostileFile::SPARSE_OVER_LIMIT) {
            EXPECT_EQ(error, "no exception");
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("File Too Large"), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find(file + ".damaged"), std::string::npos) << messages[0];
            EXPECT_EQ(Loaded().GetInt("TARNMOORE_Music"), 1);
            // The kept copy is removed so it takes no name the next case would use.
            std::remove((file + ".damaged").c_str());
        } else {
            EXPECT_EQ(error, "Error: Couldn't read settings file.\nFile: " + file);
            EXPECT_TRUE(messages.empty());
        }
        // Erased so the next case starts without a loaded set.
        orvel::GlobalProperties().Erase(SETTINGS);
    }
}

// A medal set past the end of a short list leaves gaps; saving fills them
// with the normal medal instead of failing on every later save.
TEST_F(SettingsFileFixture, MedalGapsAreFilledBeforeSaving) {
    // Highest level 5, but only one medal is stored, with value 2.
    WriteSettingsText(
        "int TARNMOORE_HighestLevelReached: 5\nlist int TARNMOORE_LevelMedals\n{\n2\n}\n");
    LoadSettings();
    // Setting index 4 on a one-entry list leaves indices 1 to 3 unset; after save and load the
    // list reads 2, 1, 1, 1, 0, so each gap gets the value 1.
    Loaded().GetList("TARNMOORE_LevelMedals")->SetInt(4, 0);
    ASSERT_NO_THROW(SaveSettings());
    orvel::GlobalProperties().Erase(SETTINGS);
    LoadSettings();
    const orvel::AnyVectorPtr medals = Loaded().GetList("TARNMOORE_LevelMedals");
    ASSERT_EQ(medals->Size(), 5u);
    const int expected[] = {2, 1, 1, 1, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(medals->GetInt(i), expected[i]) << i;
    }
}

// A reached level far past the campaign's end must not make a medal list of
// that size.
TEST_F(SettingsFileFixture, HighestLevelIsHeldToTheCampaign) {
    // 2147483647 and 18 are both held to 17, -5 is raised to 0, and in each case the medal list
    // has as many entries as the kept level.
    const struct {
        const char* reached;
        int kept;
    } cases[] = {{"2147483647", 17}, {"17", 17}, {"18", 17}, {"-5", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached);
        WriteSettingsText(std::string("int TARNMOORE_HighestLevelReached: ") + c.reached + "\n");
        LoadSettings();
        EXPECT_EQ(Loaded().GetInt("TARNMOORE_HighestLevelReached"), c.kept);
        EXPECT_EQ(Loaded().GetList("TARNMOORE_LevelMedals")->Size(), static_cast<size_t>(c.kept));
    }
}

TEST_F(SettingsFileFixture, SaveAndLoadGiveTheSameSet) {
    LoadSettings();
    orvel::Properties& settings = Loaded();
    settings.SetInt("TARNMOORE_HighestLevelReached", 2);
    settings.GetList("TARNMOORE_LevelMedals")->SetInt(0, 0);
    settings.GetList("TARNMOORE_LevelMedals")->SetInt(1, 2);
    settings.GetStruct("TUTORIAL_DIALOG_DialogPlayedFlags")->SetInt("TUTORIAL_DIALOG_Death", 1);
    // A key the game does not define is kept through save and load as well.
    settings.SetString("settingsTestKept", "extra key");
    const std::string before = Printed(settings);
    SaveSettings();
    // The file on disk is exactly the printed form of the set.
    EXPECT_EQ(ReadWhole(file), before);

    orvel::GlobalProperties().Erase(SETTINGS);
    LoadSettings();
    EXPECT_EQ(Printed(Loaded()), before);
    EXPECT_EQ(Loaded().GetList("TARNMOORE_LevelMedals")->GetInt(1), 2);
}

TEST_F(SettingsFileFixture, FailedWriteLeavesTheOldFileIntact) {
    LoadSettings();
    SaveSettings();
    const std::string old = ReadWhole(file);
    Loaded().SetInt("TARNMOORE_Music", 0);
    // Something in the way of the new file.
    ASSERT_EQ(mkdir((file + ".tmp").c_str(), 0755), 0);
    EXPECT_EQ(ExceptionText([] { SaveSettings(); }),
              "Error: Couldn't write to settings file.\nFile: " + file);
    // The failed save leaves the earlier file byte for byte as it was.
    EXPECT_EQ(ReadWhole(file), old);
}

TEST_F(SettingsFileFixture, UnwritableFolderAndMissingSettingsFailLoudly) {
    LoadSettings();
    // The folder cannot be made: a plain file stands where it should be.
    ASSERT_EQ(std::system(("rm -rf '" + config + "/Orrowick'").c_str()), 0);
    // A plain file where the settings folders go, so the folder cannot be made.
    WriteWhole(config + "/Orrowick", "not a folder");
    // Saving gives the short write error without a file name, while loading names the folder it
    // tried and the file in the way.
    EXPECT_EQ(ExceptionText([] { SaveSettings(); }), "Error: Couldn't write to settings file.");
    EXPECT_EQ(ExceptionText([] { LoadSettings(); }),
              "Error: Couldn't make the settings folder " + folder + ": " + config +
                  "/Orrowick is a file, not a folder.\nRemove or rename that file and start the "
                  "game again.");

    orvel::GlobalProperties().Erase(SETTINGS);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // With no set loaded, saving still fails with the same short message.
    EXPECT_EQ(ExceptionText([] { SaveSettings(); }), "Error: Couldn't write to settings file.");
}

// Without a usable HOME, or with a file where a settings folder belongs, the
// message names the folder the game tried and says what to do.
TEST_F(SettingsFileFixture, SettingsFolderThatCannotBeHadIsNamed) {
    // With XDG_CONFIG_HOME unset the folder is looked for under $HOME/.config, and HOME must be
    // set, non-empty and an absolute path.
    const std::string tried =
        "Error: Couldn't find the settings folder $HOME/.config/"
        "Orrowick/Gearhaven: ";
    const std::string setHome = ".\nSet HOME to a writable folder and start the game again.";
    const std::string made = config + "/.config/Orrowick/Gearhaven";
    const std::string removeIt =
        " is a file, not a folder.\nRemove or rename that file and start the game again.";
    const struct {
        const char* home;  // nullptr: unset; "@" stands for the test's folder
        const char* file;  // made in the test's folder first, if any
        std::string message;
    } cases[] = {
        {"", nullptr, tried + "HOME is empty" + setHome},
        {nullptr, nullptr, tried + "HOME is not set" + setHome},
        {"player", nullptr, tried + "HOME is \"player\", not an absolute path" + setHome},
        {"@", ".config",
         "Error: Couldn't make the settings folder " + made + ": " + config + "/.config" +
             removeIt},
        {"@", ".config/Orrowick",
         "Error: Couldn't make the settings folder " + made + ": " + config + "/.config/Orrowick" +
             removeIt},
        {"@", ".config/Orrowick/Gearhaven",
         "Error: Couldn't make the settings folder " + made + ": " + made + removeIt},
    };
    // Unset so that the folder comes from HOME in every case.
    unsetenv("XDG_CONFIG_HOME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : c.home != nullptr ? c.home : "(unset)");
        // The previous case's .config is removed so each case has only its own file in the way.
        ASSERT_EQ(std::system(("rm -rf '" + config + "/.config'").c_str()), 0);
        if (c.file != nullptr) {
            const std::string path = config + "/" + c.file;
            // Makes the parent folders of the blocking file, so only the last part of that path is
            // a file.
            ASSERT_EQ(std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()), 0);
            WriteWhole(path, "not a folder");
        }
        if (c.home == nullptr) {
            unsetenv("HOME");
        } else {
            setenv("HOME", std::string(c.home) == "@" ? config.c_str() : c.home, 1);
        }
        // SettingsPath and LoadSettings give the same full message, while SaveSettings gives only
        // the short write error.
        EXPECT_EQ(ExceptionText([] { SettingsPath(); }), c.message);
        EXPECT_EQ(ExceptionText([] { LoadSettings(); }), c.message);
        EXPECT_EQ(ExceptionText([] { SaveSettings(); }), "Error: Couldn't write to settings file.");
    }
}

// Destructors save through TrySaveSettings: a failure is shown, not thrown.
TEST_F(SettingsFileFixture, TrySaveSettingsShowsTheFailure) {
    std::vector<std::string> messages;
    const MessageHandler previous =
        SetMessageHandler([&](const std::string& text) { messages.push_back(text); });
    // Before any load no set is present; the failure comes as a message and a false result, not an
    // exception.
    EXPECT_FALSE(TrySaveSettings());
    LoadSettings();
    // After a load the save succeeds and adds no message.
    EXPECT_TRUE(TrySaveSettings());
    SetMessageHandler(previous);
    ASSERT_EQ(messages.size(), 1u);
    // The one message is the write error naming the settings file.
    EXPECT_EQ(messages[0], "Error: Couldn't write to settings file.\nFile: " + file);
}
