#pragma once

#include <string>

// What the tests of the property-file reader share: the messages of its
// syntax errors, and texts long and deep enough to reach its limits.

inline const std::string INVALID_ELEMENT =
    "Invalid element.  Expected primitive (float, int, string, etc), struct or list.";
inline const std::string INVALID_LIST_ELEMENT =
    "Invalid list element. Expected literal value of the type declared with the list.";

// `count` copies of `text`, one after the other.
inline std::string Repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}
