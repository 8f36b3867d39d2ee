// A listing's strings for every form of code bytes, through the test JNI
// environment, under both client styles. A listing decodes its codes itself,
// the usual code (eight ASCII bytes) a word at a time; a lookup hands its one
// code to the VM. Both must give the string the bytes stand for.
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

}  // namespace
