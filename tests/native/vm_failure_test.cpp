// The five exported functions through the test JNI environment: the answers
// of calls that succeed, and, for every VM call a method makes, what happens
// when that one call fails.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge_test_support.h"
#include "entry_resolution.h"
#include "fake_client.h"
#include "java_results.h"  // kGuaranteedLocalRefs
#include "native_frame.h"

using namespace dirbridge;
using bridgetest::argumentOf;
using bridgetest::clientImbalance;
using fake::client;
using fake::entryRecord;
using fake::mappingRecord;
using testjni::JavaValue;
using testjni::Service;
using testjni::stringArrayOf;
using testjni::stringOf;
using testjni::TestEnv;

namespace {

// Every kind of answer: Latin-1 bytes and an overlong form of U+0000 (made
// with NewString, one character per byte), a kind-6 entry, an override, no
// match, the current identifier.
void setUpDirectory() {
    fake::reset();
    client().mappings.records = {
        mappingRecord("A3", "B7", "S1"),
        mappingRecord("A4", "B8", "S1"),
        mappingRecord("Caf\xE9", "B9", "S1"),
        mappingRecord("A6", "B7", "S1"),
        mappingRecord("\xE0\x80\x80" "AB", "B5", "S1"),
    };
    client().entries.records = {
        entryRecord({"E0000001", 0, "SMITH, JOHN"}),
        entryRecord({"E0000003", 6, "", "K0000003"}),
        entryRecord({"E0000004", 0, "M\xFCLLER, ANNA", "", "MULLER"}),
        entryRecord({"E0000005", 0, "\xE0\x80\x80" "LONG", "", "OVER"}),
    };
    client().currentId = "U0000001";
}

struct Call {
    const char *method;
    const char *first;  // null: a null argument
    const char *second;
    JavaValue answer;
};

const std::vector<Call> &calls() {
    static const std::vector<Call> table = {
        {"findFirstCode", "S1", "B7", stringOf("A3      ")},
        {"findFirstCode", "S1", "B9", stringOf("Caf\xE9    ")},
        {"findFirstCode", "S1", "B5", stringOf("\xE0\x80\x80" "AB   ")},
        {"findFirstCode", "S9", "B7", stringOf(kDefaultText)},
        {"findFirstCode", nullptr, "B7", stringOf(kDefaultText)},
        {"findFirstCode", "S1", nullptr, stringOf(kDefaultText)},
        {"findSecondCode", "S1", "A4", stringOf("B8      ")},
        {"findSecondCode", "S1", "B7", stringOf(kDefaultText)},
        {"listFirstCodes", "S1", nullptr, stringArrayOf({"A3      ", "A4      ", "Caf\xE9    ", "A6      ",
                                                             "\xE0\x80\x80" "AB   "})},
        {"listFirstCodes", "S9", nullptr, testjni::nullValue()},
        {"listFirstCodes", nullptr, nullptr, testjni::nullValue()},
        {"listSecondCodes", "S1", nullptr, stringArrayOf({"B7      ", "B8      ", "B9      ", "B7      ", "B5      "})},
        {"resolveEntry", "SMITH", "E0000001", stringArrayOf({"SMITH, JOHN          ", "E0000001"})},
        {"resolveEntry", "", "K0000003", stringArrayOf({kDefaultText, "E0000003"})},
        {"resolveEntry", "MULLER", "E0000004", stringArrayOf({"M\xFCLLER, ANNA         ", "E0000004"})},
        {"resolveEntry", "OVER", "E0000005", stringArrayOf({"\xE0\x80\x80" "LONG              ", "E0000005"})},
        {"resolveEntry", "NOBODY", "E9999999", stringArrayOf({kNoMatchText, kNoMatchText})},
        {"resolveEntry", "NOBODY", "U0000001", stringArrayOf({kDefaultText, kDefaultText})},
        {"resolveEntry", nullptr, "E0000001", stringArrayOf({kDefaultText, kDefaultText})},
        {"resolveEntry", "SMITH", nullptr, stringArrayOf({kDefaultText, kDefaultText})},
    };
    return table;
}

jobject run(TestEnv &env, const Call &call) {
    return bridge::method(call.method).call(env.env(), argumentOf(env, call.first), argumentOf(env, call.second));
}

std::string describeCall(const Call &call) {
    const auto shown = [](const char *text) { return text ? "\"" + std::string(text) + "\"" : std::string("null"); };
    return std::string(call.method) + "(" + shown(call.first) + ", " + shown(call.second) + ")";
}

std::string violationsOf(const TestEnv &env) {
    std::string all;
    for (const std::string &violation : env.violations()) all += violation + "; ";
    return all.empty() ? all : all + "calls: " + env.callLog();
}

// A call leaves its result and its method's fixed handful of local
// references at most, never more than the VM guarantees.
void expectLocalRefsLeft(const TestEnv &env, const Call &call, jobject result) {
    EXPECT_LE(env.peakLocalRefs(), kGuaranteedLocalRefs);
    EXPECT_TRUE(bridge::leavesOnlyItsOwnLocalRefs(bridge::method(call.method), result, env.liveLocalRefs()))
        << env.liveLocalRefs() << " local references left";
}

TEST(ThroughTheTestEnvironment, EveryMethodAnswersAndReleasesWhatItHeld) {
    for (const Call &call : calls()) {
        SCOPED_TRACE(describeCall(call));
        setUpDirectory();
        TestEnv env;
        const jobject result = run(env, call);
        EXPECT_EQ(env.value(result), call.answer);
        EXPECT_EQ(violationsOf(env), "");
        expectLocalRefsLeft(env, call, result);
        EXPECT_EQ(env.heldArgumentBytes(), 0);
        EXPECT_FALSE(env.exceptionPending());
        EXPECT_EQ(clientImbalance(), "");
    }
}

// The VM keeps a small number of local references per call: a listing must
// not hold one per code.
TEST(ThroughTheTestEnvironment, AListingHoldsAsFewLocalReferencesForManyCodesAsForOne) {
    std::map<std::size_t, int> peakByLength;
    for (const std::size_t length : {1, 3, 500}) {
        setUpDirectory();
        client().mappings.records.assign(length, mappingRecord("A3", "B7", "S1"));
        TestEnv env;
        const JavaValue answer = env.value(bridge::callListFirstCodes(env.env(), env.argument("S1"), nullptr));
        EXPECT_EQ(answer, stringArrayOf(std::vector<std::string>(length, "A3      ")));
        EXPECT_EQ(env.liveLocalRefs(), 1);
        peakByLength[length] = env.peakLocalRefs();
    }
    EXPECT_EQ(peakByLength[500], peakByLength[1]);
    EXPECT_EQ(peakByLength[3], peakByLength[1]);
}

// For every call of the table, every VM call it makes is failed in turn,
// once with the VM's OutOfMemoryError pending and once with no exception.
TEST(VmFailures, EveryFailedVmCallAnswersNullAfterReleasingEverything) {
    std::map<std::string, std::set<Service>> failedServices;
    for (const Call &call : calls()) {
        setUpDirectory();
        TestEnv counting;
        run(counting, call);
        for (const Service service : testjni::kServices) {
            for (int k = 1; k <= counting.calls(service); ++k) {
                for (const bool leavesException : {true, false}) {
                    SCOPED_TRACE(describeCall(call) + ", call " + std::to_string(k) + " of " +
                                 testjni::serviceName(service) + (leavesException ? " fails with" : " fails without") +
                                 " an exception");
                    setUpDirectory();
                    TestEnv env;
                    env.failCall(service, k, leavesException);
                    const jobject result = run(env, call);
                    ASSERT_TRUE(env.failureInjected());
                    EXPECT_EQ(result, nullptr);
                    EXPECT_EQ(violationsOf(env), "");
                    expectLocalRefsLeft(env, call, result);
                    EXPECT_EQ(env.heldArgumentBytes(), 0);
                    // The VM's exception stays; where there was none, the library raised one.
                    EXPECT_EQ(env.pendingException(), "java/lang/OutOfMemoryError");
                    EXPECT_EQ(clientImbalance(), "");
                    failedServices[call.method].insert(service);
                }
            }
        }
    }
    // Lookups make strings; entry resolution also an array; listings hand a
    // byte table to the Java helper that makes their strings, and write into
    // it (and a char table) only when a code is not plain ASCII, as some of
    // the first codes are.
    const std::set<Service> strings = {Service::ArgumentBytes, Service::NewString};
    const std::set<Service> answer = {Service::ArgumentBytes, Service::NewString, Service::NewArray,
                                      Service::ClassLookup};
    const std::set<Service> listing = {Service::ArgumentBytes, Service::NewArray, Service::ClassLookup,
                                       Service::ArrayAccess, Service::JavaCall};
    const std::set<Service> asciiListing = {Service::ArgumentBytes, Service::NewArray, Service::ClassLookup,
                                            Service::JavaCall};
    EXPECT_EQ(failedServices["findFirstCode"], strings);
    EXPECT_EQ(failedServices["findSecondCode"], strings);
    EXPECT_EQ(failedServices["listFirstCodes"], listing);
    EXPECT_EQ(failedServices["listSecondCodes"], asciiListing);
    EXPECT_EQ(failedServices["resolveEntry"], answer);
}

}  // namespace
