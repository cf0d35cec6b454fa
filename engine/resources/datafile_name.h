#pragma once

#include <string>

namespace orvel {

// How the game library reads the names of a datafile's objects. It reads a
// name up to its first NUL byte, takes "/" and "#" in a path as the ends of
// names, reads the bytes as UTF-8 (a malformed sequence becomes "^") and
// compares names without regard to case, non-ASCII letters included.

// The name as the library compares it: each character as the library reads
// it, lower-cased as the library does it, so that two names the library
// takes for one have the same key. False for an empty name, which would
// leave two "/" side by side in a path, and when the library would not read
// the name as one whole name: it holds a NUL byte or a sequence read as NUL
// (the library's name would end there), or a character that the library
// takes for the end of a name in a path.
bool DatafileNameKey(const std::string& name, std::u32string& key);

// The name for a message, readable whatever its bytes: well-formed UTF-8 is
// kept as it is; each byte of a control character (a NUL above all) and each
// byte that starts no well-formed UTF-8 sequence is shown as "\xNN".
std::string PrintableName(const std::string& name);

}  // namespace orvel
