/*
 * Tests the level reader and its checks. ReadLevelFile parses a folder's level.txt into a
 * LevelFile, and CheckGroundFitsTiles compares the terrain with the foreground's width.
 * CheckNamedFiles and CheckLevelFolder judge every picture a level names from its file's size and
 * header, and they consult a stop callback before each file. Most tests write text built by
 * LevelText into a TempFolder, swap one key's section and compare the whole thrown message with
 * ExpectedError, so the wording, the key names and the 1-based entry numbers are all fixed here.
 * The picture tests write small or header-only images and put each file back after its case, so
 * only one limit is crossed at a time.
 */
#include "game/play/level_file.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/resources/bbq_image.h"
#include "tests/engine/error_text.h"
#include "tests/game/play/level_text.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

// Every test reads the folder Level9, whose level file is this path. ExpectedError quotes this
// exact spelling, so the reader must join the folder and the file name the same way.
const char PATH[] = "Level9/level.txt";

// Writes `text` as the level file, reads it and returns the thrown message, or "no error" when the
// read succeeds. Only orvel::Exception is caught, so any other throw fails the calling test. Every
// caller holds a TempFolder before calling it.
std::string ErrorOf(const std::string& text, bool skirmish = false) {
    WriteFile(PATH, text);
    try {
        ReadLevelFile("Level9", skirmish);
    } catch (const orvel::Exception& error) {
        return error.What();
    }
    return "no error";
}

// Builds the full message the reader throws: ExpectedError("x") gives Error: Level file
// "Level9/level.txt": x, with the path in quotes.
std::string ExpectedError(const std::string& what) {
    return std::string("Error: Level file \"") + PATH + "\": " + what;
}

// The stock LevelText reads without error, and every file name comes back joined to the folder, so
// "tune.ogg" becomes "Level9/tune.ogg".
TEST(LevelFileTest, ReadsEveryKeyOfAValidLevel) {
    TempFolder folder;
    WriteFile(PATH, LevelText().Text());
    const LevelFile level = ReadLevelFile("Level9", false);

    EXPECT_EQ(level.path, PATH);
    EXPECT_EQ(level.music, "Level9/tune.ogg");
    EXPECT_EQ(level.skyLayer, "Level9/sky.bbq");
    EXPECT_EQ(level.mountainsLayer, "Level9/mountains.bbq");
    EXPECT_EQ(level.foreground,
              std::vector<std::string>({"Level9/ground.bbq", "Level9/ground.bbq"}));
    EXPECT_EQ(level.midground.size(), 2u);
    EXPECT_FLOAT_EQ(level.midgroundScrollRatio, 0.5f);
    EXPECT_EQ(level.nodeHeights, std::vector<int>({40, 60, 60, 40}));
    EXPECT_EQ(level.nodeSpacing, 400);
    ASSERT_EQ(level.placedObjects.size(), 2u);
    // goodFactory and badFactory are indexes into placedObjects. In the stock level the good
    // factory is entry 0 and the bad one entry 1.
    EXPECT_EQ(level.goodFactory, 0u);
    EXPECT_EQ(level.badFactory, 1u);
    const PlacedObject& bad = level.placedObjects[1];
    EXPECT_EQ(bad.team, TEAM_BAD);
    EXPECT_EQ(bad.type, STATIC_FACTORY);
    EXPECT_EQ(bad.priority, 0);
    // Numbers 12 and 13 of the 16-number matrix (counting from 0) hold the object's x and y, here
    // the bad factory's 900 and 40.
    EXPECT_FLOAT_EQ(bad.matrix[12], 900.0f);
    EXPECT_FLOAT_EQ(bad.matrix[13], 40.0f);
    // Seven flags, one for each product, in the order that ProductOfGroupEntry numbers them.
    EXPECT_EQ(level.goodPurchaseMenu, PurchaseMenu({1, 1, 1, 0, 0, 0, 1}));
    EXPECT_TRUE(level.enemyAirship);
    EXPECT_FLOAT_EQ(level.purchaseTimePerUnit, 4.5f);
    EXPECT_FALSE(level.enemyBuy);
    // "tanks" begins with a unit name; "zeppelin" with none and counts as infantry.
    EXPECT_EQ(level.purchaseGroups, std::vector<std::vector<int>>({{2, 0}, {0, 6}}));
}

// An empty section drops the key, so all six keys are absent. The read still succeeds, and the
// fields keep their defaults: a scroll ratio of 0.3, both enemy flags on and no AI capabilities.
TEST(LevelFileTest, OptionalKeysKeepTheirDefaults) {
    TempFolder folder;
    LevelText text;
    for (const char* key : {"music", "skyLayer", "mountainsLayer", "midgroundScrollRatio",
                            "enemyAirship", "enemyBuy"}) {
        text.Set(key, "");
    }
    WriteFile(PATH, text.Text());
    const LevelFile level = ReadLevelFile("Level9", false);
    EXPECT_TRUE(level.music.empty());
    EXPECT_TRUE(level.skyLayer.empty());
    EXPECT_TRUE(level.mountainsLayer.empty());
    EXPECT_FLOAT_EQ(level.midgroundScrollRatio, 0.3f);
    EXPECT_TRUE(level.enemyAirship);
    EXPECT_FALSE(level.aiCapabilities);
    EXPECT_TRUE(level.enemyBuy);
}

// A skirmish read ignores the enemy's airship flag and AI capabilities and fills in the buying
// time and the purchase groups. The same text must therefore carry all of them to read as a
// campaign level.
TEST(LevelFileTest, SkirmishIgnoresTheComputerSidesKeys) {
    TempFolder folder;
    LevelText text;
    text.Set("purchaseTimePerUnit", "").Set("purchaseGroups", "");
    // One section carries two keys, enemyAirship set to no and an AI capabilities struct. The
    // skirmish read ignores both, and the campaign read below takes both.
    text.Set("enemyAirship",
             "bool enemyAirship: no\nstruct AI_COMPONENT_Capabilities {\nbool x: yes\n}\n");
    WriteFile(PATH, text.Text());
    const LevelFile level = ReadLevelFile("Level9", true);
    EXPECT_TRUE(level.enemyAirship);
    EXPECT_FALSE(level.aiCapabilities);
    EXPECT_FLOAT_EQ(level.purchaseTimePerUnit, SKIRMISH_PURCHASE_TIME_PER_UNIT);
    EXPECT_TRUE(level.purchaseGroups.empty());

    // Set returns the LevelText, so the chain puts back the two keys that a campaign requires
    // before the second read.
    WriteFile(PATH, text.Set("purchaseTimePerUnit", "float purchaseTimePerUnit: 2\n")
                        .Set("purchaseGroups", "list list string purchaseGroups {\n}\n")
                        .Text());
    const LevelFile campaign = ReadLevelFile("Level9", false);
    EXPECT_FALSE(campaign.enemyAirship);
    ASSERT_TRUE(campaign.aiCapabilities);
    EXPECT_TRUE(campaign.aiCapabilities->GetBool(PropertyKey("x")));
}

// One refused level: the key whose section is replaced and the message expected after the file's
// name. `what` labels a failing case in the output.
struct BrokenCase {
    const char* what;
    const char* key;
    std::string section;  // replaces the key's section; empty drops it
    std::string message;  // after the file's name
};

TEST(LevelFileTest, BrokenLevelsGiveAClearErrorNamingFileAndKey) {
    TempFolder folder;
    const std::string factories =
        LevelText::Factory("team_good", 200) + LevelText::Factory("team_bad", 900);
    // Missing required keys come first, then wrong types, empty lists, errors inside nested values
    // and ranges. Elements, groups and entries are counted from 1. With no placedObjects at all,
    // the good side's factory is the one reported missing.
    const BrokenCase cases[] = {
        {"no foreground", "foreground", "", "\"foreground\" is missing."},
        {"no midground", "midground", "", "\"midground\" is missing."},
        {"no terrain", "nodeHeights", "", "\"nodeHeights\" is missing."},
        {"no spacing", "nodeSpacing", "", "\"nodeSpacing\" is missing."},
        {"no menu", "badPurchaseMenu", "", "\"badPurchaseMenu\" is missing."},
        {"no buying time", "purchaseTimePerUnit", "", "\"purchaseTimePerUnit\" is missing."},
        {"no groups", "purchaseGroups", "", "\"purchaseGroups\" is missing."},
        {"music not a string", "music", "int music: 3\n",
         "\"music\" must be a string, not an int."},
        {"spacing a float", "nodeSpacing", "float nodeSpacing: 40\n",
         "\"nodeSpacing\" must be an int, not a float."},
        {"ratio an int", "midgroundScrollRatio", "int midgroundScrollRatio: 1\n",
         "\"midgroundScrollRatio\" must be a float, not an int."},
        {"foreground a string", "foreground", "string foreground: \"a.bbq\"\n",
         "\"foreground\" must be a list, not a string."},
        {"tile an int", "foreground", "list int foreground {\n3\n}\n",
         "element 1 of \"foreground\" must be a string, not an int."},
        {"no tiles", "foreground", "list string foreground {\n}\n",
         "\"foreground\" names no tile."},
        {"airship flag an int", "enemyAirship", "int enemyAirship: 1\n",
         "\"enemyAirship\" must be a bool, not an int."},
        {"menu key missing", "goodPurchaseMenu", "struct goodPurchaseMenu {\nint infantry: 1\n}\n",
         "\"goodPurchaseMenu\": \"engineer\" is missing."},
        {"group entry an int", "purchaseGroups", "list list int purchaseGroups {\n{\n1\n}\n}\n",
         "element 1 of group 1 of \"purchaseGroups\" must be a string, not an int."},
        {"one node", "nodeHeights", "list int nodeHeights {\n40\n}\n",
         "\"nodeHeights\" needs at least two nodes."},
        {"node below ground", "nodeHeights", "list int nodeHeights {\n40\n-1\n}\n",
         "node 2 of \"nodeHeights\" is -1 pixels high; heights run from 0 to 500."},
        {"node above the sky", "nodeHeights", "list int nodeHeights {\n40\n501\n}\n",
         "node 2 of \"nodeHeights\" is 501 pixels high; heights run from 0 to 500."},
        {"zero spacing", "nodeSpacing", "int nodeSpacing: 0\n",
         "\"nodeSpacing\" must be above 0, not 0."},
        {"no placed objects", "placedObjects", "",
         "\"placedObjects\" holds no Static_Factory of team_good; each side needs one."},
        {"no bad factory", "placedObjects",
         "list struct placedObjects {\n" + LevelText::Factory("team_good", 200) + "}\n",
         "\"placedObjects\" holds no Static_Factory of team_bad; each side needs one."},
        {"two good factories", "placedObjects",
         "list struct placedObjects {\n" + factories + LevelText::Factory("team_good", 600) + "}\n",
         "\"placedObjects\" entries 1 and 3 are both a Static_Factory of team_good; a side has one "
         "factory."},
        {"object not a struct", "placedObjects", "list int placedObjects {\n1\n}\n",
         "element 1 of \"placedObjects\" must be a struct, not an int."},
        {"object without type", "placedObjects",
         "list struct placedObjects {\n" + factories + "{\nstring teamName: \"team_bad\"\n}\n}\n",
         "\"placedObjects\" entry 3: \"type\" is missing."},
        {"object with a short matrix", "placedObjects",
         "list struct placedObjects {\n" + factories +
             "{\nstring type: \"Tank\"\nlist float matrix {\n1\n2\n}\n}\n}\n",
         "\"placedObjects\" entry 3: \"matrix\" must hold 16 numbers, not 2."},
        {"object team an int", "placedObjects",
         "list struct placedObjects {\n" + factories + "{\nint teamName: 1\n}\n}\n",
         "\"placedObjects\" entry 3: \"teamName\" must be a string, not an int."},
    };
    // A fresh LevelText for each case keeps every other key valid, so each message comes from the
    // one replaced key.
    for (const BrokenCase& c : cases) {
        EXPECT_EQ(ErrorOf(LevelText().Set(c.key, c.section).Text()), ExpectedError(c.message))
            << c.what;
    }
}

// A placed object at the given position row, as the file writes it.
std::string ObjectAt(const std::string& type, const std::string& x, const std::string& y) {
    // The matrix is the identity except for x and y at numbers 13 and 14, so the position is the
    // only thing that can be refused.
    return "{\nstring teamName: \"team_bad\"\nstring type: \"" + type +
           "\"\nlist float matrix {\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n" + x + "\n" + y +
           "\n0\n1\n}\n}\n";
}

// Builds a nodeHeights section of `count` nodes, each 40 pixels high: Nodes(3) gives three lines
// of 40 between the braces.
std::string Nodes(size_t count) {
    std::string text = "list int nodeHeights {\n";
    for (size_t i = 0; i < count; ++i) {
        text += "40\n";
    }
    return text + "}\n";
}

// Levels that read but could not be played: objects that the player can
// never reach, ground that no longer matches its pictures, more terrain
// than any level can use, a midground scrolling backwards.
TEST(LevelFileTest, UnplayableLevelsAreRefusedNamingFileAndKey) {
    // The stock level has four nodes 400 apart, so it runs 3 × 400 = 1200 pixels wide, and heights
    // run to 500. This is the box named in the position messages.
    TempFolder folder;
    const std::string good = LevelText::Factory("team_good", 200);
    // Each position is one pixel past an edge, or 1e30, which the message prints back as 1e+30.
    // Twelve nodes at 400 span 11 × 400 = 4400 pixels, past the widest level's 4000, so 11 nodes
    // is the most. An int spacing of 2147483647 is refused as too wide by itself.
    const BrokenCase cases[] = {
        {"factory far away", "placedObjects",
         "list struct placedObjects {\n" + good + ObjectAt("Static_Factory", "1e30", "1e30") +
             "}\n",
         "\"placedObjects\" entry 2: the object at (1e+30, 1e+30) lies outside the level, which "
         "runs from (0, 0) to (1200, 500)."},
        {"object left of the level", "placedObjects",
         "list struct placedObjects {\n" + good + LevelText::Factory("team_bad", 900) +
             ObjectAt("Tank", "-1", "40") + "}\n",
         "\"placedObjects\" entry 3: the object at (-1, 40) lies outside the level, which runs "
         "from (0, 0) to (1200, 500)."},
        {"object beyond the right end", "placedObjects",
         "list struct placedObjects {\n" + good + ObjectAt("Static_Factory", "1201", "40") + "}\n",
         "\"placedObjects\" entry 2: the object at (1201, 40) lies outside the level, which runs "
         "from (0, 0) to (1200, 500)."},
        {"object above the sky", "placedObjects",
         "list struct placedObjects {\n" + good + ObjectAt("Static_Factory", "900", "501") + "}\n",
         "\"placedObjects\" entry 2: the object at (900, 501) lies outside the level, which runs "
         "from (0, 0) to (1200, 500)."},
        {"widest spacing", "nodeSpacing", "int nodeSpacing: 2147483647\n",
         "\"nodeSpacing\" of 2147483647 pixels is wider than the widest level, 4000 pixels."},
        {"too many nodes", "nodeHeights", Nodes(12),
         "\"nodeHeights\" holds 12 nodes; at a \"nodeSpacing\" of 400 a level uses at most 11."},
        {"negative scroll ratio", "midgroundScrollRatio", "float midgroundScrollRatio: -0.5\n",
         "\"midgroundScrollRatio\" must be 0 or more, not -0.5."},
    };
    for (const BrokenCase& c : cases) {
        EXPECT_EQ(ErrorOf(LevelText().Set(c.key, c.section).Text()), ExpectedError(c.message))
            << c.what;
    }
    // At a spacing of one pixel the widest level uses 4001 nodes.
    LevelText fine;
    // At a spacing of 1 the widest level of 4000 pixels takes 4001 nodes, and the bad factory at x
    // 3900 lies inside it. 4002 nodes would span 4001 pixels.
    fine.Set("nodeSpacing", "int nodeSpacing: 1\n")
        .Set("nodeHeights", Nodes(4001))
        .Set("placedObjects",
             "list struct placedObjects {\n" + good + LevelText::Factory("team_bad", 3900) + "}\n");
    EXPECT_EQ(ErrorOf(fine.Text()), "no error");
    EXPECT_EQ(
        ErrorOf(fine.Set("nodeHeights", Nodes(4002)).Text()),
        ExpectedError("\"nodeHeights\" holds 4002 nodes; at a \"nodeSpacing\" of 1 a level uses "
                      "at most 4001."));
}

// Side 2's factory at (900, 40) placed by the 16 numbers of `rows`, given
// row by row with spaces between them as the file writes them one a line.
std::string FactoryPlacedBy(std::string rows) {
    // Spaces become line breaks, so the 16 numbers are written one to a line, as the file's list
    // syntax has them.
    std::replace(rows.begin(), rows.end(), ' ', '\n');
    return "{\nstring teamName: \"team_bad\"\nstring type: \"Static_Factory\"\n"
           "list float matrix {\n" +
           rows + "\n}\n}\n";
}

// The physics keeps a body rigid, at its own size and upright in the play
// field's plane; a matrix that would draw the object otherwise (a factory
// stretched into a band across the field, say) is refused, naming the entry
// and the number.
TEST(LevelFileTest, APlacedObjectStandsUprightInThePlayFieldAtItsOwnSize) {
    // Every case places side 2's factory at (900, 40) through the given matrix. It is entry 2
    // because the good factory comes first.
    TempFolder folder;
    const std::string good = LevelText::Factory("team_good", 200);
    // The end shared by the shape messages. After the offending number and its value it gives both
    // allowed layouts, where c and s are a turn with c * c + s * s = 1.
    const std::string upright =
        " where 0 stands the object upright in the play field at its own "
        "size: the rows read (c, s, 0, 0), (-s, c, 0, 0), (0, 0, 1, 0), "
        "(x, y, 0, 1), or, facing the other way, (c, s, 0, 0), (s, -c, 0, "
        "0), (0, 0, -1, 0), (x, y, 0, 1), with c * c + s * s = 1.";
    struct Case {
        const char* what;
        const char* rows;
        std::string message;  // after the entry; empty when the level reads
    };
    // Matrix numbers are 1-based across the rows: number 4 ends row 1, number 5 starts row 2 and
    // number 15 is the position's z. The x axis's length is reported before the shape, so a 2×
    // scale is named as a length and not by the 2 at number 6. The 30-degree case passes although
    // 0.866 * 0.866 + 0.25 is 0.999956, so the check allows a small tolerance.
    const Case cases[] = {
        {"stretched into a band", "1e30 0 0 0 0 1 0 0 0 0 1 0 900 40 0 1",
         "\"matrix\" numbers 1 and 2, the object's x axis, have a length of 1e+30; a placed object "
         "keeps its own size, a length of 1."},
        {"twice its size", "2 0 0 0 0 2 0 0 0 0 2 0 900 40 0 1",
         "\"matrix\" numbers 1 and 2, the object's x axis, have a length of 2; a placed object "
         "keeps its own size, a length of 1."},
        {"sheared", "1 0 0 0 0.5 1 0 0 0 0 1 0 900 40 0 1",
         "number 5 of \"matrix\" is 0.5" + upright},
        {"tipped out of the plane", "1 0 0 0 0 0.6 0.8 0 0 -0.8 0.6 0 900 40 0 1",
         "number 6 of \"matrix\" is 0.6 where 1 stands" +
             upright.substr(upright.find(" the object"))},
        {"projected", "1 0 0 0.5 0 1 0 0 0 0 1 0 900 40 0 1",
         "number 4 of \"matrix\" is 0.5" + upright},
        {"in front of the field", "1 0 0 0 0 1 0 0 0 0 1 0 900 40 30 1",
         "number 15 of \"matrix\" is 30" + upright},
        {"as our levels stand", "1 0 0 0 0 1 0 0 0 0 1 0 900 40 0 1", ""},
        {"turned by 30 degrees", "0.866 0.5 0 0 -0.5 0.866 0 0 0 0 1 0 900 40 0 1", ""},
        {"facing the other way", "-1 0 0 0 0 1 0 0 0 0 -1 0 900 40 0 1", ""},
    };
    // Each case replaces the whole placedObjects list and keeps the good factory as entry 1.
    for (const Case& c : cases) {
        const std::string text = LevelText()
                                     .Set("placedObjects", "list struct placedObjects {\n" + good +
                                                               FactoryPlacedBy(c.rows) + "}\n")
                                     .Text();
        EXPECT_EQ(ErrorOf(text), c.message.empty()
                                     ? "no error"
                                     : ExpectedError("\"placedObjects\" entry 2: " + c.message))
            << c.what;
    }
}

// A file larger than any level is refused without being read to its end.
TEST(LevelFileTest, AFileLargerThanAnyLevelIsRefused) {
    // Nodes(500000) adds three bytes a node, far past the limit. The ASSERT stops the test if the
    // text ever fits, because the case would then test nothing.
    TempFolder folder;
    const std::string text = LevelText().Set("nodeHeights", Nodes(500000)).Text();
    ASSERT_GT(text.size(), MAX_LEVEL_FILE_BYTES);
    EXPECT_EQ(ErrorOf(text),
              ExpectedError("the file is larger than " + std::to_string(MAX_LEVEL_FILE_BYTES) +
                            " bytes, more than any level needs."));
}

// The ground's nodes must end at the foreground's right end, or less than a
// spacing beyond it: the tiles are drawn to follow the nodes.
TEST(LevelFileTest, TheGroundMustFitTheTiles) {
    // Calls CheckGroundFitsTiles directly with a bare LevelFile and a foreground width, so no file
    // is written.
    struct Case {
        const char* what;
        int nodes;
        int spacing;
        uint32_t width;
        std::string message;  // empty when the ground fits
    };
    // The nodes span (nodes − 1) × spacing. 80 × 32 = 2560 meets 2560 exactly. 4 × 400 = 1600
    // passes 1500 by 100, which is under one spacing. 3 × 100 = 300 falls short of 1024. 3 × 400 =
    // 1200 passes 800 by a whole 400 and is refused. Tiles 5120 pixels wide exceed 4000 whatever
    // the nodes.
    const Case cases[] = {
        {"to the pixel", 81, 32, 2560, ""},
        {"less than a spacing beyond", 5, 400, 1500, ""},
        {"short of the right end", 4, 100, 1024,
         "\"nodeSpacing\" of 100 does not fit the tiles: the 4 nodes span 300 pixels and the "
         "\"foreground\" tiles 1024; the last node must lie at the tiles' right end or less than "
         "one spacing beyond it."},
        {"a whole spacing beyond", 4, 400, 800,
         "\"nodeSpacing\" of 400 does not fit the tiles: the 4 nodes span 1200 pixels and the "
         "\"foreground\" tiles 800; the last node must lie at the tiles' right end or less than "
         "one spacing beyond it."},
        {"tiles wider than a level", 161, 32, 5120,
         "the \"foreground\" tiles make the level 5120 pixels wide; the widest level is 4000 "
         "pixels."},
    };
    for (const Case& c : cases) {
        LevelFile level;
        level.path = PATH;
        level.nodeHeights.assign(size_t(c.nodes), 40);
        level.nodeSpacing = c.spacing;
        try {
            CheckGroundFitsTiles(level, c.width);
            // Reached only when nothing was thrown, so the case must expect no message.
            EXPECT_EQ("", c.message) << c.what;
        } catch (const orvel::Exception& error) {
            EXPECT_EQ(error.What(), ExpectedError(c.message)) << c.what;
        }
    }
}

// A syntax error carries the parser's line number after the file's name. A missing file throws
// ExceptionFileNotFound, whose text need only contain the path.
TEST(LevelFileTest, UnreadableFilesNameTheFile) {
    TempFolder folder;
    EXPECT_EQ(
        ErrorOf("int a: 1\nbogus\n"),
        ExpectedError("line 2: Invalid element.  Expected primitive (float, int, string, etc), "
                      "struct or list."));
    // Removes the file written above, so the second read finds nothing.
    boost::filesystem::remove(PATH);
    try {
        ReadLevelFile("Level9", false);
        ADD_FAILURE() << "a missing level file read";
    } catch (const orvel::ExceptionFileNotFound& error) {
        EXPECT_NE(error.What().find(PATH), std::string::npos) << error.What();
    }
}

// Stop callback for checks that must run to the end.
bool NeverStop() { return false; }

// A .bbq header claiming a size, without its pixels: a picture refused by
// its size before its pixels are missed.
std::string BbqClaiming(uint32_t width, uint32_t height) {
    // Encodes a real 1×1 image, then writes the width into bytes 28 to 31 and the height into
    // bytes 32 to 35, least significant byte first. Only the header is returned, so a check that
    // looked past it for pixels would find none.
    orvel::BbqImage image;
    image.width = 1;
    image.height = 1;
    image.pixels.resize(3);
    std::string bytes = BbqBytes(image);
    for (int i = 0; i < 4; ++i) {
        bytes[28 + i] = char(width >> (8 * i));
        bytes[32 + i] = char(height >> (8 * i));
    }
    return bytes.substr(0, orvel::BBQ_HEADER_SIZE);
}

// A .bbq of the size, its pixels all zero.
std::string BbqOfSize(uint32_t width, uint32_t height) {
    // Widening to size_t before multiplying keeps width × height × 3 from wrapping in 32 bits.
    return BbqClaiming(width, height) + std::string(size_t(width) * height * 3, '\0');
}

// A tile's sprite description: `large` frames of hills_0.bbq, then one of
// hills_1.jpg.
std::string HillsSprite(int large) {
    // HillsSprite(3) lists hills_0.bbq three times and then hills_1.jpg, four frames in all.
    std::string text = "format_version: 1\nframes\n{\n";
    for (int i = 0; i < large; ++i) {
        text += "hills_0.bbq\n";
    }
    return text + "hills_1.jpg\n}\n";
}

// Every picture of a level is checked from its header against the limits
// of its kind before any is decoded, a tile's through its sprite
// description, and the frames of a tile's sheet together; the message
// names the level file, the key, the picture or the tile and what is
// wrong. The level of pictures at their limits passes.
TEST(LevelFileTest, PicturesBeyondTheLimitsOfTheirKindRefuseTheLevel) {
    TempFolder folder;
    LevelText text;
    text.Set("skyLayer", "string skyLayer: \"sky.jpg\"\n");
    text.Set("midground", "list string midground {\n\"hills.sprite\"\n\"hills.sprite\"\n}\n");
    WriteFile(PATH, text.Text());
    // An 8×8 grey JPEG that WithJpegSize below gives other sizes.
    const std::string grey = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 90));
    // Each picture sits exactly at its kind's limit. The sky's 2048 × 1024 and the mountains' 4096
    // × 512 are both 2097152 pixels, and the ground tile's 512 × 2048 is 1048576. The sprite's
    // four 1024 × 1024 frames add up to 4194304, the most a sheet may hold. The music file is
    // named but never decoded.
    const std::map<std::string, std::string> atLimits = {
        {"tune.ogg", "not decoded"},
        {"sky.jpg", WithJpegSize(grey, 2048, 1024)},
        {"mountains.bbq", BbqOfSize(4096, 512)},
        {"ground.bbq", BbqOfSize(512, 2048)},
        {"hills.sprite", HillsSprite(3)},
        {"hills_0.bbq", BbqOfSize(1024, 1024)},
        {"hills_1.jpg", WithJpegSize(ProgressiveGreyJpeg(16, 16, 100), 1024, 1024)},
    };
    // Each case replaces one file with a version just over one limit. `why` is the start of the
    // reason and is matched by searching, not by comparing whole messages. 1025 × 2048 = 2099200
    // passes 2097152 although each side fits, and HillsSprite(4) makes five frames of 1048576
    // pixels, 5242880 in all.
    const struct {
        const char* label;
        const char* file;
        std::string bytes;
        const char* key;
        const char* why;
    } cases[] = {
        {"sky too wide", "sky.jpg", WithJpegSize(grey, 2049, 8), "\"skyLayer\"",
         "Picture Too Large: 2049x8 pixels; the most is 2048x2048 and 2097152"},
        {"sky of too many pixels", "sky.jpg", WithJpegSize(grey, 1025, 2048), "\"skyLayer\"",
         "Picture Too Large: 1025x2048 pixels"},
        {"mountains too tall", "mountains.bbq", BbqClaiming(8, 2049), "\"mountainsLayer\"",
         "Picture Too Large: 8x2049 pixels; the most is 4096x2048 and 2097152"},
        {"tile too wide", "ground.bbq", BbqClaiming(2049, 8), "\"foreground\" tile 1",
         "Picture Too Large: 2049x8 pixels; the most is 2048x2048 and 1048576"},
        {"tile of too many pixels", "ground.bbq", BbqClaiming(16384, 16384),
         "\"foreground\" tile 1", "Picture Too Large: 16384x16384 pixels"},
        {"frame of a tile too tall", "hills_0.bbq", BbqClaiming(8, 2049), "\"midground\" tile 1",
         "Picture Too Large: 8x2049 pixels"},
        {"frame of a tile of too many pixels", "hills_0.bbq", BbqClaiming(1024, 1025),
         "\"midground\" tile 1", "Picture Too Large: 1024x1025 pixels"},
        {"frame of a tile of too many scans", "hills_1.jpg", ProgressiveGreyJpeg(16, 16, 101),
         "\"midground\" tile 1", "Picture Has Too Many Scans: more than 100"},
        {"frames of a tile of too many pixels in all", "hills.sprite", HillsSprite(4),
         "\"midground\" tile 1",
         "Sprite Sheet Too Large: 5242880 pixels in all its frames; the most is 4194304."},
    };
    // Writing the files at their limits first, and passing both checks, shows that each limit is
    // inclusive.
    for (const auto& file : atLimits) {
        WriteFile("Level9/" + file.first, file.second);
    }
    const LevelFile level = ReadLevelFile("Level9", false);
    CheckNamedFiles(level, NeverStop);
    CheckLevelFolder("Level9", NeverStop);
    // Both checks must report every case. The file is written over here and put back at the end of
    // the loop, so no case carries into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(std::string("Level9/") + c.file, c.bytes);
        for (const std::string& error :
             {ErrorText([&] { CheckNamedFiles(level, NeverStop); }),
              ErrorText([&] { CheckLevelFolder("Level9", NeverStop); })}) {
            // Each message must hold the level-file prefix with the key and the reason, and a line
            // naming the picture's path.
            for (const std::string& part : {ExpectedError(std::string(c.key) + ": " + c.why),
                                            std::string("File: Level9/") + c.file}) {
                EXPECT_NE(error.find(part), std::string::npos) << part << "\n" << error;
            }
        }
        // Restores the picture at its limit before the next case.
        WriteFile(std::string("Level9/") + c.file, atLimits.at(c.file));
    }
}

// A file that a level names in several spellings is one file under one
// name, so that the checks, the caches and the loads meet it once.
TEST(LevelFileTest, ALevelNamesEachFileByOneName) {
    // The folders a, a1, a2 and a2/b are never created, so the names collapse from their text
    // alone, into one name per file.
    TempFolder folder;
    LevelText text;
    text.Set("skyLayer", "string skyLayer: \"./a/../sky.bbq\"\n");
    text.Set("midground",
             "list string midground {\n\"a1/../hills.bbq\"\n\"a2/b/../../hills.bbq\"\n"
             "\"./hills.bbq\"\n}\n");
    WriteFile(PATH, text.Text());
    const LevelFile level = ReadLevelFile("Level9", false);
    EXPECT_EQ(level.skyLayer, "Level9/sky.bbq");
    EXPECT_EQ(level.midground, std::vector<std::string>(3, "Level9/hills.bbq"));
}

// "list string <key> {...}" naming each of `names`.
std::string TileList(const std::string& key, const std::vector<std::string>& names) {
    std::string text = "list string " + key + " {\n";
    for (const std::string& name : names) {
        text += "\"" + name + "\"\n";
    }
    return text + "}\n";
}

// `count` names, "<prefix>1<suffix>" and on.
std::vector<std::string> Numbered(const std::string& prefix, int count, const std::string& suffix) {
    // Numbered("a", 2, "/../w.jpg") gives a1/../w.jpg and a2/../w.jpg.
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        names.push_back(prefix + std::to_string(i) + suffix);
    }
    return names;
}

// A sprite description of the frames, in order.
std::string SpriteOf(const std::vector<std::string>& frames) {
    std::string text = "format_version: 1\nframes\n{\n";
    for (const std::string& frame : frames) {
        text += frame + "\n";
    }
    return text + "}\n";
}

// A level's pictures are bounded in total, from their files' sizes and
// their headers before any is decoded: the pixels of all of them, each file
// counted once however it is spelled, the bytes of their files, the frames
// of all its tiles, the tiles of each row and the foreground's width. A
// refusal names the level file and what is over.
TEST(LevelFileTest, ALevelsPicturesAreBoundedInTotal) {
    TempFolder folder;
    const std::string grey = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 90));
    // big is 1024 × 1024, that is 1048576 pixels.
    const std::string big = WithJpegSize(grey, 1024, 1024);
    WriteFile("Level9/tune.ogg", "not decoded");
    for (const char* small : {"sky.bbq", "mountains.bbq", "ground.bbq", "hills.bbq"}) {
        WriteFile(std::string("Level9/") + small, BbqOfSize(8, 8));
    }
    WriteFile("Level9/big.jpg", big);
    WriteFile("Level9/wide.jpg", WithJpegSize(grey, 1024, 8));
    WriteFile("Level9/four.sprite", SpriteOf(std::vector<std::string>(4, "big.jpg")));
    // 257 frames, one more than a level's tiles may have in all.
    WriteFile("Level9/long.sprite", SpriteOf(std::vector<std::string>(257, "hills.bbq")));
    WriteFile("Level9/mixed.sprite", SpriteOf({"hills.bbq", "wide.jpg"}));
    // Sixteen distinct files of big's pixels.
    for (int i = 1; i <= 16; ++i) {
        WriteFile("Level9/big" + std::to_string(i) + ".jpg", big);
    }
    // Five names of one small picture in a file of 14 MiB.
    WriteFile("Level9/padded1.bbq", BbqOfSize(8, 8) + std::string(14 << 20, '\0'));
    for (int i = 2; i <= 5; ++i) {
        boost::filesystem::create_hard_link("Level9/padded1.bbq",
                                            "Level9/padded" + std::to_string(i) + ".bbq");
    }
    // Forty spellings of four.sprite count once, at 4 × 1048576 pixels. Sixteen big pictures give
    // 16777216 pixels, plus 64 each for the sky, the mountains and the ground tile, which is
    // listed twice but counted once: 16777408. Each of the five linked names counts its whole 14
    // MiB file, so four of them fit in 64 MiB and the fifth passes it. Width is counted per tile,
    // so four tiles of one 1024-pixel file reach 4096.
    const struct {
        const char* label;
        const char* key;
        std::vector<std::string> tiles;
        std::string error;  // empty: the level passes
    } cases[] = {
        {"many spellings of a large sprite, counted once", "midground",
         Numbered("a", 40, "/../four.sprite"), ""},
        {"distinct pictures beyond the pixels of a level", "midground", Numbered("big", 16, ".jpg"),
         "\"midground\" tile 16: the level's pictures up to here hold 16777408 pixels in all; "
         "a level's pictures hold at most 16777216."},
        {"files beyond the bytes of a level", "midground", Numbered("padded", 5, ".bbq"),
         "\"midground\" tile 5: the files of the level's pictures up to here hold 73402144 "
         "bytes; a level's pictures are read from at most 67108864."},
        {"too many tiles in a row", "midground", std::vector<std::string>(65, "hills.bbq"),
         "\"midground\" names 65 tiles; a row holds at most 64."},
        {"too many frames",
         "midground",
         {"long.sprite"},
         "\"midground\" tile 1: the tiles up to here have 258 frames in all; a level's tiles "
         "have at most 256."},
        {"too wide a foreground, one file in many spellings", "foreground",
         Numbered("a", 60, "/../wide.jpg"),
         "the \"foreground\" tiles 1 to 4 are 4096 pixels wide; the widest level is 4000 "
         "pixels."},
        {"frames of two sizes",
         "midground",
         {"mixed.sprite"},
         "\"midground\" tile 1: frame 2, \"Level9/wide.jpg\", is 1024x8 pixels where the "
         "first is 8x8; a tile's frames are of one size."},
    };
    // Both checks must give the same text: "no exception" for a passing level, or the full
    // message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(PATH, LevelText().Set(c.key, TileList(c.key, c.tiles)).Text());
        const LevelFile level = ReadLevelFile("Level9", false);
        for (const std::string& error :
             {ErrorText([&] { CheckNamedFiles(level, NeverStop); }),
              ErrorText([&] { CheckLevelFolder("Level9", NeverStop); })}) {
            EXPECT_EQ(error, c.error.empty() ? "no exception" : ExpectedError(c.error));
        }
    }
    // The rows' widths come from the tiles' headers.
    WriteFile(
        PATH,
        LevelText().Set("foreground", TileList("foreground", {"wide.jpg", "ground.bbq"})).Text());
    // CheckNamedFiles returns the rows' widths. wide.jpg's 1024 plus ground.bbq's 8 gives 1032 for
    // the foreground, and the stock midground's two 8-pixel tiles give 16.
    const TileRowWidths widths = CheckNamedFiles(ReadLevelFile("Level9", false), NeverStop);
    EXPECT_EQ(widths.foreground, 1032u);
    EXPECT_EQ(widths.midground, 16u);
}

// A .bbq whose file ends before the pixels its header promises is refused
// from its header, with the level, the key and why.
TEST(LevelFileTest, APictureCutShortIsRefusedFromItsHeader) {
    TempFolder folder;
    WriteFile(PATH, LevelText().Text());
    WriteFile("Level9/tune.ogg", "not decoded");
    for (const char* small : {"sky.bbq", "mountains.bbq", "ground.bbq"}) {
        WriteFile(std::string("Level9/") + small, BbqOfSize(8, 8));
    }
    // Keeping only the first 200 bytes cuts the pixels short. The size alone, with no decoding,
    // lets the check say how many bytes are missing.
    WriteFile("Level9/hills.bbq", BbqOfSize(8, 8).substr(0, 200));
    EXPECT_EQ(ErrorText([&] { CheckLevelFolder("Level9", NeverStop); }),
              ExpectedError("\"midground\" tile 1: Picture Cut Short: the file ends 28 bytes "
                            "before the end of the pixels that its header promises.\nFile: "
                            "Level9/hills.bbq"));
}

// How often the checks asked to stop; they stop from the asking numbered
// `stopAt` on (never when it is 0).
int stopAsks = 0;
int stopAt = 0;

// Counts every asking and answers true from the asking numbered stopAt onward: with stopAt 3 it
// answers false, false, then true.
bool StopAtTheChosenAsking() {
    ++stopAsks;
    return stopAt > 0 && stopAsks >= stopAt;
}

// The checks ask to stop before each file they read, and stop at once when
// told to, at any of those moments.
TEST(LevelFileTest, TheChecksStopBeforeAnyFileWhenAsked) {
    TempFolder folder;
    WriteFile(PATH, LevelText().Set("midground", TileList("midground", {"a.bbq", "b.bbq"})).Text());
    WriteFile("Level9/tune.ogg", "not decoded");
    for (const char* small : {"sky.bbq", "mountains.bbq", "ground.bbq", "a.bbq", "b.bbq"}) {
        WriteFile(std::string("Level9/") + small, BbqOfSize(8, 8));
    }
    const LevelFile level = ReadLevelFile("Level9", false);
    // The counters are globals that keep their values between tests, so each run resets them.
    stopAsks = 0;
    stopAt = 0;
    CheckNamedFiles(level, StopAtTheChosenAsking);
    // The unstopped run counts how often the checks ask. The loop below then stops at each of
    // those askings in turn.
    const int asks = stopAsks;
    EXPECT_GE(asks, 6) << "asked before each of the six files";
    // At every asking point the run must throw LevelLoadingStopped after exactly stopAt askings,
    // so it asks nothing more after the first true.
    for (stopAt = 1; stopAt <= asks; ++stopAt) {
        stopAsks = 0;
        EXPECT_THROW(CheckNamedFiles(level, StopAtTheChosenAsking), LevelLoadingStopped) << stopAt;
        EXPECT_EQ(stopAsks, stopAt) << "nothing read after the stop";
    }
}

TEST(LevelFileTest, SkirmishPurchaseGroupsFileIsCheckedLikeALevel) {
    // ReadPurchaseGroupsFile applies the level's purchaseGroups rules to a separate file and names
    // that file in its message. "engineers" and "autoGyro" map to products 1 and 5.
    TempFolder folder;
    WriteFile("groups.txt",
              "list list string purchaseGroups {\n{\n\"engineers\"\n\"autoGyro\"\n}\n}\n");
    EXPECT_EQ(ReadPurchaseGroupsFile("groups.txt"), std::vector<std::vector<int>>({{1, 5}}));
    WriteFile("groups.txt", "int purchaseGroups: 1\n");
    try {
        ReadPurchaseGroupsFile("groups.txt");
        ADD_FAILURE() << "read";
    } catch (const orvel::Exception& error) {
        EXPECT_EQ(
            error.What(),
            "Error: Level file \"groups.txt\": \"purchaseGroups\" must be a list, not an int.");
    }
}

TEST(LevelFileTest, MidgroundWidthFollowsTheScrollRatio) {
    // The expected widths fit 1024 plus the ratio times any width beyond 1024, never less than
    // 1024: 3024 gives 1024 + 0.3 × 2000 = 1624.
    EXPECT_FLOAT_EQ(RequiredMidgroundWidth(1024.0f, 0.9f), 1024.0f);
    EXPECT_FLOAT_EQ(RequiredMidgroundWidth(800.0f, 0.3f), 1024.0f);
    EXPECT_NEAR(RequiredMidgroundWidth(3024.0f, 0.3f), 1624.0f, 0.01f);
}

TEST(ProductTest, GroupEntriesMatchByTheirBeginning) {
    // Entries match by their leading text, case-sensitively. "tanks" begins with "tank" and gives
    // 2, while "Tank" and the empty string match no name and count as 0, infantry.
    const std::pair<const char*, int> cases[] = {
        {"infantry", 0}, {"engineer", 1}, {"tank", 2},   {"tanks", 2}, {"flakTruck", 3},
        {"balloon", 4},  {"autoGyro", 5}, {"buster", 6}, {"Tank", 0},  {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProductOfGroupEntry(c.first), c.second) << c.first;
    }
    // Product 4 places the object named BalloonBomb.
    EXPECT_EQ(ProductObjectName(4).GetName(), "BalloonBomb");
}

}  // namespace

namespace {

TEST(LevelFileTest, LevelZeroReads) {
    // Reads the shipped Level0 through a path relative to the working directory, with no
    // TempFolder, so the test must run from the folder that holds resources.
    const LevelFile level = ReadLevelFile("resources/Level0", false);
    EXPECT_EQ(level.foreground.size(), 5u);
    // Each factory index must point at an object of its own side.
    EXPECT_EQ(level.placedObjects[level.goodFactory].team, TEAM_GOOD);
    EXPECT_EQ(level.placedObjects[level.badFactory].team, TEAM_BAD);
    ASSERT_TRUE(level.aiCapabilities);
    EXPECT_FALSE(level.purchaseGroups.empty());
}

}  // namespace
