/*
 * Crafted datafiles are written into a temporary folder and passed to SetDatafilePath and
 * LoadDatafileObject. The tests check that damage to the structure is refused when the path is
 * set, that damage inside a font's or a sample's body fails only when that member is loaded, and
 * that fonts at the size bounds still load. Datafile builds one fixed tree, and Changed overwrites
 * bytes of it at offsets counted from the FONT tag. Each test's tear-down clears the datafile
 * path, so no path carries over to the next test. A seeded random run damages copies and requires
 * each one to be refused or read without a fault.
 */
#include "engine/resources/datafile_walk.h"

#include <random>
#include <string>
#include <vector>

#include <allegro.h>
#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/resources/resource.h"
#include "tests/engine/error_text.h"
#include "tests/engine/resource_bytes.h"
#include "tests/support/crafted_datafile.h"
#include "tests/support/headless_allegro.h"
#include "tests/support/temp_folder.h"

namespace {

// These are the members the random-damage test loads after a copy is accepted. Each names an
// object of the tree that Datafile builds, with every FILE object's ".dat" suffix dropped to make
// a folder name.
const char* const RESOURCES[] = {"resources/font.pcx", "resources/sounds/beep.wav",
                                 "resources/sounds/sounds.txt"};

// An 8-bit mono sample of four frames.
std::string SampleBody() {
    // The fields are big-endian: a 2-byte bit depth of 8, a 2-byte rate of 11025 and a 4-byte
    // length of 4, followed by one byte per frame. The test of 12-bit samples overwrites the first
    // field, and the test of a mismatched length trims the last byte.
    return BigEndian(8, 2) + BigEndian(11025, 2) + BigEndian(4, 4) + "\x80\xC0\x80\x40";
}

// The tree has one top-level FILE object, resources.dat, whose list holds the font and the nested
// sounds.dat, so every member sits at least one folder deep. fontBody and sampleBody go in
// unchanged, so a test can damage exactly one of them.
std::string Datafile(const std::string& fontBody, const std::string& sampleBody) {
    const std::string sounds =
        ObjectList({DatafileObject("beep.wav", "SAMP", sampleBody),
                    DatafileObject("sounds.txt", "DATA", "datafile sounds")});
    const std::string resources = ObjectList({DatafileObject("font.pcx", "FONT", fontBody),
                                              DatafileObject("sounds.dat", "FILE", sounds)});
    return CraftedDatafile({DatafileObject("resources.dat", "FILE", resources)});
}

// The message about `file` of the working folder, damaged `where`.
std::string Damaged(const std::string& where, const std::string& file = "game.dat") {
    // The message carries an absolute path, so the expected text joins the current working folder
    // with the relative name the test passed.
    return "The game's data file is damaged " + where +
           "\nFile: " + (boost::filesystem::current_path() / file).string();
}

std::string Intact() { return Datafile(FontBody(), SampleBody()); }

// `bytes` with the bytes at `offset` overwritten by `replacement`.
std::string Changed(std::string bytes, size_t offset, const std::string& replacement) {
    // replace with a count of replacement.size() overwrites in place and keeps the length the
    // same, as long as offset plus that size stays inside bytes.
    return bytes.replace(offset, replacement.size(), replacement);
}

// This is the offset of the first "FONT" in the intact bytes. Tests add fixed amounts to it to
// reach fields of the font object's header and body, so any change to the layout Datafile builds
// moves every one of those targets.
size_t FontObjectAt() { return Intact().find("FONT"); }

// Each pass wraps the list in one more folder.dat. Nested(16) therefore puts leaf.txt under
// sixteen folders, and the returned bytes put the header, written out by hand, in front of the
// outermost list.
std::string Nested(int depth) {
    std::string list = ObjectList({DatafileObject("leaf.txt", "DATA", "x")});
    for (int i = 0; i < depth; ++i) {
        list = ObjectList({DatafileObject("folder.dat", "FILE", list)});
    }
    return "slh.ALL." + list;
}

class DatafileWalkTest : public ::testing::Test {
protected:
    // SetUp brings up the library without a display before any datafile is parsed. TearDown clears
    // the datafile path so the next test starts with none set.
    void SetUp() override { EnsureHeadlessAllegro(); }
    void TearDown() override { orvel::ClearDatafilePath(); }

    TempFolder folder;
};

TEST_F(DatafileWalkTest, AnIntactDatafileIsTakenAndItsObjectsLoad) {
    WriteFile("game.dat", Intact());
    orvel::SetDatafilePath("game.dat");

    const orvel::AccessInterfacePtr font = orvel::LoadDatafileObject("resources/font.pcx");
    ASSERT_TRUE(font->object);
    ASSERT_EQ(font->object->type, DAT_FONT);
    EXPECT_EQ(text_height(static_cast<FONT*>(font->object->dat)), 2);
    const orvel::AccessInterfacePtr sample = orvel::LoadDatafileObject("resources/sounds/beep.wav");
    ASSERT_TRUE(sample->object);
    EXPECT_EQ(static_cast<SAMPLE*>(sample->object->dat)->len, 4u);

    // Sixteen levels of folders are taken.
    WriteFile("deep.dat", Nested(16));
    orvel::SetDatafilePath("deep.dat");
    std::string leaf = "leaf.txt";
    // The loop builds folder/.../leaf.txt with one "folder/" per level, matching the sixteen
    // levels of Nested(16). Nested(17), one level more, is refused in the damaged-structure test.
    for (int i = 0; i < 16; ++i) {
        leaf = "folder/" + leaf;
    }
    EXPECT_EQ(ReadAccess(orvel::LoadDatafileObject(leaf)), "x");
}

// Damage to the structure (the header, the lists, the objects' headers and
// sizes) is found when the datafile is set, from the headers alone.
TEST_F(DatafileWalkTest, ADamagedStructureIsRefusedBeforeTheLibraryReadsIt) {
    const std::string intact = Intact();
    const size_t font = FontObjectAt();
    const std::string longName(600, 'n');
    const std::string fontObject = "in the object resources.dat/font.pcx";
    const std::string firstObject = "in object 1 of its top list";
    std::string deepList = "folder.dat";
    // Seventeen folder.dat names, one per level of Nested(17), are joined with "/" to match the
    // path that the too-deep error names.
    for (int i = 1; i < 17; ++i) {
        deepList += "/folder.dat";
    }
    const struct {
        const char* label;
        std::string bytes;
        std::string where;
    } cases[] = {
        // The cut is found first where the outermost object's size reaches past it.
        {"cut inside the font", intact.substr(0, font + 20), "in the object resources.dat"},
        {"cut inside a property", intact.substr(0, 14), firstObject},
        {"empty", "", "in its header"},
        {"font object sizes past their parent",
         Changed(Changed(intact, font + 6, "\x01"), font + 10, "\x01"), fontObject},
        {"object sizes that differ (compressed)", Changed(intact, font + 10, "\x01"), fontObject},
        {"name longer than the library's buffer",
         CraftedDatafile({DatafileObject(longName, "DATA", "x")}), firstObject},
        {"name length past the file", Changed(intact, 20, "\x7F\x00"), firstObject},
        {"two names for one object",
         CraftedDatafile({PropertyChunk("NAME", "a.txt") + DatafileObject("b.txt", "DATA", "x")}),
         firstObject},
        {"count above the objects", Changed(intact, 8, BigEndian(2, 4)),
         "in object 2 of its top list"},
        {"bytes after the last object", intact + "junk", "in its top list"},
        {"compressed file", Changed(intact, 0, "slh!"), "in its header"},
        {"no datafile magic", Changed(intact, 4, "ALL,"), "in its header"},
        {"object type the game never stores",
         CraftedDatafile({DatafileObject("picture.bmp", "BMP ", "x")}),
         "in the object picture.bmp"},
        {"unnamed object of a type the game never stores",
         "slh.ALL." + ObjectList({"BMP " + BigEndian(1, 4) + BigEndian(1, 4) + "x"}),
         "in object 1 of its top list"},
        {"nested too deep", Nested(17), "in the objects of " + deepList},
        {"font larger than a font within the bounds can be: 0x110000 glyphs of a pixel",
         Datafile(FontOfRanges({FontRange(0, 0x110000, 1, 1)}), SampleBody()), fontObject},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case first sets an intact file, which shows that a refusal keeps the previous path:
        // after SetDatafilePath throws on the damaged copy, GetDatafilePath must still report
        // intact.dat.
        WriteFile("intact.dat", intact);
        orvel::SetDatafilePath("intact.dat");
        WriteFile("game.dat", c.bytes);
        EXPECT_EQ(ErrorText([] { orvel::SetDatafilePath("game.dat"); }), Damaged(c.where));
        EXPECT_EQ(orvel::GetDatafilePath(), "intact.dat");
    }
}

// Damage inside a font's or a sample's body is found when that member is
// read: the error names it, and the rest of the datafile stays readable.
TEST_F(DatafileWalkTest, ADamagedMemberFailsWithItsNameWhenRead) {
    const std::string intact = Intact();
    const size_t font = FontObjectAt();
    const std::string fontPath = "resources/font.pcx";
    const std::string samplePath = "resources/sounds/beep.wav";
    const std::string fontObject = "in the object resources.dat/font.pcx";
    const std::string sampleObject = "in the object resources.dat/sounds.dat/beep.wav";
    const struct {
        const char* label;
        std::string bytes;
        std::string damaged;
        std::string where;
    } cases[] = {
        {"font form field changed", Changed(intact, font + 12, "\x01\x01"), fontPath, fontObject},
        {"glyph rows missing", Datafile(FontBody().substr(0, FontBody().size() - 1), SampleBody()),
         fontPath, fontObject},
        {"range of 8-bit glyphs", Changed(intact, font + 12 + 4, "\x08"), fontPath, fontObject},
        {"glyph range backwards", Changed(intact, font + 12 + 5 + 3, "\x43"), fontPath, fontObject},
        {"glyph of no width", Changed(intact, font + 12 + 13, std::string(2, '\0')), fontPath,
         fontObject},
        {"more glyphs than a font may have",
         Datafile(FontOfRanges({FontRange(0, orvel::MAX_FONT_GLYPHS + 1, 1, 1)}), SampleBody()),
         fontPath, fontObject},
        {"more glyphs than a font may have, in two ranges",
         Datafile(FontOfRanges({FontRange(' ', 512, 1, 1), FontRange(0x400, 513, 1, 1)}),
                  SampleBody()),
         fontPath, fontObject},
        {"more pixels than a font may have",
         Datafile(FontOfRanges({FontRange(' ', 129, 32, 32)}), SampleBody()), fontPath, fontObject},
        {"glyph wider than a glyph may be",
         Datafile(FontOfRanges({FontRange('A', 1, orvel::MAX_GLYPH_SIDE + 1, 1)}), SampleBody()),
         fontPath, fontObject},
        {"glyph taller than a glyph may be",
         Datafile(FontOfRanges({FontRange('A', 1, 1, orvel::MAX_GLYPH_SIDE + 1)}), SampleBody()),
         fontPath, fontObject},
        {"sample length disagrees with its data",
         Datafile(FontBody(), SampleBody().substr(0, SampleBody().size() - 1)), samplePath,
         sampleObject},
        {"sample of 12 bits", Datafile(FontBody(), Changed(SampleBody(), 0, BigEndian(12, 2))),
         samplePath, sampleObject},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("game.dat", c.bytes);
        // Setting the path must succeed here, because only a member's body is damaged. Loading
        // that member must then throw, while sounds.txt, read afterwards, still gives its text.
        orvel::SetDatafilePath("game.dat");
        EXPECT_EQ(ErrorText([&] { orvel::LoadDatafileObject(c.damaged); }), Damaged(c.where));
        EXPECT_EQ(ReadAccess(orvel::LoadDatafileObject("resources/sounds/sounds.txt")),
                  "datafile sounds");
    }
}

// Fonts that reach the bounds on what a font may need, and no further, are
// taken and load.
TEST_F(DatafileWalkTest, FontsWithinTheBoundsLoad) {
    // These are MAX_FONT_GLYPHS ranges of one glyph each, one pixel wide and 128 high, starting at
    // 0x100. Giving every glyph a range of its own makes this body the largest in bytes that a
    // font within the bounds may be.
    std::vector<std::string> oneGlyphRanges;
    for (uint32_t i = 0; i < orvel::MAX_FONT_GLYPHS; ++i) {
        oneGlyphRanges.push_back(FontRange(0x100 + i, 1, 1, 128));
    }
    // Worked bound: 512 + 512 glyphs of 8 by 16 make 131072 pixels and load. In the member test,
    // 129 glyphs of 32 by 32 make 132096 pixels and are refused, and 512 + 513 glyphs are refused
    // for their count.
    const struct {
        const char* label;
        std::string body;
        int height;
    } cases[] = {
        {"as many glyphs and pixels as a font may have",
         FontOfRanges({FontRange(' ', 512, 8, 16), FontRange(0x400, 512, 8, 16)}), 16},
        {"the longest sides a glyph may have",
         FontOfRanges({FontRange('A', 1, orvel::MAX_GLYPH_SIDE, 1),
                       FontRange('B', 1, 1, orvel::MAX_GLYPH_SIDE)}),
         int(orvel::MAX_GLYPH_SIDE)},
        {"as many bytes as a font may have: each glyph in a range of its own",
         FontOfRanges(oneGlyphRanges), 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("game.dat", Datafile(c.body, SampleBody()));
        orvel::SetDatafilePath("game.dat");
        const orvel::AccessInterfacePtr font = orvel::LoadDatafileObject("resources/font.pcx");
        ASSERT_TRUE(font->object);
        EXPECT_EQ(text_height(static_cast<FONT*>(font->object->dat)), c.height);
    }
}

// A datafile cut short after it was set: the members past the cut fail by
// name, the ones before it still read.
TEST_F(DatafileWalkTest, AMemberTheFileNoLongerHoldsFailsWithItsName) {
    const std::string intact = Intact();
    WriteFile("game.dat", intact);
    orvel::SetDatafilePath("game.dat");
    // The file is set while intact and is cut by two bytes only afterwards. The checks made when
    // the path is set therefore pass, and the damage shows only when a member past the cut is
    // opened.
    WriteFile("game.dat", intact.substr(0, intact.size() - 2));

    EXPECT_EQ(ErrorText([] { orvel::OpenResource("resources/sounds/sounds.txt"); }),
              Damaged("in the object resources.dat/sounds.dat/sounds.txt"));
    // The font lies before the cut, so it still loads with a height of 2.
    EXPECT_EQ(text_height(
                  static_cast<FONT*>(orvel::LoadDatafileObject("resources/font.pcx")->object->dat)),
              2);
}

TEST_F(DatafileWalkTest, AFolderIsNoDatafile) {
    // A folder with the datafile's name gets the not-a-regular-file message, not the damaged-file
    // one.
    boost::filesystem::create_directories("game.dat");
    EXPECT_EQ(ErrorText([] { orvel::SetDatafilePath("game.dat"); }),
              "Not a Regular File: game.dat\nIt is a folder, a FIFO or a device; only a regular "
              "file can be read.");
}

// Every damaged copy is either refused or read by the library without a fault.
TEST_F(DatafileWalkTest, DamagedCopiesNeverFaultTheLibrary) {
    const std::string intact = Intact();
    // The fixed seed makes all 1500 trials repeat exactly from one run to the next.
    std::mt19937 random(20261210);
    int taken = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        std::string bytes = intact;
        // Trial numbers cycle through three kinds of damage. A multiple of 3 truncates to a random
        // length below the full size, remainder 1 overwrites one random byte, and remainder 2
        // overwrites two neighbouring bytes. The index is taken modulo size minus 1 so that at + 1
        // stays inside the string.
        if (trial % 3 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            const size_t at = random() % (bytes.size() - 1);
            bytes[at] = char(random());
            if (trial % 3 == 2) {
                bytes[at + 1] = char(random());
            }
        }
        WriteFile("game.dat", bytes);
        // Only ExceptionFile counts as a refusal; any other exception from SetDatafilePath escapes
        // and fails the test.
        try {
            orvel::SetDatafilePath("game.dat");
        } catch (const orvel::ExceptionFile&) {
            continue;
        }
        ++taken;
        // For an accepted copy, each member is loaded and any orvel::Exception is swallowed. The
        // test asks only that the library does not fault, not that the member reads.
        for (const char* resource : RESOURCES) {
            try {
                orvel::LoadDatafileObject(resource);
            } catch (const orvel::Exception&) {
            }
        }
        // The path is cleared so that no accepted copy stays set between trials.
        orvel::ClearDatafilePath();
    }
    // At least one damaged copy must be accepted, or the member loads inside the loop were never
    // run.
    EXPECT_GT(taken, 0);
}

}  // namespace
