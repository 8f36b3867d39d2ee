// The five queries written a second time for the fuzz targets, as plainly as
// the system's rules read, over the same directory the fuzz client serves.
// Shares no code with the library: byte strings in, byte strings out.
#ifndef DIRBRIDGE_TESTS_REFERENCE_H
#define DIRBRIDGE_TESTS_REFERENCE_H

#include <optional>
#include <string>
#include <vector>

#include "fuzz_client.h"

namespace reference {

// An argument's modified UTF-8 bytes; nullopt for a null argument.
using Argument = std::optional<std::string>;

// A Java answer: null, or the bytes of a String or of each element of a String[].
struct Answer {
    bool isNull = false;
    std::vector<std::string> texts;
    bool operator==(const Answer &other) const { return isNull == other.isNull && texts == other.texts; }
};

// The answer and the client calls that make it. A count of -1 is left open
// by the rules and not compared.
struct Expected {
    Answer answer;
    int opens = 0, nexts = 0, initializes = 0, currentIds = 0;
};

// The key and field rules.
std::string key(const std::string &argument, std::size_t width);
std::string field(const std::string &record, std::size_t offset, std::size_t width);
std::string normalised(std::string nameField);

Expected findFirstCode(const fuzzclient::Directory &directory, const Argument &scope, const Argument &secondCode);
Expected findSecondCode(const fuzzclient::Directory &directory, const Argument &scope, const Argument &firstCode);
Expected listFirstCodes(const fuzzclient::Directory &directory, const Argument &scope);
Expected listSecondCodes(const fuzzclient::Directory &directory, const Argument &scope);
Expected resolveEntry(const fuzzclient::Directory &directory, const Argument &name, const Argument &id);

}  // namespace reference

#endif
