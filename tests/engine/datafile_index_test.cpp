#include "engine/resources/datafile_index.h"

#include <string>
#include <vector>

#include <allegro.h>
#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "engine/core/exception.h"
#include "engine/resources/resource.h"
#include "tests/engine/error_text.h"
#include "tests/engine/resource_bytes.h"
#include "tests/support/crafted_datafile.h"
#include "tests/support/headless_allegro.h"
#include "tests/support/temp_folder.h"

namespace {

// "resources.dat" holding the objects `resources`, after the top objects
// `before`.
std::string ResourcesAfter(const std::vector<std::string>& before,
                           const std::vector<std::string>& resources) {
    std::vector<std::string> top = before;
    top.push_back(DatafileObject("resources.dat", "FILE", ObjectList(resources)));
    return CraftedDatafile(top);
}

std::string GameDatPath() { return (boost::filesystem::current_path() / "game.dat").string(); }

class DatafileIndexTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureHeadlessAllegro(); }
    void TearDown() override { orvel::ClearDatafilePath(); }

    TempFolder folder;
};

// Crafted datafiles in which the object that a lookup by the index finds is
// not the one that the library finds by its own name rules: each is refused
// at start, naming the datafile and the object, before any member is read.
TEST_F(DatafileIndexTest, NamesTheLibraryWouldResolveOtherwiseAreRefused) {
    const std::string damagedFont = DatafileObject("font.pcx", "FONT", DamagedFontBody());
    const std::string damaged = DAMAGED_NAME_MESSAGE;
    const std::string repeated = REPEATED_NAME_MESSAGE;
    const struct {
        const char* label;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a top name holding \"/\" before the folder it names",
         ResourcesAfter({DatafileObject("resources.dat/font.pcx", "FONT", FontBody())},
                        {damagedFont}),
         damaged + "resources.dat/font.pcx\" of object 1 of its top list"},
        {"a top name holding \"#\"",
         ResourcesAfter({DatafileObject("resources.dat#font.pcx", "FONT", FontBody())},
                        {damagedFont}),
         damaged + "resources.dat#font.pcx\" of object 1 of its top list"},
        {"a name holding a NUL byte",
         ResourcesAfter(
             {}, {DatafileObject(std::string("font.pcx\0old", 12), "FONT", DamagedFontBody()),
                  DatafileObject("font.pcx", "FONT", FontBody())}),
         damaged + "font.pcx\\x00old\" of object 1 of resources.dat"},
        {"a name whose bytes the library reads as \"/\"",
         ResourcesAfter({DatafileObject("resources.dat\xC0\xAF"
                                        "font.pcx",
                                        "FONT", FontBody())},
                        {damagedFont}),
         damaged + "resources.dat\\xC0\\xAFfont.pcx\" of object 1 of its top list"},
        {"an empty name", ResourcesAfter({}, {DatafileObject("", "DATA", "x")}),
         damaged + "\" of object 1 of resources.dat"},
        {"names equal but for non-ASCII case",
         ResourcesAfter({}, {DatafileObject("F\xC3\x96NT.pcx", "FONT", DamagedFontBody()),
                             DatafileObject("f\xC3\xB6nt.pcx", "FONT", FontBody())}),
         repeated + "resources.dat/F\xC3\x96NT.pcx and resources.dat/f\xC3\xB6nt.pcx"},
        {"names equal but for ASCII case",
         CraftedDatafile(
             {DatafileObject("a.dat", "FILE", ObjectList({DatafileObject("one.txt", "DATA", "1")})),
              DatafileObject("A.DAT", "FILE",
                             ObjectList({DatafileObject("two.txt", "DATA", "2")}))}),
         repeated + "a.dat and A.DAT"},
        {"names the library reads alike from malformed UTF-8",
         ResourcesAfter(
             {}, {DatafileObject("a\xC3.txt", "DATA", "1"), DatafileObject("a^.txt", "DATA", "2")}),
         repeated + "resources.dat/a\\xC3.txt and resources.dat/a^.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("game.dat", c.bytes);
        EXPECT_EQ(ErrorText([] { orvel::SetDatafilePath("game.dat"); }),
                  c.message + "\nFile: " + GameDatPath());
        EXPECT_EQ(orvel::GetDatafilePath(), "");
    }
}

// The folders "a.dat" and "b.dat" holding the objects `a` and `b`: lists
// that pass the bounds on a datafile's structure only when counted together.
std::string TwoFolders(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return CraftedDatafile({DatafileObject("a.dat", "FILE", ObjectList(a)),
                            DatafileObject("b.dat", "FILE", ObjectList(b))});
}

// `objects` with one more at the end.
std::vector<std::string> With(std::vector<std::string> objects, const std::string& last) {
    objects.push_back(last);
    return objects;
}

// An empty object of plain data without a name, carrying `count` empty
// properties of another kind.
std::string ObjectWithProperties(uint32_t count) {
    std::string object;
    for (uint32_t i = 0; i < count; ++i) {
        object += PropertyChunk("NOTE", "");
    }
    return object + UnnamedObjects(1).front();
}

// The objects and the names' bytes of two folders together, the folders' own
// "a.dat" and "b.dat" included.
const uint32_t FOLDER_OBJECTS = (orvel::MAX_DATAFILE_OBJECTS - 2) / 2;
const uint64_t FOLDER_NAME_BYTES = (orvel::MAX_DATAFILE_NAME_BYTES - 10) / 2;

// Datafiles that hold more objects, or more bytes of names, than a datafile
// may: each list within the bounds, the nested lists together past them.
// Each is refused at start where the bound is passed, before the index
// grows with the objects beyond it.
TEST_F(DatafileIndexTest, ObjectsAndNamesPastTheBoundsAreRefused) {
    const std::vector<std::string> lastNames = ObjectsOfNameBytes(FOLDER_NAME_BYTES + 1);
    const std::string damaged = "The game's data file is damaged ";
    const struct {
        const char* label;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"one object more than a datafile may hold",
         TwoFolders(UnnamedObjects(FOLDER_OBJECTS), UnnamedObjects(FOLDER_OBJECTS + 1)),
         damaged + "in the objects of b.dat"},
        {"objects and properties other than names, one more than a datafile may hold",
         TwoFolders(UnnamedObjects(FOLDER_OBJECTS), {ObjectWithProperties(FOLDER_OBJECTS)}),
         damaged + "in object 1 of b.dat"},
        {"one byte of names more than a datafile may hold",
         TwoFolders(ObjectsOfNameBytes(FOLDER_NAME_BYTES), lastNames),
         damaged + "in object " + std::to_string(lastNames.size()) + " of b.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("game.dat", c.bytes);
        EXPECT_EQ(ErrorText([] { orvel::SetDatafilePath("game.dat"); }),
                  c.message + "\nFile: " + GameDatPath());
        EXPECT_EQ(orvel::GetDatafilePath(), "");
    }
}

// Datafiles that reach the bounds and no further are taken, and their last
// objects are found.
TEST_F(DatafileIndexTest, ObjectsAndNamesUpToTheBoundsAreTaken) {
    const std::string last = DatafileObject("last.txt", "DATA", "last");
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"as many objects as a datafile may hold",
         TwoFolders(UnnamedObjects(FOLDER_OBJECTS),
                    With(UnnamedObjects(FOLDER_OBJECTS - 1), last))},
        {"as many bytes of names as a datafile may hold",
         TwoFolders(ObjectsOfNameBytes(FOLDER_NAME_BYTES),
                    With(ObjectsOfNameBytes(FOLDER_NAME_BYTES - 8), last))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("game.dat", c.bytes);
        orvel::SetDatafilePath("game.dat");
        EXPECT_EQ(ReadAccess(orvel::LoadDatafileObject("b/last.txt")), "last");
    }
}

// Lookups fold case as the library does, non-ASCII letters included.
TEST_F(DatafileIndexTest, NamesCompareAsTheLibraryComparesThem) {
    WriteFile("game.dat", ResourcesAfter({}, {DatafileObject("\xC3\x84pfel.txt", "DATA", "fruit"),
                                              DatafileObject("Note.txt", "DATA", "note")}));
    orvel::SetDatafilePath("game.dat");
    EXPECT_EQ(ReadAccess(orvel::LoadDatafileObject("RESOURCES/note.TXT")), "note");
    EXPECT_EQ(ReadAccess(orvel::LoadDatafileObject("resources/\xC3\xA4pfel.txt")), "fruit");
}

// The font is made from the bytes that were checked, read once through the
// index's own open file: the library never opens the datafile by its name.
TEST_F(DatafileIndexTest, AFontIsMadeFromTheCheckedBytes) {
    WriteFile("game.dat", ResourcesAfter({}, {DatafileObject("font.pcx", "FONT", FontBody())}));
    orvel::SetDatafilePath("game.dat");
    boost::filesystem::rename("game.dat", "moved.dat");

    const orvel::AccessInterfacePtr font = orvel::LoadDatafileObject("resources/font.pcx");
    ASSERT_TRUE(font->object);
    ASSERT_EQ(font->object->type, DAT_FONT);
    EXPECT_EQ(text_height(static_cast<FONT*>(font->object->dat)), 2);
    EXPECT_EQ(text_length(static_cast<FONT*>(font->object->dat), "AB"), 16);
}

}  // namespace
