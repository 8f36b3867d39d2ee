#include "message_line.h"

#include <algorithm>
#include <cstdio>

#include "utf8_sequence.h"

namespace standin {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character at `index`, or 0 when the bytes there are
// not one.
std::size_t characterLength(const std::string &text, std::size_t index) {
    return dirbridge::utf8SequenceLength(reinterpret_cast<const unsigned char *>(text.data()) + index,
                                         text.size() - index);
}

// Escapes text[begin, end) onto `out`: C0 and C1 control characters, DEL and
// bytes that are not UTF-8 as \xHH.
void appendEscaped(const std::string &text, std::size_t begin, std::size_t end, std::string *out) {
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t index = begin; index < end;) {
        const unsigned char byte = static_cast<unsigned char>(text[index]);
        const std::size_t length = characterLength(text, index);
        const bool c1Control = byte == 0xC2 && length == 2 && static_cast<unsigned char>(text[index + 1]) < 0xA0;
        if (length == 0 || byte < 0x20 || byte == 0x7F || c1Control || index + length > end) {
            out->append("\\x").push_back(kHex[byte >> 4]);
            out->push_back(kHex[byte & 0xF]);
            ++index;
        } else {
            out->append(text, index, length);
            index += length;
        }
    }
}

}  // namespace

std::string messageLine(const std::string &text) {
    // Each byte escapes to at most 4, so a cut of the raw text to the limit
    // at both ends keeps all that the line can show.
    constexpr std::size_t kTail = kMaxMessageBytes / 3;
    constexpr std::size_t kHead = kMaxMessageBytes - kTail - 5;  // 5: " ... "
    std::string line;
    appendEscaped(text, 0, std::min(text.size(), kMaxMessageBytes + 1), &line);
    if (line.size() <= kMaxMessageBytes && text.size() <= kMaxMessageBytes) return line;
    // The head to a character boundary at most kHead bytes of escapes long.
    std::size_t headEnd = std::min(text.size(), kHead);
    std::string head;
    for (;;) {
        while (headEnd > 0 && headEnd < text.size() && isContinuation(static_cast<unsigned char>(text[headEnd]))) {
            --headEnd;
        }
        head.clear();
        appendEscaped(text, 0, headEnd, &head);
        if (head.size() <= kHead) break;
        --headEnd;
    }
    std::size_t tailBegin = text.size() > kTail ? text.size() - kTail : 0;
    std::string tail;
    for (;;) {
        while (tailBegin < text.size() && isContinuation(static_cast<unsigned char>(text[tailBegin]))) ++tailBegin;
        tail.clear();
        appendEscaped(text, tailBegin, text.size(), &tail);
        if (tail.size() <= kTail) break;
        ++tailBegin;
    }
    return head + " ... " + tail;
}

void reportLine(const std::string &text) {
    const std::string line = "DirectoryClient stand-in: " + messageLine(text) + "\n";
    std::fputs(line.c_str(), stderr);  // one write, so that lines of two threads never mix
}

}  // namespace standin
