#include "platform/message_text.h"

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// As the message window's font draws them: 6 pixels a character, but a "W"
// twice as wide, so that the wrapping is seen to measure rather than count.
int GlyphWidths(const std::string& line) {
    int width = 0;
    for (char c : line) {
        width += c == 'W' ? 12 : 6;
    }
    return width;
}

struct WrapCase {
    const char* label;
    std::string text;
    int maxWidth;
    std::vector<std::string> lines;
};

const WrapCase WRAP_CASES[] = {
    {"empty text", "", 60, {""}},
    {"short text", "Too short", 60, {"Too short"}},
    {"exactly as wide as a line", "exactly 10", 60, {"exactly 10"}},
    {"wrapped at spaces", "one two three four", 60, {"one two", "three four"}},
    {"spaces at a break dropped, others kept", "one  two    three", 60, {"one  two", "three"}},
    {"space just past the width", "abcdefghij klm", 60, {"abcdefghij", "klm"}},
    {"trailing spaces past the width", "one two     ", 60, {"one two"}},
    {"wide glyphs measured", "WWWWW WWWWW", 60, {"WWWWW", "WWWWW"}},
    {"path broken after its slashes",
     "levels/folder/aaaa/t.bbq",
     60,
     {"levels/", "folder/", "aaaa/t.bbq"}},
    {"path wrapped at a space first",
     "File: /home/u/levels/t.bbq",
     60,
     {"File:", "/home/u/", "levels/", "t.bbq"}},
    {"word without a break point",
     "abcdefghijklmnopqrstuvwxy",
     60,
     {"abcdefghij", "klmnopqrst", "uvwxy"}},
    {"leading slash is no break point", "/abcdefghijklmno", 60, {"/abcdefghi", "jklmno"}},
    {"indent is no break point", "   abcdefghij", 60, {"   abcdefg", "hij"}},
    {"own line breaks kept",
     "first\n\nthird line is long",
     60,
     {"first", "", "third line", "is long"}},
    {"final line break starts no line", "done\n", 60, {"done"}},
    {"glyph wider than a line", "abc", 3, {"a", "b", "c"}},
};

TEST(MessageTextTest, WrapsEachCase) {
    for (const WrapCase& c : WRAP_CASES) {
        EXPECT_EQ(WrapMessageText(c.text, c.maxWidth, GlyphWidths), c.lines) << c.label;
    }
}

// Random words, paths and line breaks, down to lines narrower than a glyph:
// no line is wider than allowed unless it holds a single glyph, the only
// empty lines are the text's own, and read together the lines hold the
// text's characters in their order, only spaces dropped at the breaks.
TEST(MessageTextTest, NoLineIsWiderAndNothingButSpacesIsLost) {
    std::mt19937 random(17);
    const std::string alphabet = "abcW/  \n";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> width(1, 200);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        for (int i = length(random); i > 0; --i) {
            text += alphabet[pick(random)];
        }
        const int maxWidth = width(random);
        const std::vector<std::string> lines = WrapMessageText(text, maxWidth, GlyphWidths);
        std::string kept;
        size_t emptyLines = 0;
        for (const std::string& line : lines) {
            if (line.size() > 1) {
                ASSERT_LE(GlyphWidths(line), maxWidth) << '"' << line << "\" of \"" << text << '"';
            }
            emptyLines += line.empty() ? 1 : 0;
            kept += line;
        }
        std::istringstream ownLines(text);
        size_t ownEmptyLines = text.empty() ? 1 : 0;
        for (std::string line; std::getline(ownLines, line);) {
            ownEmptyLines += line.empty() ? 1 : 0;
        }
        ASSERT_EQ(emptyLines, ownEmptyLines) << '"' << text << '"';
        std::string expected;
        for (char c : text) {
            if (c != ' ' && c != '\n') {
                expected += c;
            }
        }
        std::string found;
        for (char c : kept) {
            if (c != ' ') {
                found += c;
            }
        }
        ASSERT_EQ(found, expected) << '"' << text << '"';
    }
}

}  // namespace
