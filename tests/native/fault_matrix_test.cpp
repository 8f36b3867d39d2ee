// Client faults across all five exported functions: an open that fails, a
// next that fails at each position of a small list, scratch storage that is
// not there, the entry list's initialisation and a failed GetCurrentId. Every
// list is closed exactly once, and a record pointer a failed next did not
// hand out is never read. Each test runs against a tidy client and against an
// untidy one, which writes returnCode only on failure and keeps a record
// only until the list's next call (standin/client_style.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bridge_test_support.h"
#include "entry_resolution.h"
#include "fake_client.h"
#include "native_frame.h"

using namespace dirbridge;
using bridgetest::argumentOf;
using bridgetest::clientImbalance;
using bridgetest::failureAnswer;
using fake::client;
using fake::entryRecord;
using fake::mappingRecord;
using testjni::JavaValue;
using testjni::stringArrayOf;
using testjni::stringOf;
using testjni::TestEnv;
using standin::ClientStyle;

namespace standin {
void PrintTo(ClientStyle style, std::ostream *out) { *out << (style == ClientStyle::Tidy ? "Tidy" : "Untidy"); }
}  // namespace standin

namespace {

// Three records of each list; each query below ends its scan at a known one.
void setUpDirectory(ClientStyle style) {
    fake::reset();
    client().style = style;
    client().mappings.records = {
        mappingRecord("A1", "B1", "S1"),
        mappingRecord("A2", "B2", "S1"),
        mappingRecord("A3", "B7", "S1"),
    };
    client().entries.records = {
        entryRecord({"E1", 0, "ADAMS"}),
        entryRecord({"E2", 6, "", "K2"}),
        entryRecord({"E3", 0, "SMITH, JOHN"}),
    };
    client().currentId = "U1      ";
}

class ClientFaults : public ::testing::TestWithParam<ClientStyle> {};

INSTANTIATE_TEST_SUITE_P(ClientStyles, ClientFaults, ::testing::Values(ClientStyle::Tidy, ClientStyle::Untidy),
                         ::testing::PrintToStringParamName());

fake::FakeList &listOf(const bridge::Method &method) {
    return method.readsEntryList ? client().entries : client().mappings;
}

struct Query {
    const char *method;
    const char *first;
    const char *second;
    JavaValue answer;  // with no fault
    int lastFetched;   // the record that ends the scan: a fault after it changes nothing
};

const std::vector<Query> &queries() {
    static const std::vector<Query> table = {
        {"findFirstCode", "S1", "B7", stringOf("A3      "), 2},
        {"findFirstCode", "S1", "B2", stringOf("A2      "), 1},
        {"findFirstCode", "S1", "B9", stringOf(kDefaultText), 2},
        {"findSecondCode", "S1", "A3", stringOf("B7      "), 2},
        {"findSecondCode", "S1", "A1", stringOf("B1      "), 0},
        {"listFirstCodes", "S1", nullptr, stringArrayOf({"A1      ", "A2      ", "A3      "}), 2},
        {"listSecondCodes", "S1", nullptr, stringArrayOf({"B1      ", "B2      ", "B7      "}), 2},
        {"resolveEntry", "SMITH", "E3", stringArrayOf({"SMITH, JOHN          ", "E3      "}), 2},
        {"resolveEntry", "", "K2", stringArrayOf({kDefaultText, "E2      "}), 1},
        {"resolveEntry", "NOBODY", "E9", stringArrayOf({kNoMatchText, kNoMatchText}), 2},
        {"resolveEntry", "NOBODY", "U1", stringArrayOf({kDefaultText, kDefaultText}), 2},
    };
    return table;
}

JavaValue ask(const Query &query) {
    TestEnv env;
    const bridge::Method &method = bridge::method(query.method);
    const JavaValue answer = env.value(method.call(env.env(), argumentOf(env, query.first),
                                                   argumentOf(env, query.second)));
    EXPECT_TRUE(env.violations().empty()) << env.violations().front();
    EXPECT_FALSE(env.exceptionPending());  // client faults raise nothing
    EXPECT_EQ(clientImbalance(), "");
    return answer;
}

std::string describeQuery(const Query &query) {
    return std::string(query.method) + "(" + query.first + ", " + (query.second ? query.second : "") + ")";
}

TEST_P(ClientFaults, AFailedOpenAnswersTheFailureResultAndClosesNothing) {
    for (const Query &query : queries()) {
        const bridge::Method &method = bridge::method(query.method);
        for (const std::int32_t code : {1, -1, 100, 104, kNeedsInitStatus}) {
            SCOPED_TRACE(describeQuery(query) + ", open answers " + std::to_string(code));
            setUpDirectory(GetParam());
            listOf(method).openCodes = {code, code};
            EXPECT_EQ(ask(query), failureAnswer(method));
            EXPECT_EQ(listOf(method).nexts, 0);
            EXPECT_EQ(listOf(method).closes, 0);
            EXPECT_EQ(client().currentIdCalls, 0);
            // Only entry resolution initialises the client, once, and opens once more.
            const bool retries = method.readsEntryList && code == kNeedsInitStatus;
            EXPECT_EQ(client().initializes, retries ? 1 : 0);
            EXPECT_EQ(listOf(method).opens, retries ? 2 : 1);
        }
    }
}

// A failed next may still set the pointer: to a record that would change
// the answer, or to a single byte that AddressSanitizer guards.
TEST_P(ClientFaults, AFailedNextEndsTheScanWithTheFailureResultAndIsNotRead) {
    const std::vector<fake::Record> decoys = {
        {},  // tidy: the pointer is left as it was; untidy: it points at the poisoned record buffer
        mappingRecord("DECOY", "B7", "S1"),
        entryRecord({"E3", 0, "SMITH DECOY"}),
        fake::Record(1, 'D'),
    };
    for (const Query &query : queries()) {
        const bridge::Method &method = bridge::method(query.method);
        for (long position = 0; position <= 3; ++position) {
            for (const fake::Record &decoy : decoys) {
                SCOPED_TRACE(describeQuery(query) + ", next " + std::to_string(position) + " fails, decoy of " +
                             std::to_string(decoy.size()) + " bytes");
                setUpDirectory(GetParam());
                listOf(method).failNextAt = position;
                listOf(method).decoy = decoy;
                const bool reached = position <= query.lastFetched;
                EXPECT_EQ(ask(query), reached ? failureAnswer(method) : query.answer);
                EXPECT_EQ(listOf(method).closes, 1);
                // Entry resolution answers as for an unreadable list, without GetCurrentId.
                if (method.readsEntryList && reached) {
                    EXPECT_EQ(client().currentIdCalls, 0);
                }
                // A lookup or entry resolution stops at the failed next.
                if (method.answers != bridge::Answers::TextOrNullArray) {
                    EXPECT_EQ(listOf(method).nexts, reached ? position + 1 : query.lastFetched + 1);
                }
            }
        }
    }
}

// The caller does not clear the record pointer before a next: a client may
// set it at a list's first next alone and fill that one record in place at
// every later next. Such a client is answered as any other; a success that
// never set the pointer reads as a failure at the first next.
TEST_P(ClientFaults, TheRecordPointerLastsFromTheOpenToTheClose) {
    for (const Query &query : queries()) {
        const bridge::Method &method = bridge::method(query.method);
        SCOPED_TRACE(describeQuery(query));
        setUpDirectory(GetParam());
        listOf(method).recordPointer = fake::RecordPointer::FirstNextOnly;
        EXPECT_EQ(ask(query), query.answer);
        EXPECT_EQ(listOf(method).nexts, query.lastFetched + 1);
        setUpDirectory(GetParam());
        listOf(method).recordPointer = fake::RecordPointer::Never;
        EXPECT_EQ(ask(query), failureAnswer(method));
        EXPECT_EQ(listOf(method).nexts, 1);
        EXPECT_EQ(listOf(method).closes, 1);
        EXPECT_EQ(client().currentIdCalls, 0);
    }
}

// What a next finds in the record pointer: null at a list's first next, and
// at every later one the pointer as the client left it, whether it wrote it
// at every next or at the first only.
TEST_P(ClientFaults, EachNextFindsTheRecordPointerAsTheLastNextLeftIt) {
    for (const Query &query : queries()) {
        const bridge::Method &method = bridge::method(query.method);
        for (const fake::RecordPointer written : {fake::RecordPointer::EveryNext, fake::RecordPointer::FirstNextOnly}) {
            SCOPED_TRACE(describeQuery(query) +
                         (written == fake::RecordPointer::EveryNext ? ", set at every next" : ", set at the first"));
            setUpDirectory(GetParam());
            listOf(method).recordPointer = written;
            EXPECT_EQ(ask(query), query.answer);
            const fake::FakeList &list = listOf(method);
            ASSERT_EQ(list.pointersOnEntry.size(), static_cast<std::size_t>(query.lastFetched + 1));
            EXPECT_EQ(list.pointersOnEntry.front(), nullptr);
            for (std::size_t at = 1; at < list.pointersOnEntry.size(); ++at) {
                EXPECT_EQ(list.pointersOnEntry[at], list.pointersOnExit[at - 1]) << "next " << at;
            }
        }
    }
}

TEST_P(ClientFaults, AListingWithoutScratchStorageAnswersNullAfterClosingTheList) {
    for (const Query &query : queries()) {
        const bridge::Method &method = bridge::method(query.method);
        if (method.answers != bridge::Answers::TextOrNullArray) continue;
        SCOPED_TRACE(describeQuery(query));
        setUpDirectory(GetParam());
        fake::scratch().fail = true;
        EXPECT_EQ(ask(query), testjni::nullValue());
        EXPECT_EQ(client().mappings.opens, 1);
        EXPECT_EQ(client().mappings.closes, 1);
    }
}

struct EntryListCase {
    std::vector<std::int32_t> openCodes;
    std::int32_t closeCode;
    std::int32_t currentIdCode;
    std::size_t currentIdBytesOnFailure;
    const char *id;
    JavaValue answer;
    int opens, initializes, currentIdCalls;
};

// A client may write returnCode only when a call fails: the open after
// InitializeClient and GetCurrentId after a failed close then succeed
// without a word, and are still read as successes.
TEST_P(ClientFaults, EntryResolutionInitialisesOnceAndCountsAFailedCurrentIdAsNone) {
    const JavaValue smith = stringArrayOf({"SMITH, JOHN          ", "E3      "});
    const JavaValue defaults = stringArrayOf({kDefaultText, kDefaultText});
    const JavaValue noMatch = stringArrayOf({kNoMatchText, kNoMatchText});
    const EntryListCase cases[] = {
        {{kNeedsInitStatus, 0}, 0, 0, 0, "E3", smith, 2, 1, 0},
        {{kNeedsInitStatus, kNeedsInitStatus, 0}, 0, 0, 0, "E3", defaults, 2, 1, 0},  // no third open
        {{kNeedsInitStatus, 7}, 0, 0, 0, "E3", defaults, 2, 1, 0},
        {{7, 0}, 0, 0, 0, "E3", defaults, 1, 0, 0},
        {{kNeedsInitStatus, 0}, 0, 0, 0, "U1", defaults, 2, 1, 1},  // the current identifier
        {{}, 5, 0, 0, "U1", defaults, 1, 0, 1},                       // after a close that failed
        {{}, 5, 0, 0, "E9", noMatch, 1, 0, 1},
        {{}, 0, 9, 0, "U1", noMatch, 1, 0, 1},  // GetCurrentId fails
        {{}, 0, 9, 0, "", noMatch, 1, 0, 1},
        {{}, 0, 9, 4, "U1", noMatch, 1, 0, 1},   // ...after filling part of the buffer
        {{}, 0, 9, 12, "U1", noMatch, 1, 0, 1},  // ...after filling all of it
    };
    for (const EntryListCase &c : cases) {
        SCOPED_TRACE(std::string("id ") + c.id + ", CloseEntryList answers " + std::to_string(c.closeCode) +
                     ", GetCurrentId answers " + std::to_string(c.currentIdCode) + " after " +
                     std::to_string(c.currentIdBytesOnFailure) + " bytes");
        setUpDirectory(GetParam());
        client().entries.openCodes = c.openCodes;
        client().entries.closeCode = c.closeCode;
        client().currentIdCode = c.currentIdCode;
        client().currentIdBytesOnFailure = c.currentIdBytesOnFailure;
        const std::string name = c.answer == smith ? "SMITH" : "NOBODY";
        EXPECT_EQ(ask({"resolveEntry", name.c_str(), c.id, c.answer, 0}), c.answer);
        EXPECT_EQ(client().entries.opens, c.opens);
        EXPECT_EQ(client().initializes, c.initializes);
        for (const auto &arguments : client().initializeArguments) {
            EXPECT_TRUE(arguments[0] == nullptr && arguments[1] == nullptr && arguments[2] == nullptr);
        }
        EXPECT_EQ(client().currentIdCalls, c.currentIdCalls);
    }
}

}  // namespace
