#pragma once

#include <functional>
#include <string>
#include <vector>

// The width in pixels of a line of text as it will be drawn.
typedef std::function<int(const std::string& line)> TextWidthFunction;

// The lines in which a message window shows `text`: the text's own lines (a
// final line break starts no empty line), each broken further until no line
// is wider than `maxWidth`. A line breaks at its last space that leaves the
// start within the width, the spaces at the break dropped. A word wider than a
// line (a long path) breaks after its last "/" that fits and otherwise after
// as many characters as fit, at least one. Nothing else of the text changes.
// Empty text gives one empty line.
std::vector<std::string> WrapMessageText(const std::string& text, int maxWidth,
                                         const TextWidthFunction& width);
