// A listing's strings for every form of code bytes, through the test JNI
// environment, under both client styles. A listing hands an ASCII code's
// bytes to Java as they stand and decodes the others itself; a lookup hands
// its one code to the VM. Both must give the string the bytes stand for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_test_support.h"
#include "directory_client.h"
#include "fake_client.h"

using fake::client;
using fake::mappingRecord;
using standin::ClientStyle;
using testjni::JavaValue;
using testjni::TestEnv;

namespace {

struct Form {
    std::string bytes;  // eight
    bool lookedUp;      // also found by a lookup, for comparison
};

// Plain ASCII; every byte value at every position of an ASCII code; a zero
// at every position (the code ends there); and the two- and three-byte
// forms, whole or cut at the width, at every position. Lookups, one list
// walk each, are made for all but the plain byte values in between.
std::vector<Form> everyForm() {
    const std::string plain = "ABCDEFGH";
    std::vector<Form> forms = {{plain, true}, {"        ", true}};
    for (std::size_t position = 0; position < plain.size(); ++position) {
        for (int value = 1; value <= 0xFF; ++value) {
            std::string code = plain;
            code[position] = static_cast<char>(value);
            const bool edge = (value >= 0x7F && value <= 0x81) || value == 0xC3 || value == 0xE2 || value == 0xFF;
            forms.push_back({code, edge || value == ' '});
        }
        forms.push_back({plain.substr(0, position) + std::string(plain.size() - position, '\0'), true});
        for (const std::string &sequence : {std::string("\xC3\xA9"), std::string("\xE2\x82\xAC")}) {
            forms.push_back({(plain.substr(0, position) + sequence + plain).substr(0, plain.size()), true});
        }
    }
    return forms;
}

// The code's bytes as a record holds them: up to its first zero.
std::string textOf(const std::string &code) { return code.substr(0, code.find('\0')); }

class ListingForms : public ::testing::TestWithParam<ClientStyle> {};

INSTANTIATE_TEST_SUITE_P(ClientStyles, ListingForms, ::testing::Values(ClientStyle::Tidy, ClientStyle::Untidy),
                         [](const ::testing::TestParamInfo<ClientStyle> &style) {
                             return style.param == ClientStyle::Tidy ? "Tidy" : "Untidy";
                         });

TEST_P(ListingForms, EveryCodeGivesTheStringOfItsBytesAndTheLookupsString) {
    const std::vector<Form> forms = everyForm();
    fake::reset();
    client().style = GetParam();
    std::vector<std::string> texts;
    for (std::size_t index = 0; index < forms.size(); ++index) {
        fake::Record record = mappingRecord("", "B" + std::to_string(index), "S1");
        fake::putBytes(&record, kFirstCodeOffset, forms[index].bytes);
        client().mappings.records.push_back(record);
        texts.push_back(textOf(forms[index].bytes));
    }
    TestEnv env;
    const JavaValue listed = env.value(bridge::callListFirstCodes(env.env(), env.argument("S1"), nullptr));
    ASSERT_EQ(listed, testjni::stringArrayOf(texts));
    EXPECT_EQ(env.violations().size(), 0u);
    for (std::size_t index = 0; index < forms.size(); ++index) {
        if (!forms[index].lookedUp) continue;
        SCOPED_TRACE("code " + std::to_string(index));
        TestEnv lookupEnv;
        const JavaValue found = lookupEnv.value(bridge::callFindFirstCode(
            lookupEnv.env(), lookupEnv.argument("S1"), lookupEnv.argument("B" + std::to_string(index))));
        ASSERT_EQ(found.kind, JavaValue::String);
        EXPECT_EQ(found.texts.at(0), listed.texts.at(index));
    }
    EXPECT_EQ(bridgetest::clientImbalance(), "");
}

// Each form that a lookup is also made for, in a listing of its own between
// two plain ASCII codes: it alone keeps the listing from being one of plain
// ASCII codes only, which goes to Java as its bytes with no tags (for the
// first form, eight ASCII bytes, it is one).
TEST_P(ListingForms, EachCodeBetweenPlainAsciiCodesGivesTheStringOfItsBytes) {
    const std::vector<Form> forms = everyForm();
    fake::reset();
    client().style = GetParam();
    std::vector<std::size_t> listed;  // the forms, each the listing of scope P<place>
    for (std::size_t index = 0; index < forms.size(); ++index) {
        if (!forms[index].lookedUp) continue;
        const std::string scope = "P" + std::to_string(listed.size());
        for (const std::string &code : {std::string("PLAINONE"), forms[index].bytes, std::string("PLAINTWO")}) {
            fake::Record record = mappingRecord("", "B", scope);
            fake::putBytes(&record, kFirstCodeOffset, code);
            client().mappings.records.push_back(record);
        }
        listed.push_back(index);
    }
    for (std::size_t place = 0; place < listed.size(); ++place) {
        SCOPED_TRACE("code " + std::to_string(listed[place]));
        TestEnv env;
        const JavaValue listing =
            env.value(bridge::callListFirstCodes(env.env(), env.argument("P" + std::to_string(place)), nullptr));
        EXPECT_EQ(listing, testjni::stringArrayOf({"PLAINONE", textOf(forms[listed[place]].bytes), "PLAINTWO"}));
        EXPECT_EQ(env.violations().size(), 0u);
    }
    EXPECT_EQ(bridgetest::clientImbalance(), "");
}

// Listings that mix the kinds of code in every order, up to four codes: an
// ASCII code is handed to Java as its bytes, any other as decoded chars, and
// each string must still come from its own code.
TEST_P(ListingForms, CodesOfEveryKindInEveryOrderKeepTheirPlaces) {
    const std::vector<std::string> kinds = {
        "ABCDEFGH",                               // ASCII, the whole width
        std::string("AB\0\0\0\0\0\0", 8),         // ASCII, ending at a zero byte
        "Caf\xC3\xA9   ",                          // a two-byte form
        std::string("\xFF\x80" "A\0\0\0\0\0", 8),  // stray bytes, ending at a zero byte
    };
    fake::reset();
    client().style = GetParam();
    std::vector<std::vector<std::string>> listings;  // the codes of scope S<index>
    for (std::size_t length = 1; length <= 4; ++length) {
        std::size_t orders = 1;
        for (std::size_t place = 0; place < length; ++place) orders *= kinds.size();
        for (std::size_t order = 0; order < orders; ++order) {
            std::vector<std::string> codes;
            for (std::size_t place = 0, rest = order; place < length; ++place, rest /= kinds.size()) {
                codes.push_back(kinds[rest % kinds.size()]);
            }
            listings.push_back(codes);
        }
    }
    // The scopes' records interleaved, so that no listing is one run of the list.
    for (std::size_t place = 0; place < 4; ++place) {
        for (std::size_t scope = 0; scope < listings.size(); ++scope) {
            if (place >= listings[scope].size()) continue;
            fake::Record record = mappingRecord("", "B", "S" + std::to_string(scope));
            fake::putBytes(&record, kFirstCodeOffset, listings[scope][place]);
            client().mappings.records.push_back(record);
        }
    }
    for (std::size_t scope = 0; scope < listings.size(); ++scope) {
        SCOPED_TRACE("scope S" + std::to_string(scope));
        std::vector<std::string> texts;
        for (const std::string &code : listings[scope]) texts.push_back(textOf(code));
        TestEnv env;
        const JavaValue listed =
            env.value(bridge::callListFirstCodes(env.env(), env.argument("S" + std::to_string(scope)), nullptr));
        EXPECT_EQ(listed, testjni::stringArrayOf(texts));
        EXPECT_EQ(env.violations().size(), 0u);
    }
    EXPECT_EQ(bridgetest::clientImbalance(), "");
}

}  // namespace
