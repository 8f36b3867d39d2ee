// Fuzz target: the key and field rules and the reading of record bytes as
// Java text, on arbitrary bytes, against the reference and the tests' own
// modified UTF-8 reading.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entry_resolution.h"
#include "java_results.h"
#include "java_text.h"
#include "modified_utf8.h"
#include "native_frame.h"
#include "reference.h"
#include "test_jni_env.h"

namespace {

[[noreturn]] void differs(const char *rule) {
    std::fprintf(stderr, "%s differs from the reference\n", rule);
    std::abort();
}

template <std::size_t W>
std::string keyBytes(const dirbridge::FixedKey<W> &key) {
    return std::string(reinterpret_cast<const char *>(key.bytes), W + 1);
}

template <std::size_t W>
std::string fieldBytes(const dirbridge::ExtractedField<W> &field) {
    return std::string(reinterpret_cast<const char *>(field.bytes), W + 1);
}

// padKey on the argument's bytes up to its first zero, as a C string.
template <std::size_t W>
void checkKey(const std::string &argument) {
    dirbridge::FixedKey<W> key;
    dirbridge::padKey(argument.c_str(), &key);
    const std::string expected = reference::key(argument.substr(0, argument.find('\0')), W);
    if (keyBytes(key) != expected + '\0') differs("padKey");
}

// Record bytes in a heap block of exactly their size, so that
// AddressSanitizer sees a read past the end.
struct Record {
    explicit Record(const std::string &text) : bytes(text), block(new unsigned char[text.size()]) {
        std::memcpy(block.get(), text.data(), text.size());
    }
    const unsigned char *data() const { return block.get(); }
    std::string bytes;
    std::unique_ptr<unsigned char[]> block;
};

// extractField, the comparison rule and blankness at `offset` of a record.
template <std::size_t W>
void checkField(const Record &record, std::size_t offset, const std::string &argument) {
    dirbridge::ExtractedField<W> field;
    dirbridge::extractField(record.data(), offset, &field);
    const std::string expected = reference::field(record.bytes, offset, W);
    if (fieldBytes(field) != expected + '\0') differs("extractField");
    dirbridge::FixedKey<W> key;
    dirbridge::padKey(argument.c_str(), &key);
    const bool equal = expected == reference::key(argument.c_str(), W);
    if (dirbridge::fieldsEqual<W>(field.bytes, key.bytes) != equal) differs("fieldsEqual");
    if (dirbridge::fieldEqualsKey(record.data(), offset, key) != equal) differs("fieldEqualsKey");
    const bool blank = expected == std::string(W, ' ');
    if (dirbridge::isBlankField<W>(field.bytes) != blank) differs("isBlankField");
    if (dirbridge::recordFieldIsBlank<W>(record.data(), offset) != blank) differs("recordFieldIsBlank");
}

void checkNormalisedName(const Record &record, std::size_t offset) {
    dirbridge::NameField field;
    dirbridge::extractField(record.data(), offset, &field);
    dirbridge::normaliseName(&field);
    const std::string expected = reference::normalised(reference::field(record.bytes, offset, 21));
    if (fieldBytes(field) != expected + '\0') differs("normaliseName");
    if (std::memchr(field.bytes, 0, dirbridge::kNameWidth) != nullptr) differs("normaliseName (a zero byte left)");
}

void checkModifiedUtf8(const std::string &bytes) {
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    std::u16string strict;
    if (dirbridge::isModifiedUtf8(data, bytes.size()) != javatext::decodeStrict(bytes, &strict)) {
        differs("isModifiedUtf8");
    }
    std::vector<std::uint16_t> units(bytes.size());
    units.resize(dirbridge::decodeModifiedUtf8Leniently(data, bytes.size(), units.data()));
    if (std::u16string(units.begin(), units.end()) != javatext::resultText(bytes)) {
        differs("decodeModifiedUtf8Leniently");
    }
}

// A result string through the test JNI environment: no character lost.
void checkResultString(const std::string &bytes) {
    const std::string text = bytes.substr(0, std::min(bytes.find('\0'), kEntryNameTextMax));
    testjni::TestEnv env;
    const jstring string =
        dirbridge::newResultString(env.env(), reinterpret_cast<const unsigned char *>(text.data()), text.size());
    if (!env.violations().empty()) differs(env.violations().front().c_str());
    if (env.value(string) != testjni::stringOf(text)) differs("newResultString");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    checkKey<dirbridge::kCodeWidth>(bytes);
    checkKey<dirbridge::kNameWidth>(bytes);
    // A record at least a name wide, read at its start and at its very end.
    std::string recordBytes = bytes;
    if (recordBytes.size() < dirbridge::kNameWidth) recordBytes.resize(dirbridge::kNameWidth, ' ');
    const Record record(recordBytes);
    const std::string argument = bytes.substr(size / 2, bytes.find('\0', size / 2) - size / 2);
    for (const std::size_t offset : {std::size_t{0}, recordBytes.size() - dirbridge::kCodeWidth}) {
        checkField<dirbridge::kCodeWidth>(record, offset, argument);
    }
    for (const std::size_t offset : {std::size_t{0}, recordBytes.size() - dirbridge::kNameWidth}) {
        checkField<dirbridge::kNameWidth>(record, offset, argument);
        checkNormalisedName(record, offset);
    }
    checkModifiedUtf8(bytes);
    checkResultString(bytes);
    return 0;
}
