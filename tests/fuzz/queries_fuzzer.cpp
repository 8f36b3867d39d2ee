// Fuzz target: four arguments and a directory of mapping and entry records
// from the input, with faults of the client (failed opens, failed nexts and
// their decoys, the entry list's initialisation, GetCurrentId, scratch
// storage) and now and then one failed VM call. All five queries run through
// the plain query functions and through the exported functions in the test
// JNI environment; every answer and every count of client calls must be the
// reference's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bridge_calls.h"
#include "entry_resolution.h"
#include "fuzz_client.h"
#include "java_text.h"
#include "mapping_queries.h"
#include "native_frame.h"
#include "reference.h"
#include "test_jni_env.h"

namespace {

using fuzzclient::Directory;
using fuzzclient::ListData;
using reference::Answer;
using reference::Argument;
using reference::Expected;

// Past the end of the data each further byte reads as 0, so an input of any length, even an empty
// one, gives a complete case. The order in which the callers draw bytes is the input's format: a
// draw added or moved gives stored inputs another meaning.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0u; }
    // n must not be 0. One byte is drawn, so the result is at most 255 even for a larger n.
    unsigned below(std::size_t n) { return static_cast<unsigned>(byte() % n); }
    // Used-up data reads as 0, which is below any threshold but 0: the faults drawn after the end
    // of a short input are switched on, not off.
    bool chance(unsigned outOf256) { return byte() < outOf256; }
    std::string bytes(std::size_t count) {
        std::string out;
        while (out.size() < count) out += static_cast<char>(byte());
        return out;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_, at_ = 0;
};

template <typename T, std::size_t N>
const T &pick(Input &in, const T (&choices)[N]) {
    return choices[in.below(N)];
}

const char *const kArgumentTokens[] = {"",       "S1",       "B7",       "A3",       "SMITH",   "SMITH, JOHN",
                                       "NOBODY", "E0000001", "U0000001", "K0000003", "JONES-TAYLOR"};
// Several are longer than a field and are cut by fieldOf, at 8 or 21 bytes, which can split a
// multi-byte character. The literal in parentheses is in two parts because a hex escape takes in
// each hex digit that follows it: written as one, the B would belong to the escape before it.
const char *const kFieldTokens[] = {
    "S1",          "B7",          "A3",  "SMITH", "SMITH, JOHN", "SMITH JOHN", ",SMITH", " SMITH",
    "JONES-TAYLOR, MARY", "E0000001", "U0000001", "K0000003", "Caf\xE9", "M\xC3\xBCller",
    "\xED\xA0\xBD\xED\xB8\x80", ("A\xC0\x80" "B"), ",", " , ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "\xB8\x80xyz"};
// kNeedsInitStatus is in twice, so two of the eight choices for the entry list's first open lead
// resolveEntry to initialise and open again.
const std::int32_t kOpenCodes[] = {0, 0, 1, -1, 100, 104, kNeedsInitStatus, kNeedsInitStatus};

// Ten of twelve choices come from the pool, where a surrogate is drawn by itself, so unpaired ones
// occur; the other two give any 16-bit unit.
char16_t unitOf(Input &in) {
    static const char16_t pool[] = {u'A', u'B', u' ', u',', u'1', 0x0000, 0x00E9, 0x20AC, 0xD83D, 0xDE00};
    const unsigned choice = in.below(12);
    if (choice < 10) return pool[choice];
    const unsigned high = in.byte();
    return static_cast<char16_t>(high << 8 | in.byte());
}

std::optional<std::u16string> argumentOf(Input &in) {
    switch (in.below(8)) {
        case 0: return std::nullopt;
        case 1: {
            std::u16string text;
            for (unsigned length = in.below(12); length > 0; --length) text += unitOf(in);
            return text;
        }
        // Between 9 and 264 units, since below gives at most 255: longer than an 8-byte key in
        // each case and often longer than the 21-byte name key.
        case 2: return std::u16string(9 + in.below(300), static_cast<char16_t>(u'A' + in.below(3)));
        case 3: return javatext::ascii(pick(in, kArgumentTokens)) + unitOf(in) + unitOf(in);
        default: return javatext::ascii(pick(in, kArgumentTokens));
    }
}

// A field of a record: often one that an argument's key equals.
std::string fieldOf(Input &in, std::size_t width, const std::vector<std::string> &arguments) {
    std::string text;
    switch (in.below(7)) {
        case 0: text = pick(in, kFieldTokens); break;
        case 1:
        case 2: text = arguments[in.below(arguments.size())]; break;
        case 3: return in.bytes(width);
        case 4: {  // text that ends in zero bytes
            // At most width - 1 bytes are kept, so at least one zero byte follows. SMITH cut to 3
            // in a field of 8 gives SMI and five zero bytes, which as a code field equals no
            // blank-filled key.
            std::string exact = std::string(pick(in, kFieldTokens)).substr(0, in.below(width));
            exact.resize(width, '\0');
            return exact;
        }
        case 5: return std::string(width, '\0');
        default: break;  // blank
    }
    // The same cut and blank fill as reference::key, which is what makes a field taken from an
    // argument equal that argument's key: SMITH, JOHN gives "SMITH, J" at width 8.
    text = text.substr(0, width);
    text.resize(width, ' ');
    return text;
}

// The bytes must lie wholly inside the record; then as many go in as come out and the record keeps
// its size.
void put(std::string *record, std::size_t offset, const std::string &bytes) { record->replace(offset, bytes.size(), bytes); }

std::string mappingRecordOf(Input &in, const std::vector<std::string> &arguments) {
    // Bytes outside the fields are x, neither blank nor zero, so a read at a wrong offset or of
    // too many bytes can show in the answer.
    std::string record(kMappingRecordSize, 'x');
    put(&record, kFirstCodeOffset, fieldOf(in, 8, arguments));
    put(&record, kSecondCodeOffset, fieldOf(in, 8, arguments));
    put(&record, kScopeCodeOffset, fieldOf(in, 8, arguments));
    return record;
}

std::string entryRecordOf(Input &in, const std::vector<std::string> &arguments) {
    std::string record(kEntryRecordSize, 'x');
    put(&record, kEntryIdOffset, fieldOf(in, 8, arguments));
    const unsigned kindChoice = in.below(4);
    // Kind 6 in one choice of four, any byte in one, and 0 in two: kind 6 has rules of its own,
    // and the other values must act alike.
    record[kEntryKindOffset] = static_cast<char>(kindChoice == 0 ? 6 : kindChoice == 1 ? in.byte() : 0);
    put(&record, kEntryNameOffset, fieldOf(in, 21, arguments));
    // The name text may run on past its 21 bytes, up to 255.
    const std::size_t tailOffset = kEntryNameOffset + 21, tailLength = kEntryNameTextMax - 21;
    switch (in.below(4)) {
        case 0: put(&record, tailOffset, std::string(tailLength, '\0')); break;
        // At most 233 letters and the zero byte, so the text ends at its 255th byte at the latest.
        case 1: put(&record, tailOffset, std::string(in.below(tailLength), 'T') + '\0'); break;
        case 2: put(&record, tailOffset, in.bytes(in.below(tailLength))); break;
        default: break;  // no zero byte before the 255th
    }
    put(&record, kKind6IdOffset, fieldOf(in, 8, arguments));
    put(&record, kOverrideNameOffset, fieldOf(in, 21, arguments));
    put(&record, kOverrideIdOffset, fieldOf(in, 8, arguments));
    return record;
}

ListData listOf(Input &in, std::vector<std::string> records) {
    ListData list;
    list.records = std::move(records);
    // Without codes the reference takes each open to succeed. Elements in braces are evaluated
    // from left to right, so the first draw is the first open's code.
    if (in.chance(60)) list.openCodes = {pick(in, kOpenCodes), pick(in, kOpenCodes)};
    if (in.chance(70)) {
        // A list has at most 6 records, at positions 0 to 5. A position of 6 or 7 comes after the
        // last one, and the reference then expects no failure.
        list.failNextAt = in.below(8);
        list.nextFailureCode = in.chance(128) ? 1 : -1;
        list.decoy = static_cast<fuzzclient::Decoy>(in.below(3));
    }
    return list;
}

Directory directoryOf(Input &in, const std::vector<std::string> &arguments) {
    Directory directory;
    std::vector<std::string> mappings, entries;
    for (unsigned count = in.below(7); count > 0; --count) mappings.push_back(mappingRecordOf(in, arguments));
    for (unsigned count = in.below(7); count > 0; --count) entries.push_back(entryRecordOf(in, arguments));
    directory.mappings = listOf(in, std::move(mappings));
    directory.entries = listOf(in, std::move(entries));
    switch (in.below(3)) {
        // Argument 3 is the id that resolveEntry is asked about, so this choice lets the current
        // identifier decide in its favour when no entry matches. The four zero bytes after it are
        // outside the 8 that are compared.
        case 0: directory.currentIdBuffer = reference::key(arguments[3], 8) + std::string(4, '\0'); break;
        case 1: directory.currentIdBuffer = in.bytes(kCurrentIdBufferSize); break;
        default: directory.currentIdBuffer = reference::key(pick(in, kFieldTokens), kCurrentIdBufferSize); break;
    }
    directory.currentIdCode = in.chance(40) ? 105 : 0;
    // A failed GetCurrentId may still write the buffer. With the asked id in it, code that looked
    // at the buffer and not at the return code would answer wrongly.
    directory.currentIdFillsOnFailure = in.chance(128);
    // The reference reads neither this code nor initializeCode: a failed close leaves the answer
    // as it was, and after a failed initialisation the second open is still expected.
    directory.closeCode = in.chance(40) ? 3 : 0;
    directory.initializeCode = in.chance(40) ? 3 : 0;
    directory.scratchFails = in.chance(30);
    return directory;
}

// The plain query functions, answering as the exported functions do.
Answer textOf(const unsigned char *bytes) { return Answer{false, {reinterpret_cast<const char *>(bytes)}}; }

// The key is built from a C string. Modified UTF-8 writes U+0000 as two nonzero bytes, so an
// argument has no zero byte inside and c_str gives all of it.
template <std::size_t W>
void keyOf(const std::string &bytes, dirbridge::FixedKey<W> *key) {
    dirbridge::padKey(bytes.c_str(), key);
}

Answer plainLookup(bool first, const std::string &scope, const std::string &code) {
    dirbridge::CodeKey scopeKey, codeKey;
    keyOf(scope, &scopeKey);
    keyOf(code, &codeKey);
    dirbridge::CodeField found;
    const bool matched = first ? dirbridge::findFirstCode(scopeKey, codeKey, &found)
                               : dirbridge::findSecondCode(scopeKey, codeKey, &found);
    return matched ? textOf(found.bytes) : Answer{false, {dirbridge::kDefaultText}};
}

Answer plainListing(bool first, const std::string &scope) {
    dirbridge::CodeKey scopeKey;
    keyOf(scope, &scopeKey);
    dirbridge::CollectedCodes codes;
    const bool any = first ? dirbridge::listFirstCodes(scopeKey, &codes) : dirbridge::listSecondCodes(scopeKey, &codes);
    // A false return stands for null, whether nothing matched or the walk failed, and codes is
    // then not read.
    Answer answer{!any, {}};
    for (std::size_t index = 0; any && index < codes.count(); ++index) {
        answer.texts.push_back(reinterpret_cast<const char *>(codes.code(index).bytes));
    }
    return answer;
}

Answer plainResolve(const std::string &name, const std::string &id) {
    dirbridge::NameKey nameKey;
    dirbridge::CodeKey idKey;
    keyOf(name, &nameKey);
    keyOf(id, &idKey);
    dirbridge::EntryAnswer found;
    dirbridge::resolveEntry(nameKey, idKey, &found);
    const auto entryId = [&found] { return std::string(reinterpret_cast<const char *>(found.entryId.bytes)); };
    switch (found.outcome) {
        case dirbridge::ResolveOutcome::EntryMatched:
            return Answer{false, {std::string(reinterpret_cast<const char *>(found.nameText), found.nameLength), entryId()}};
        case dirbridge::ResolveOutcome::Kind6Matched: return Answer{false, {dirbridge::kDefaultText, entryId()}};
        case dirbridge::ResolveOutcome::NoMatch: return Answer{false, {dirbridge::kNoMatchText, dirbridge::kNoMatchText}};
        // Both give the default pair. The answers cannot tell them apart, but compareCalls does:
        // GetCurrentId is expected once for the current identifier and not at all for an
        // unavailable list.
        case dirbridge::ResolveOutcome::ListUnavailable:
        case dirbridge::ResolveOutcome::CurrentId: break;
    }
    return Answer{false, {dirbridge::kDefaultText, dirbridge::kDefaultText}};
}

struct Query {
    const char *method;
    // These indices also tell the kinds of query apart: a first of 2 means the entry list, and 0
    // with 1 means an answer of one String. A change to them must keep compareCalls and
    // javaValueOf right.
    int first, second;  // which of the four arguments; -1 for none
    Expected (*expect)(const Directory &, const Argument &, const Argument &);
    Answer (*plain)(const std::string &, const std::string &);
};

// The arguments are 0 scope, 1 code, 2 name and 3 id. The listings take one argument, so their
// lambdas, which convert to function pointers as they capture nothing, drop the second.
const Query kQueries[] = {
    {"findFirstCode", 0, 1, reference::findFirstCode,
     [](const std::string &a, const std::string &b) { return plainLookup(true, a, b); }},
    {"findSecondCode", 0, 1, reference::findSecondCode,
     [](const std::string &a, const std::string &b) { return plainLookup(false, a, b); }},
    {"listFirstCodes", 0, -1, [](const Directory &d, const Argument &a, const Argument &) { return reference::listFirstCodes(d, a); },
     [](const std::string &a, const std::string &) { return plainListing(true, a); }},
    {"listSecondCodes", 0, -1, [](const Directory &d, const Argument &a, const Argument &) { return reference::listSecondCodes(d, a); },
     [](const std::string &a, const std::string &) { return plainListing(false, a); }},
    {"resolveEntry", 2, 3, reference::resolveEntry, plainResolve},
};

std::string shown(const Answer &answer) {
    if (answer.isNull) return "null";
    std::string out = "{";
    for (const std::string &text : answer.texts) {
        out += " \"";
        for (const unsigned char byte : text) {
            char escaped[8];
            // The longest result is an escape of four characters and the terminator. The byte is
            // unsigned, or 0xE9 could be widened with its sign and print as FFFFFFE9.
            std::snprintf(escaped, sizeof escaped, byte >= 0x20 && byte < 0x7F ? "%c" : "\\x%02X", byte);
            out += escaped;
        }
        out += "\"";
    }
    return out + " }";
}

// libFuzzer records an input that aborts as a crash. The message goes out first, because nothing
// after abort runs.
[[noreturn]] void differs(const Query &query, const char *path, const std::string &what) {
    std::fprintf(stderr, "%s through %s: %s\n", query.method, path, what.c_str());
    std::abort();
}

void compareCalls(const Query &query, const char *path, const Expected &expected) {
    const fuzzclient::Calls &calls = fuzzclient::calls();
    const int list = query.first == 2 ? fuzzclient::Entries : fuzzclient::Mappings;
    const bool nextsAgree = expected.nexts < 0 || calls.nexts[list] == expected.nexts;
    // Opening the other list is a difference too. 1 - list names it, which needs Mappings and
    // Entries to be 0 and 1.
    if (calls.opens[list] != expected.opens || !nextsAgree || calls.opens[1 - list] != 0 ||
        calls.initializes != expected.initializes || calls.currentIds != expected.currentIds) {
        differs(query, path,
                "client calls: opens " + std::to_string(calls.opens[list]) + " (expected " +
                    std::to_string(expected.opens) + "), nexts " + std::to_string(calls.nexts[list]) + " (expected " +
                    std::to_string(expected.nexts) + "), initializes " + std::to_string(calls.initializes) +
                    " (expected " + std::to_string(expected.initializes) + "), GetCurrentId " +
                    std::to_string(calls.currentIds) + " (expected " + std::to_string(expected.currentIds) + ")");
    }
}

void runPlain(const Query &query, const Directory &directory, const Argument &first, const Argument &second,
              const Expected &expected) {
    if (!first || (query.second >= 0 && !second)) return;  // null arguments exist only in Java
    fuzzclient::serve(directory);
    const Answer answer = query.plain(*first, second ? *second : std::string());
    fuzzclient::finish();
    if (!(answer == expected.answer)) {
        differs(query, "the query function", "answered " + shown(answer) + ", expected " + shown(expected.answer));
    }
    compareCalls(query, "the query function", expected);
}

testjni::JavaValue javaValueOf(const Query &query, const Answer &answer) {
    if (answer.isNull) return testjni::nullValue();
    // Of the five queries, findFirstCode and findSecondCode alone have the indices 0 and 1; the
    // others answer with an array. Null is dealt with first, since it has no texts.
    return query.first == 0 && query.second == 1 ? testjni::stringOf(answer.texts.at(0))
                                                 : testjni::stringArrayOf(answer.texts);
}

// One failure is drawn per input and tried on each of the five queries, with k from 1 to 6.
struct VmFailure {
    bool wanted;
    testjni::Service service;
    int k;
    bool leavesException;
};

void runExported(const Query &query, const Directory &directory, const std::optional<std::u16string> &first,
                 const std::optional<std::u16string> &second, const Expected &expected, const VmFailure &failure) {
    testjni::TestEnv env;
    if (failure.wanted) env.failCall(failure.service, failure.k, failure.leavesException);
    const jstring firstArgument = first ? env.argument(*first) : nullptr;
    const jstring secondArgument = second ? env.argument(*second) : nullptr;
    fuzzclient::serve(directory);
    const jobject result = bridge::method(query.method).call(env.env(), firstArgument, secondArgument);
    fuzzclient::finish();
    const char *path = "the exported function";
    // Violations and unreleased argument bytes are errors whether or not a VM call failed, so they
    // are looked at before the branch below.
    if (!env.violations().empty()) differs(query, path, env.violations().front() + "; calls: " + env.callLog());
    if (env.heldArgumentBytes() != 0) differs(query, path, "argument bytes not released");
    // Set when the failure took place. Otherwise, even if one was wanted, the run is judged like
    // any other.
    if (env.failureInjected()) {
        if (result || !bridge::leavesOnlyItsOwnLocalRefs(bridge::method(query.method), result, env.liveLocalRefs()) ||
            env.pendingException() != "java/lang/OutOfMemoryError") {
            differs(query, path, "a failed VM call did not give null, no references but its own, an OutOfMemoryError");
        }
        // The reference knows no VM failures, so neither its answer nor its counts of client calls
        // apply here.
        return;
    }
    if (env.exceptionPending()) differs(query, path, "an exception is pending");
    if (!bridge::leavesOnlyItsOwnLocalRefs(bridge::method(query.method), result, env.liveLocalRefs())) {
        differs(query, path, "local references left behind");
    }
    const testjni::JavaValue want = javaValueOf(query, expected.answer), got = env.value(result);
    if (got != want) differs(query, path, "answered " + describe(got) + ", expected " + describe(want));
    compareCalls(query, path, expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in(data, size);
    std::optional<std::u16string> arguments[4];
    std::vector<Argument> argumentBytes;
    std::vector<std::string> argumentTexts;  // a null argument as ""
    // All four arguments are drawn before the directory, because its records copy from them. An
    // empty input makes all four null.
    for (std::optional<std::u16string> &argument : arguments) {
        argument = argumentOf(in);
        argumentBytes.push_back(argument ? Argument(javatext::encode(*argument)) : std::nullopt);
        argumentTexts.push_back(argumentBytes.back().value_or(""));
    }
    const Directory directory = directoryOf(in, argumentTexts);
    VmFailure failure{in.chance(48), testjni::kServices[in.below(4)], 1 + static_cast<int>(in.below(6)),
                      in.chance(128)};
    for (const Query &query : kQueries) {
        const Argument &first = argumentBytes[static_cast<std::size_t>(query.first)];
        const Argument none;
        const Argument &second = query.second >= 0 ? argumentBytes[static_cast<std::size_t>(query.second)] : none;
        const Expected expected = query.expect(directory, first, second);
        runPlain(query, directory, first, second, expected);
        runExported(query, directory, arguments[query.first],
                    query.second >= 0 ? arguments[query.second] : std::nullopt, expected, failure);
    }
    return 0;
}
