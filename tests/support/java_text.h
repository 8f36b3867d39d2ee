// Java text as the VM handles it, written for the tests apart from the
// library: the modified UTF-8 form of a string (what GetStringUTFChars
// delivers, what NewStringUTF accepts) and the result string that record
// bytes must give.
#ifndef DIRBRIDGE_TESTS_JAVA_TEXT_H
#define DIRBRIDGE_TESTS_JAVA_TEXT_H

#include <string>

namespace javatext {

// The modified UTF-8 form of UTF-16 text: U+0000 as C0 80, and every code
// unit on its own (a surrogate pair takes six bytes). Never holds a zero byte.
std::string encode(const std::u16string &text);

// True, with the text, when the bytes are well-formed modified UTF-8 without
// a zero byte: 01..7F, C0 80, the shortest two- and three-byte forms.
bool decodeStrict(const std::string &bytes, std::u16string *text);

// The result string the library answers for record bytes: each well-formed
// sequence gives its character, each other byte the character of its value.
std::u16string resultText(const std::string &bytes);

// ASCII text as UTF-16, for writing expectations.
std::u16string ascii(const std::string &text);

}  // namespace javatext

#endif
