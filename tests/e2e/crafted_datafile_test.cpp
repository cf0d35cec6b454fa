// The real program started on datafiles crafted so that the object the game
// checks and the one the game library would find by its own name rules
// differ, with a font that would need more than start-up can afford, or with
// more objects or names than the index of a datafile may take: each
// is refused at start with a message naming the datafile and the object, and
// the program ends with status 1.
#include "tests/support/crafted_datafile.h"
#include "engine/resources/datafile_walk.h"
#include "tests/e2e/program_harness.h"

namespace {

// The body of the font object in the font-only datafile that the build packs.
std::string BuiltFontBody() {
    const std::string datafile = ReadFile(GEARHAVEN_FONT_DATAFILE);
    const std::string header = "font.pcxFONT";
    const size_t at = datafile.find(header);
    if (at == std::string::npos || datafile.size() < at + header.size() + 8) {
        return std::string();
    }
    const size_t sizeAt = at + header.size();
    uint32_t size = 0;
    for (size_t i = 0; i < 4; ++i) {
        size = size << 8 | uint8_t(datafile[sizeAt + i]);
    }
    return datafile.substr(sizeAt + 8, size);
}

// The game's layout: "resources.dat" holding `resources`, after the top
// objects `before`.
std::string GameDatafile(const std::vector<std::string>& before,
                         const std::vector<std::string>& resources) {
    std::vector<std::string> top = before;
    top.push_back(DatafileObject("resources.dat", "FILE", ObjectList(resources)));
    return CraftedDatafile(top);
}

TEST_F(ProgramTest, ACraftedDatafileIsRefusedAtStartWithItsObject) {
    const std::string font = BuiltFontBody();
    ASSERT_FALSE(font.empty());
    const std::string damagedFont = DatafileObject("font.pcx", "FONT", DamagedFontBody());
    const std::string soundFont = DatafileObject("font.pcx", "FONT", font);
    const std::string damaged = DAMAGED_NAME_MESSAGE;
    const std::string repeated = REPEATED_NAME_MESSAGE;
    const std::string damagedFontMessage =
        "The game's data file is damaged in the object resources.dat/font.pcx";
    // With "extra.dat", one byte more than the names of a datafile may take.
    const std::vector<std::string> names = ObjectsOfNameBytes(orvel::MAX_DATAFILE_NAME_BYTES - 8);
    const struct {
        const char* label;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a sound copy of the font named resources.dat/font.pcx before the damaged font",
         GameDatafile({DatafileObject("resources.dat/font.pcx", "FONT", font)}, {damagedFont}),
         damaged + "resources.dat/font.pcx\" of object 1 of its top list"},
        {"a damaged font whose name holds a NUL byte before the sound font",
         GameDatafile({},
                      {DatafileObject(std::string("font.pcx\0old", 12), "FONT", DamagedFontBody()),
                       soundFont}),
         damaged + "font.pcx\\x00old\" of object 1 of resources.dat"},
        {"two fonts whose names differ in non-ASCII case only",
         GameDatafile({}, {DatafileObject("F\xC3\x96NT.pcx", "FONT", DamagedFontBody()),
                           DatafileObject("f\xC3\xB6nt.pcx", "FONT", font), soundFont}),
         repeated + "resources.dat/F\xC3\x96NT.pcx and resources.dat/f\xC3\xB6nt.pcx"},
        {"two fonts of one name", GameDatafile({}, {soundFont, damagedFont}),
         repeated + "resources.dat/font.pcx and resources.dat/font.pcx"},
        {"a sound copy of the font under a name of malformed UTF-8 that reads as a path",
         GameDatafile({DatafileObject("resources.dat\xC0\xAF"
                                      "font.pcx",
                                      "FONT", font)},
                      {damagedFont}),
         damaged + "resources.dat\\xC0\\xAFfont.pcx\" of object 1 of its top list"},
        {"a font of 0x110000 glyphs of a pixel",
         GameDatafile({}, {DatafileObject("font.pcx", "FONT",
                                          FontOfRanges({FontRange(0, 0x110000, 1, 1)}))}),
         damagedFontMessage},
        {"a font of a glyph more than a font may have",
         GameDatafile({}, {DatafileObject(
                              "font.pcx", "FONT",
                              FontOfRanges({FontRange(' ', orvel::MAX_FONT_GLYPHS + 1, 1, 1)}))}),
         damagedFontMessage},
        {"more objects than a datafile may hold, in a folder before the game's",
         GameDatafile({DatafileObject("extra.dat", "FILE",
                                      ObjectList(UnnamedObjects(orvel::MAX_DATAFILE_OBJECTS)))},
                      {soundFont}),
         "The game's data file is damaged in the objects of extra.dat"},
        {"more bytes of names than a datafile may hold, in a folder before the game's",
         GameDatafile({DatafileObject("extra.dat", "FILE", ObjectList(names))}, {soundFont}),
         "The game's data file is damaged in object " + std::to_string(names.size()) +
             " of extra.dat"},
    };
    LayOutGame(HOLDING_MACHINE);
    const fs::path datafile = folder / "tarnmoore.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(datafile, c.bytes);
        ProgramRun run(folder, config, {"-windowed"});
        ExpectEnd(run, 1);
        const std::string output = run.GetErrorOutput();
        EXPECT_NE(output.find(c.message + "\nFile: " + datafile.string()), std::string::npos)
            << output;
        EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(SettingsFile()));
    }
}

}  // namespace
