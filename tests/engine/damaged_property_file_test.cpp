// Damaged content files: every syntax error names the file it was found in,
// beside the message and the line, whichever file the game was reading.
#include "engine/core/property_file.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "engine/core/exception.h"
#include "error_text.h"
#include "property_file_text.h"

using namespace orvel;

namespace {

// A folder of its own for the files of one test, removed with it.
class DamagedFiles : public ::testing::Test {
protected:
    DamagedFiles()
        : folder(boost::filesystem::temp_directory_path() /
                 boost::filesystem::unique_path("damaged_property_files_%%%%%%")) {
        boost::filesystem::create_directories(folder);
    }
    ~DamagedFiles() override { boost::filesystem::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    const boost::filesystem::path folder;
};

TEST_F(DamagedFiles, EveryErrorNamesTheFileAfterItsMessageAndLine) {
    const struct {
        const char* file;
        std::string text;
        std::string message;
        int line;
    } cases[] = {
        {"StateMachine.txt", "struct states {\n\tstruct Menu {\n\t\tstrin screen: \"m\"\n\t}\n}\n",
         INVALID_ELEMENT, 3},
        {"objectfile1.txt", "struct tank {\n\tint armour 40\n}\n", "Missing colon.", 2},
        {"materials1.txt", "list string materialGroupIDs {\n\t\"ground\"\n\t12\n}\n",
         INVALID_LIST_ELEMENT, 3},
        {"Tutorial.txt", "struct text {\n\tstring first: \"Fly up\n}\n", "Missing quote.", 2},
        {"Level1.txt", "int a: 1\nbogus\n", INVALID_ELEMENT, 2},
        // Left open at the end of the file: the message says so.
        {"materials1.txt", "list struct materialProperties {\n\t{\n\t\tint a: 1\n\t}\n",
         INVALID_LIST_ELEMENT + " The list is still open at the end of the file.", 5},
        {"materials1.txt", "list list int grid {\n\t{\n\t\t1\n",
         INVALID_LIST_ELEMENT + " The list is still open at the end of the file.", 4},
        {"StateMachine.txt", "struct states {\n\tstruct Menu {\n\t}\n// the end\n",
         INVALID_ELEMENT + " The struct is still open at the end of the file.", 5},
        // Past the reader's depth limit: the message says so.
        {"deep.txt", Repeated("struct s {\n", 501),
         INVALID_ELEMENT + " Braces nest deeper than 500 levels.", 502},
        {"deep.txt", "list " + Repeated("list ", 500) + "int l {\n" + Repeated("{\n", 500),
         INVALID_LIST_ELEMENT + " Braces nest deeper than 500 levels.", 502},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.file, c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(
            ErrorText([&] { LoadPropertyFile(path); }),
            "Syntax Error: " + c.message + "\nLine:" + std::to_string(c.line) + "\nFile: " + path);
        try {
            LoadPropertyFile(path);
        } catch (const ExceptionSyntax& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
            EXPECT_EQ(e.GetLine(), c.line);
            EXPECT_EQ(e.GetFile().string(), path);
        }
    }
}

TEST(DamagedText, ATextIsNamedAsItsReaderNamesIt) {
    EXPECT_EQ(ErrorText([] { ParsePropertyString("int a 1\n", "settings.txt"); }),
              "Syntax Error: Missing colon.\nLine:1\nFile: settings.txt");
    std::istringstream stream("string s: \"a\n");
    EXPECT_EQ(ErrorText([&] { ParsePropertyStream(stream, "download/level.txt"); }),
              "Syntax Error: Missing quote.\nLine:1\nFile: download/level.txt");
    // A text without a name keeps the bare message and line.
    EXPECT_EQ(ErrorText([] { ParsePropertyString("int a 1\n", ""); }),
              "Syntax Error: Missing colon.\nLine:1");
}

}  // namespace
