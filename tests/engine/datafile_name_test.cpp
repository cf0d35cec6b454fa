#include "engine/resources/datafile_name.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A name from a crafted datafile goes into a message: well-formed UTF-8 is
// shown as it is, and every byte that a terminal would not show as written
// is shown as "\xNN", so the message stays readable and prints only text.
TEST(PrintableNameTest, ShowsWellFormedUtf8AndEscapesEveryOtherByte) {
    const struct {
        const char* label;
        std::string name;
        std::string printable;
    } cases[] = {
        {"ASCII", "font.pcx", "font.pcx"},
        {"two-, three- and four-byte characters", "\xC3\x84pfel \xE2\x82\xAC \xF0\x9F\x8E\xB2",
         "\xC3\x84pfel \xE2\x82\xAC \xF0\x9F\x8E\xB2"},
        {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"a NUL byte", std::string("font.pcx\0old", 12), "font.pcx\\x00old"},
        {"an escape sequence", "\x1B[2Jname\x7F", "\\x1B[2Jname\\x7F"},
        {"a C1 control character",
         "a\xC2\x9B"
         "2Jb",
         "a\\xC2\\x9B2Jb"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a sequence cut short by another character", "a\xC3.txt", "a\\xC3.txt"},
        {"a sequence cut short by the end", "a\xE2\x82", "a\\xE2\\x82"},
        {"an overlong \"/\"",
         "a\xC0\xAF"
         "b",
         "a\\xC0\\xAFb"},
        {"an overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past the last code point", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"bytes never in UTF-8", "\xFE\xFF", "\\xFE\\xFF"},
        {"a bad byte before a good character", "\xFF\xC3\xA9", "\\xFF\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(orvel::PrintableName(c.name), c.printable);
    }
}

}  // namespace
