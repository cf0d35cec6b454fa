#include "platform/message_text.h"

#include <algorithm>
#include <sstream>

namespace {

// How many characters at the start of `line` are at most `maxWidth` wide.
size_t FittingLength(const std::string& line, int maxWidth, const TextWidthFunction& width) {
    size_t length = 0;
    while (length < line.size() && width(line.substr(0, length + 1)) <= maxWidth) {
        ++length;
    }
    return length;
}

// Appends `line` to `lines` in pieces no wider than `maxWidth`. A line's
// leading spaces (an indent) are never taken for a place to break.
void AppendWrapped(std::string line, int maxWidth, const TextWidthFunction& width,
                   std::vector<std::string>& lines) {
    for (;;) {
        const size_t fitting = FittingLength(line, maxWidth, width);
        if (fitting == line.size()) {
            lines.push_back(line);
            return;
        }
        const size_t start = line.find_first_not_of(' ');
        const size_t space = line.rfind(' ', fitting);
        const size_t slash = fitting > 0 ? line.rfind('/', fitting - 1) : std::string::npos;
        size_t end = 0;   // of the piece that goes on this line
        size_t next = 0;  // where the rest begins
        if (space != std::string::npos && space > start) {
            end = line.find_last_not_of(' ', space) + 1;
            next = line.find_first_not_of(' ', space);
        } else if (slash != std::string::npos && slash > start) {
            end = next = slash + 1;
        } else {
            end = next = std::max(fitting, size_t(1));
        }
        lines.push_back(line.substr(0, end));
        if (next >= line.size()) {
            return;
        }
        line.erase(0, next);
    }
}

}  // namespace

std::vector<std::string> WrapMessageText(const std::string& text, int maxWidth,
                                         const TextWidthFunction& width) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        AppendWrapped(line, maxWidth, width, lines);
    }
    if (lines.empty()) {
        lines.push_back(std::string());
    }
    return lines;
}
