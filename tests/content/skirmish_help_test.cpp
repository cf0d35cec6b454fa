#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The words of a text, every run of white space one space.
std::string Words(const std::string& text) {
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The words that the drawing of a picture sets on it, line after line.
std::string WordsOfDrawing(const std::string& svg) {
    const std::regex line("<text[^>]*>([^<]*)</text>");
    std::string words;
    for (std::sregex_iterator it(svg.begin(), svg.end(), line), end; it != end; ++it) {
        words += (*it)[1].str() + " ";
    }
    return Words(words);
}

}  // namespace

// The skirmish screen's own help, set on its background picture, says where
// the list looks for user levels, in the words of the README: the folder
// "extra levels" in the folder the game was started from, not beside the
// game's data.
TEST(SkirmishHelpTest, SaysWhereUserLevelsGoAsTheReadmeDoes) {
    const std::string where = "the folder the game was started from";
    const std::string readme = Words(FileText(std::string(GEARHAVEN_SOURCE_DIR) + "/README.md"));
    ASSERT_NE(readme.find("every folder in `extra levels/` in " + where), std::string::npos);
    const std::string help = WordsOfDrawing(
        FileText(std::string(GEARHAVEN_ART_DIR) + "/frontend/svg/Skirmish_background.svg"));
    ASSERT_FALSE(help.empty());
    EXPECT_NE(help.find("go in \"extra levels\" in " + where), std::string::npos) << help;
}
