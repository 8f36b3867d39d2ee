// The key and field rules and the reading of record bytes as Java text.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "modified_utf8.h"
#include "native_frame.h"

using namespace dirbridge;

namespace {

std::string keyText(const FixedKey<8> &key) { return std::string(reinterpret_cast<const char *>(key.bytes), 9); }

std::string fieldText(const ExtractedField<8> &field) {
    return std::string(reinterpret_cast<const char *>(field.bytes), 9);
}

struct PadCase {
    const char *argument;  // modified UTF-8, as GetStringUTFChars gives it
    std::string key;       // all 9 bytes
};

TEST(PadKey, CutsAtTheWidthAndFillsWithBlanks) {
    const PadCase cases[] = {
        {"", std::string("        \0", 9)},
        {"B7", std::string("B7      \0", 9)},
        {"ABCDEFGH", std::string("ABCDEFGH\0", 9)},
        {"ABCDEFGHIJ", std::string("ABCDEFGH\0", 9)},
        {"ABCDEF\xC3\xA9", std::string("ABCDEF\xC3\xA9\0", 9)},             // 2-byte é fits exactly
        {"ABCDEFG\xC3\xA9", std::string("ABCDEFG\xC3\0", 9)},               // ...or is cut after its first byte
        {"ABCDEF\xE2\x82\xAC", std::string("ABCDEF\xE2\x82\0", 9)},         // 3-byte € cut
        {"AB\xED\xA0\xBD\xED\xB8\x80", std::string("AB\xED\xA0\xBD\xED\xB8\x80\0", 9)},  // 6-byte U+1F600
        {"ABC\xED\xA0\xBD\xED\xB8\x80", std::string("ABC\xED\xA0\xBD\xED\xB8\0", 9)},
        {"A\xC0\x80" "B", std::string("A\xC0\x80" "B    \0", 9)},            // U+0000 counts two bytes
    };
    for (const PadCase &c : cases) {
        FixedKey<8> key;
        padKey(c.argument, &key);
        EXPECT_EQ(keyText(key), c.key) << c.argument;
    }
}

// Every length from empty to past the width, so that the end of the
// argument falls in each byte of each of the key's words (one word on
// 64-bit, two on 32-bit).
TEST(PadKey, EndsAtEveryByteOfTheKey) {
    const std::string text = "ABCDEFGHIJ";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const std::string argument = text.substr(0, length);
        std::string expected = argument.substr(0, 8);
        expected.resize(8, ' ');
        expected.push_back('\0');
        FixedKey<8> key;
        std::memset(key.bytes, 0x7F, sizeof key.bytes);  // what the key held before is no part of it
        padKey(argument.c_str(), &key);
        EXPECT_EQ(keyText(key), expected) << "length " << length;
    }
}

TEST(PadKey, NameWidthIsTwentyOne) {
    FixedKey<21> key;
    padKey("SMITH", &key);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(key.bytes), 22), std::string("SMITH                \0", 22));
}

struct ExtractCase {
    std::string raw;    // the record's 8 bytes at the offset
    std::string field;  // all 9 bytes of the extracted field
};

TEST(ExtractField, StopsAfterTheFirstZeroByte) {
    const ExtractCase cases[] = {
        {"A3      ", std::string("A3      \0", 9)},
        {std::string("AB\0CDEFG", 8), std::string("AB\0\0\0\0\0\0\0", 9)},
        {std::string("\0BCDEFGH", 8), std::string(9, '\0')},
        {std::string("ABCDEFG\0", 8), std::string("ABCDEFG\0\0", 9)},
    };
    for (const ExtractCase &c : cases) {
        std::string record = "xx" + c.raw + "yy";
        ExtractedField<8> field;
        extractField(reinterpret_cast<const unsigned char *>(record.data()), 2, &field);
        EXPECT_EQ(fieldText(field), c.field);
    }
}

TEST(Comparison, AllBytesOfTheWidthDecide) {
    FixedKey<8> key, blank;
    padKey("AB", &key);
    padKey("", &blank);
    const std::string stored = "AB      ";
    const std::string shortStored("AB\0\0\0\0\0\0", 8);
    ExtractedField<8> field, shortField;
    extractField(reinterpret_cast<const unsigned char *>(stored.data()), 0, &field);
    extractField(reinterpret_cast<const unsigned char *>(shortStored.data()), 0, &shortField);
    EXPECT_TRUE(fieldsEqual<8>(key.bytes, field.bytes));
    EXPECT_FALSE(fieldsEqual<8>(key.bytes, shortField.bytes));  // a field that ends early equals no key
    EXPECT_TRUE(isBlankField<8>(blank.bytes));
    EXPECT_FALSE(isBlankField<8>(key.bytes));
    EXPECT_FALSE(isBlankField<8>(shortField.bytes));
}

// A record field holding exactly a key's bytes equals the key, whole or as a
// scan holds it, and one byte changed anywhere in the width makes it differ.
TEST(Comparison, EveryByteOfAKeyAsAScanHoldsItDecides) {
    for (const char *argument : {"", "A", "ABCDEFG", "ABCDEFGH", "ABCDEFGHIJ", "\xC3\xA9T\xC3\xA9"}) {
        FixedKey<8> key;
        padKey(argument, &key);
        unsigned char record[12] = {};
        std::memcpy(record + 4, key.bytes, 8);  // the field at an offset, as in a record
        EXPECT_TRUE(fieldEqualsKey(record, 4, key)) << argument;
        EXPECT_TRUE(fieldEqualsKey(record, 4, scanKeyOf(key))) << argument;
        for (std::size_t at = 0; at < 8; ++at) {
            record[4 + at] ^= 0x01;
            EXPECT_FALSE(fieldEqualsKey(record, 4, key)) << argument << " byte " << at;
            EXPECT_FALSE(fieldEqualsKey(record, 4, scanKeyOf(key))) << argument << " byte " << at;
            record[4 + at] ^= 0x01;
        }
    }
}

// Reading a field in place must agree with extracting it first, for any
// record bytes and any key: the scans rely on it.
TEST(Comparison, InPlaceReadingAgreesWithExtraction) {
    std::mt19937 random(12345);
    const unsigned char alphabet[] = {' ', 'A', 'B', '\0', 0xC3, 0xA9};
    for (int round = 0; round < 20000; ++round) {
        unsigned char record[8];
        char argument[11];
        for (unsigned char &byte : record) byte = alphabet[random() % sizeof alphabet];
        const std::size_t length = random() % 11;
        for (std::size_t i = 0; i < length; ++i) argument[i] = static_cast<char>(alphabet[1 + random() % 5]);
        argument[length] = '\0';
        FixedKey<8> key;
        padKey(argument, &key);
        ExtractedField<8> field;
        extractField(record, 0, &field);
        ASSERT_EQ(fieldEqualsKey(record, 0, key), fieldsEqual<8>(field.bytes, key.bytes));
        ASSERT_EQ(recordFieldIsBlank<8>(record, 0), isBlankField<8>(field.bytes));
    }
}

struct TextCase {
    std::string bytes;
    bool valid;
    std::u16string text;
};

TEST(ModifiedUtf8, ValidBytesDecodeAsTheVmReadsThemOthersOneCharacterPerByte) {
    const TextCase cases[] = {
        {"AB      ", true, u"AB      "},
        {"M\xC3\xBCller", true, u"M\u00FCller"},
        {"\xE2\x82\xAC", true, u"\u20AC"},
        {"\xED\xA0\xBD\xED\xB8\x80", true, u"\xD83D\xDE00"},  // a surrogate pair, six bytes
        {"A\xC0\x80" "B", true, std::u16string(u"A\0B", 3)},
        {"\xB8\x80xyz", false, u"\u00B8\u0080xyz"},           // a stray continuation keeps what follows
        {"ab\xE4\xB8", false, u"ab\u00E4\u00B8"},             // a character cut at the width
        {"\xC1\x81", false, u"\u00C1\u0081"},                 // overlong
        {"\xE0\x80\x80", false, u"\u00E0\u0080\u0080"},       // overlong
        {"\xF0\x9F\x98\x80", false, u"\u00F0\u009F\u0098\u0080"},  // standard UTF-8, not modified
        {"Caf\xE9 ", false, u"Caf\u00E9 "},                   // Latin-1
        // Eight bytes at a time first: whole words of ASCII, then the rest.
        {"ABCDEFGHIJKLMNOPQ", true, u"ABCDEFGHIJKLMNOPQ"},
        {"ABCDEFGH\xC3\xA9", true, u"ABCDEFGH\u00E9"},
        {"ABCDEFG\xC3\xA9", true, u"ABCDEFG\u00E9"},        // a word with a high bit
        {std::string("ABCDEFGHIJ\0LMNOP", 16), false, std::u16string(u"ABCDEFGHIJ\0LMNOP", 16)},
        {std::string("ABCDE\0GH", 8), false, std::u16string(u"ABCDE\0GH", 8)},
    };
    for (const TextCase &c : cases) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(c.bytes.data());
        EXPECT_EQ(isModifiedUtf8(bytes, c.bytes.size()), c.valid) << c.bytes;
        std::vector<std::uint16_t> units(c.bytes.size());
        units.resize(decodeModifiedUtf8Leniently(bytes, c.bytes.size(), units.data()));
        EXPECT_EQ(std::u16string(units.begin(), units.end()), c.text) << c.bytes;
    }
}

}  // namespace
