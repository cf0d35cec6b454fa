/*
 * Tests how a resource name is found: first as an object of the datafile set with SetDatafilePath,
 * each folder of the name becoming a nested ".dat" object, and otherwise as a loose file on disk.
 * The fixture builds a real nested datafile with the dat tool, so every lookup runs against real
 * objects, and TearDown clears the datafile path, which is global, so no test inherits another's.
 * OpenResource gives a stream, LoadDatafileObject the datafile object or the loose bytes, and
 * ReadResource the bytes. The tests cover the bounds these take, the errors they throw, and how
 * names are normalised and turned into object paths.
 */
#include "engine/resources/resource.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include <allegro.h>
#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/resources/bbq_image.h"
#include "tests/engine/byte_order.h"
#include "tests/engine/error_text.h"
#include "tests/engine/resource_bytes.h"
#include "tests/support/headless_allegro.h"
#include "tests/support/hostile_file.h"
#include "tests/support/temp_folder.h"

namespace {

using orvel::AccessInterfacePtr;
using orvel::IStreamPtr;

// SetUp packs IN_DATAFILE into sounds.dat; NOT_IN_DATAFILE exists only where a test writes it as a
// loose file.
const std::string IN_DATAFILE = "resources/sounds/sounds.txt";
const std::string NOT_IN_DATAFILE = "resources/sounds/other.txt";

// A mono 8-bit PCM wave file of four samples.
std::string TinyWave() {
    const std::string samples = "\x80\xC0\x80\x40";
    // The fmt fields in order: format tag 1 (PCM), one channel, 11025 frames a second, 11025 bytes
    // a second, one byte per frame, and 8 bits per sample.
    std::string fmt = LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(11025, 4) +
                      LittleEndian(11025, 4) + LittleEndian(1, 2) + LittleEndian(8, 2);
    // Each chunk is a four-character id, a 4-byte little-endian size, then its body.
    std::string body = "WAVEfmt " + LittleEndian(uint32_t(fmt.size()), 4) + fmt + "data" +
                       LittleEndian(uint32_t(samples.size()), 4) + samples;
    // The RIFF size counts everything after it, so it includes the "WAVE" id at the front of the
    // body.
    return "RIFF" + LittleEndian(uint32_t(body.size()), 4) + body;
}

void RunDat(const std::string& arguments) {
    // The tool's output is discarded, so only its exit status is checked, and a failure reports
    // the whole command.
    const std::string command = "dat -k " + arguments + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string ReadStream(const IStreamPtr& stream) {
    // Reads to the end of the stream, which leaves eofbit set; this is why the seeking test calls
    // clear() before each further seek.
    return std::string(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
}

// Runs in a fresh folder holding "game.dat" made with the datafile tool:
// resources.dat/top.txt, resources.dat/sounds.dat/sounds.txt and a sample
// resources.dat/sounds.dat/beep.wav. No loose resource exists at the start.
class ResourceTest : public ::testing::Test {
protected:
    // Order matters: the dat tool adds a file as it is at that moment, so sounds.dat must be
    // complete before it goes into resources.dat, and resources.dat before game.dat. DATA stores
    // plain bytes, SAMP stores the wave as a sample object, and FILE nests one datafile in
    // another. The sources sit under "stage", so no loose "resources" file exists.
    void SetUp() override {
        EnsureHeadlessAllegro();
        WriteFile("stage/sounds/sounds.txt", "datafile sounds");
        WriteFile("stage/sounds/beep.wav", TinyWave());
        WriteFile("stage/top.txt", "datafile top");
        RunDat("-t DATA -a sounds.dat stage/sounds/sounds.txt");
        RunDat("-t SAMP -a sounds.dat stage/sounds/beep.wav");
        RunDat("-t DATA -a resources.dat stage/top.txt");
        RunDat("-t FILE -a resources.dat sounds.dat");
        RunDat("-t FILE -a game.dat resources.dat");
    }
    // The datafile path is global, so it is reset after every test.
    void TearDown() override { orvel::ClearDatafilePath(); }

    // Members are constructed before SetUp runs, so every file SetUp writes goes into this test's
    // fresh folder.
    TempFolder folder;
};

// `expected` is either the bytes the lookup returns or the error text it throws; a text that
// starts with "File Not Found" marks an error case.
struct LookupCase {
    const char* label;
    bool useDatafile;
    std::string name;
    bool loosePresent;
    std::string expected;
};

TEST_F(ResourceTest, LooksInTheDatafileFirstThenAtTheLooseFile) {
    const LookupCase cases[] = {
        {"datafile has it, loose too", true, IN_DATAFILE, true, "datafile sounds"},
        {"datafile has it, no loose", true, IN_DATAFILE, false, "datafile sounds"},
        {"datafile lacks it, loose", true, NOT_IN_DATAFILE, true, "loose other"},
        {"datafile lacks it, no loose", true, NOT_IN_DATAFILE, false,
         "File Not Found: resources/sounds/other.txt"},
        {"no datafile, loose", false, IN_DATAFILE, true, "loose sounds"},
        {"no datafile, no loose", false, IN_DATAFILE, false,
         "File Not Found: resources/sounds/sounds.txt"},
        {"top folder of the datafile", true, "resources/top.txt", false, "datafile top"},
        {"current-folder component", true, "./resources/sounds/./sounds.txt", false,
         "datafile sounds"},
        {"parent-folder component", true, "resources/music/../sounds/sounds.txt", false,
         "datafile sounds"},
        {"normalised name in the error", true, "resources/./sounds/x/../other.txt", false,
         "File Not Found: resources/sounds/other.txt"},
    };
    // Each case first removes the loose files and clears the datafile path, so nothing carries
    // over from the case before.
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.label);
        boost::filesystem::remove_all("resources");
        if (c.loosePresent) {
            WriteFile(IN_DATAFILE, "loose sounds");
            WriteFile(NOT_IN_DATAFILE, "loose other");
        }
        orvel::ClearDatafilePath();
        if (c.useDatafile) {
            orvel::SetDatafilePath("game.dat");
        }
        // rfind from position 0 returns 0 only when `expected` starts with "File Not Found", so
        // this is a prefix test.
        const bool found = c.expected.rfind("File Not Found", 0) != 0;
        if (found) {
            // Both entry points must agree on every case, found or not.
            EXPECT_EQ(ReadStream(orvel::OpenResource(c.name)), c.expected);
            EXPECT_EQ(ReadAccess(orvel::LoadDatafileObject(c.name)), c.expected);
        } else {
            EXPECT_EQ(ErrorText([&] { orvel::OpenResource(c.name); }), c.expected);
            EXPECT_EQ(ErrorText([&] { orvel::LoadDatafileObject(c.name); }), c.expected);
        }
    }
}

// An object found in the datafile keeps that object and leaves `bytes` empty; a loose file gives a
// null `object` and its bytes.
TEST_F(ResourceTest, KeepsTheDatafileObjectOrTheLooseBytes) {
    WriteFile(NOT_IN_DATAFILE, "loose other");
    orvel::SetDatafilePath("game.dat");

    const AccessInterfacePtr fromDatafile = orvel::LoadDatafileObject(IN_DATAFILE);
    ASSERT_TRUE(fromDatafile->object);
    EXPECT_EQ(fromDatafile->object->type, DAT_DATA);
    EXPECT_TRUE(fromDatafile->bytes.empty());

    const AccessInterfacePtr fromDisk = orvel::LoadDatafileObject(NOT_IN_DATAFILE);
    EXPECT_FALSE(fromDisk->object);
    EXPECT_EQ(ReadAccess(fromDisk), "loose other");
}

TEST_F(ResourceTest, OnlyPlainDataObjectsAreStreams) {
    orvel::SetDatafilePath("game.dat");

    const AccessInterfacePtr sample = orvel::LoadDatafileObject("resources/sounds/beep.wav");
    ASSERT_TRUE(sample->object);
    EXPECT_EQ(sample->object->type, DAT_SAMPLE);
    // The sample holds four one-byte frames, so its length is 4.
    EXPECT_EQ(static_cast<SAMPLE*>(sample->object->dat)->len, 4u);

    // The error names the datafile by its absolute path, so the expected text is built from the
    // current folder.
    const std::string datafile = (boost::filesystem::current_path() / "game.dat").string();
    EXPECT_EQ(ErrorText([] { orvel::OpenResource("resources/sounds/beep.wav"); }),
              "Invalid File Format.\nObject: resources.dat/sounds.dat/beep.wav\nFile: " + datafile);
    // A nested datafile is an object too, but no stream, and no object that
    // the game loads either.
    EXPECT_EQ(ErrorText([] { orvel::OpenResource("resources.dat"); }),
              "Invalid File Format.\nObject: resources.dat\nFile: " + datafile);
    // LoadDatafileObject refuses a nested datafile just as OpenResource does.
    EXPECT_EQ(ErrorText([] { orvel::LoadDatafileObject("resources/sounds.dat"); }),
              "Invalid File Format.\nObject: resources.dat/sounds.dat\nFile: " + datafile);
}

// A reader that finds a resource's bytes not of their format names the
// datafile's object and the datafile, or the loose file, and no line.
TEST_F(ResourceTest, BytesNotOfTheirFormatNameWhereTheyCameFrom) {
    // ReadBbqFrame is given text bytes, so it fails on their format rather than on the lookup.
    orvel::SetDatafilePath("game.dat");
    WriteFile(NOT_IN_DATAFILE, "loose other");
    orvel::FrameSheet sheet;
    orvel::PixelBuffer buffer;
    EXPECT_EQ(ErrorText([&] { orvel::ReadBbqFrame(sheet, IN_DATAFILE, buffer); }),
              "Invalid File Format.\nObject: resources.dat/sounds.dat/sounds.txt\nFile: " +
                  (boost::filesystem::current_path() / "game.dat").string());
    // A loose file is named by the name it was looked up under, with no Object line.
    EXPECT_EQ(ErrorText([&] { orvel::ReadBbqFrame(sheet, NOT_IN_DATAFILE, buffer); }),
              "Invalid File Format.\nFile: resources/sounds/other.txt");
}

// Readers of music find the size by seeking to the end and back.
TEST_F(ResourceTest, ADatafileStreamSeeksWithinItsBytes) {
    // "datafile sounds" is 15 bytes, so the end is at 15, and 6 back from there is offset 9, where
    // "sounds" starts.
    orvel::SetDatafilePath("game.dat");
    const IStreamPtr stream = orvel::OpenResource(IN_DATAFILE);
    stream->seekg(0, std::ios::end);
    EXPECT_EQ(stream->tellg(), std::streampos(15));
    stream->seekg(-6, std::ios::cur);
    EXPECT_EQ(ReadStream(stream), "sounds");
    stream->clear();
    stream->seekg(9);
    EXPECT_EQ(ReadStream(stream), "sounds");
    stream->clear();
    // Offset 16 lies past the 15 bytes, so the seek fails.
    stream->seekg(16);
    EXPECT_TRUE(stream->fail());
}

TEST_F(ResourceTest, MissingDatafileIsRefusedAndTheOldOneKept) {
    orvel::SetDatafilePath("game.dat");
    EXPECT_EQ(ErrorText([] { orvel::SetDatafilePath("missing.dat"); }),
              "File Not Found: missing.dat");
    // The refused path leaves the previous datafile in use.
    EXPECT_EQ(orvel::GetDatafilePath(), "game.dat");
}

TEST_F(ResourceTest, LooseFilesAreReadAsBinaryAndAfreshOnEveryCall) {
    // The length is given explicitly because the literal holds a NUL, which would otherwise end
    // the string. The CR LF, the NUL and the 0xFF byte would each be altered or cut off by a
    // text-mode read.
    const std::string binary("line\r\n\0\xFF end", 11);
    WriteFile("resources/data.bin", binary);
    EXPECT_EQ(ReadStream(orvel::OpenResource("resources/data.bin")), binary);

    // Overwriting the file between calls shows that no earlier read is kept.
    WriteFile("resources/data.bin", "changed");
    EXPECT_EQ(ReadStream(orvel::OpenResource("resources/data.bin")), "changed");
    EXPECT_EQ(ReadAccess(orvel::LoadDatafileObject("resources/data.bin")), "changed");
}

// Nothing put in a loose file's place blocks, or is read past its bound:
// each is refused by name, and no more than the bound is ever read.
TEST_F(ResourceTest, WhatIsNoRegularFileOrTooLargeIsRefusedUnread) {
    // The bound of 64 is the number quoted in the "File Too Large" message.
    const uint64_t bound = 64;
    const std::string name = "resources/hostile.bin";
    for (const HostileFileCase& c : HOSTILE_FILES) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(MakeHostileFile(name, c.kind, bound));
        // A sparse file over the limit is refused for its size; every other hostile kind is
        // refused as not a regular file.
        const std::string expected =
            c.kind == HostileFile::SPARSE_OVER_LIMIT
                ? "File Too Large: more than 64 bytes, the most the game reads of its kind.\n"
                  "File: " +
                      name
                : "Not a Regular File: " + name +
                      "\nIt is a folder, a FIFO or a device; only a regular file can be read.";
        EXPECT_EQ(ErrorText([&] { orvel::ReadResource(name, bound); }), expected);
        EXPECT_EQ(ErrorText([&] { orvel::OpenResource(name, bound); }), expected);
        EXPECT_EQ(ErrorText([&] { orvel::LoadDatafileObject(name, bound); }), expected);
    }
}

// The bound is inclusive: 64 bytes pass a bound of 64, and a bound of 63 throws.
TEST_F(ResourceTest, AFileAtItsBoundIsReadWhole) {
    WriteFile(NOT_IN_DATAFILE, std::string(64, 'x'));
    EXPECT_EQ(orvel::ReadResource(NOT_IN_DATAFILE, 64).size(), 64u);
    EXPECT_THROW(orvel::ReadResource(NOT_IN_DATAFILE, 63), orvel::ExceptionFileTooLarge);
}

// The datafile's objects are bounded as loose files are, before they are read.
TEST_F(ResourceTest, ADatafileObjectOverTheBoundIsRefusedUnread) {
    // The object is 15 bytes, so a bound of 14 is refused by ReadResource and LoadDatafileObject,
    // while a bound of 15 lets the whole object be streamed.
    orvel::SetDatafilePath("game.dat");
    const std::string datafile = (boost::filesystem::current_path() / "game.dat").string();
    const std::string expected =
        "File Too Large: more than 14 bytes, the most the game reads of its kind.\n"
        "Object: resources.dat/sounds.dat/sounds.txt\nFile: " +
        datafile;
    EXPECT_EQ(ErrorText([] { orvel::ReadResource(IN_DATAFILE, 14); }), expected);
    EXPECT_EQ(ErrorText([] { orvel::LoadDatafileObject(IN_DATAFILE, 14); }), expected);
    EXPECT_EQ(ReadStream(orvel::OpenResource(IN_DATAFILE, 15)), "datafile sounds");
}

// The datafile is opened without blocking too: a FIFO in its place is named
// for what it is, and the one in use is kept.
TEST_F(ResourceTest, ADatafileThatIsNoRegularFileIsRefused) {
    orvel::SetDatafilePath("game.dat");
    // Each kind is refused in turn, and game.dat stays in use after both.
    for (const HostileFile kind : {HostileFile::FIFO, HostileFile::FOLDER}) {
        ASSERT_TRUE(MakeHostileFile("other.dat", kind, 0));
        EXPECT_EQ(ErrorText([] { orvel::SetDatafilePath("other.dat"); }),
                  "Not a Regular File: other.dat\nIt is a folder, a FIFO or a device; only a "
                  "regular file can be read.");
        EXPECT_EQ(orvel::GetDatafilePath(), "game.dat");
    }
}

TEST(ResourceNameTest, DatafileObjectPathInsertsDatBeforeEachSlash) {
    // Every "/" gets ".dat" in front, a trailing one included; a name with no slash, or an empty
    // name, is returned unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"resources/sounds/sounds.txt", "resources.dat/sounds.dat/sounds.txt"},
        {"resources/StateMachine.txt", "resources.dat/StateMachine.txt"},
        {"font.pcx", "font.pcx"},
        {"", ""},
        {"a/b/c/d", "a.dat/b.dat/c.dat/d"},
        // The search resumes two characters after a handled "/".
        {"a//b", "a.dat//b"},
        {"a/b/", "a.dat/b.dat/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvel::DatafileObjectPath(c.first), c.second) << c.first;
    }
}

TEST(ResourceNameTest, NormalisingDropsCurrentAndResolvedParentFolders) {
    // A leading ".." has no folder before it to cancel, so it stays; in "x/../../y" the first ".."
    // cancels x and the second remains.
    const std::pair<std::string, std::string> cases[] = {
        {"x/./y", "x/y"},         {"x/z/../y", "x/y"}, {"./x/y", "x/y"},      {"x/y", "x/y"},
        {"x/a/b/../../y", "x/y"}, {"../x", "../x"},    {"x/../../y", "../y"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvel::NormaliseResourceName(c.first), c.second) << c.first;
    }
}

}  // namespace
