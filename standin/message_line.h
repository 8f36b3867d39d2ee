// The stand-in's messages: each one line on stderr that a terminal shows as
// it stands, whatever bytes the file name or the fault holds.
#ifndef DIRBRIDGE_STANDIN_MESSAGE_LINE_H
#define DIRBRIDGE_STANDIN_MESSAGE_LINE_H

#include <cstddef>
#include <string>

namespace standin {

// A message line holds at most this many bytes; a longer one keeps its start
// and its end (the file and the fault) around an elision.
constexpr std::size_t kMaxMessageBytes = 400;

// `text` as one line that a terminal shows as it stands: control characters
// and bytes that are not UTF-8 as \xHH escapes, at most kMaxMessageBytes.
std::string messageLine(const std::string &text);

// One line on stderr, "DirectoryClient stand-in: " and messageLine(text).
void reportLine(const std::string &text);

}  // namespace standin

#endif
