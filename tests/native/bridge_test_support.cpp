/*
 * Judges the fake client after a call by its counters, and builds the Java value expected of a
 * method whose list could not be read. clientImbalance joins the complaints about both lists and
 * the scratch storage into one string, so a test can show them together.
 */
#include "bridge_test_support.h"

#include "fake_client.h"
#include "native_frame.h"

namespace bridgetest {
namespace {

std::string imbalanceOf(const fake::FakeList &list, const std::string &name) {
    int successfulOpens = 0;
    for (std::size_t attempt = 0; attempt < static_cast<std::size_t>(list.opens); ++attempt) {
        // An attempt with no code of its own succeeds. With openCodes {12, 0} and two opens, one
        // succeeded, so one close is due.
        if (attempt >= list.openCodes.size() || list.openCodes[attempt] == 0) ++successfulOpens;
    }
    if (list.isOpen) return name + " left open; ";
    if (list.closesOfUnopened) return name + " closed when not open; ";
    if (list.closes != successfulOpens) {
        return name + " opened " + std::to_string(successfulOpens) + " times, closed " +
               std::to_string(list.closes) + " times; ";
    }
    return "";
}

}  // namespace

std::string clientImbalance() {
    std::string imbalance = imbalanceOf(fake::client().mappings, "mapping list") +
                            imbalanceOf(fake::client().entries, "entry list");
    if (fake::scratch().allocations != fake::scratch().releases) imbalance += "scratch storage not released; ";
    return imbalance;
}

testjni::JavaValue failureAnswer(const bridge::Method &method) {
    switch (method.answers) {
        case bridge::Answers::Text: return testjni::stringOf(dirbridge::kDefaultText);
        case bridge::Answers::TextOrNullArray: return testjni::nullValue();
        case bridge::Answers::Pair: break;
    }
    return testjni::stringArrayOf({dirbridge::kDefaultText, dirbridge::kDefaultText});
}

jstring argumentOf(testjni::TestEnv &env, const char *text) { return text ? env.argument(std::string(text)) : nullptr; }

}  // namespace bridgetest
