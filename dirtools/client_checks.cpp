/*
 * Puts a directory client through a fixed series of checks and turns what they show into report
 * lines and totals. runChecks first reads each list alone; those reads supply the open, next,
 * count and close lines, then serve as the baseline for the two-thread comparison. A check records
 * its result in a CheckLine instead of stopping the run, and one whose groundwork failed is
 * recorded as untried. checkLineText prints the lines and summarize totals them, and both ask
 * isNote which lines can fail a client.
 */
#include "client_checks.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "client_lists.h"
#include "directory_text.h"
#include "record_fields.h"

namespace dirtools {
namespace {

const char kNotOpened[] = "the list did not open";

// In the order of Assumption.
const char *const kAssumptionTexts[] = {
    "OpenMappingList with the library's selector answers returnCode 0",
    "NextMapping hands out a record with returnCode 0 for each of the count",
    "the mapping list's count covers its records",
    "CloseMappingList answers returnCode 0",
    "OpenEntryList answers returnCode 0, after one InitializeClient when it answers -1445",
    "NextEntry hands out a record with returnCode 0 for each of the count",
    "the entry list's count covers its records",
    "CloseEntryList answers returnCode 0",
    "GetCurrentId answers returnCode 0 and fills 8 blank-filled bytes",
    "two mapping lists open at once from two threads stay independent",
    "two entry lists open at once from two threads stay independent",
    "a call that succeeds writes returnCode 0",
};
// Catches a text added or dropped: the last enumerator has value 11, so 12 texts are needed. It
// relies on StatusWrittenOnSuccess staying last and cannot see two texts swapped.
static_assert(sizeof kAssumptionTexts / sizeof kAssumptionTexts[0] ==
                  static_cast<std::size_t>(Assumption::StatusWrittenOnSuccess) + 1,
              "a text for every assumption");

// Lets checkListRead and checkIndependentLists serve both kinds of list. The five assumptions
// share a type and are filled by position, so a swapped pair would compile and mislabel results.
struct ListAssumptions {
    ListKind kind;
    Assumption opens, nextsHandOutRecords, countCoversRecords, closes, staysIndependent;
};

const ListAssumptions kMappingAssumptions = {
    ListKind::Mapping,
    Assumption::MappingListOpens,
    Assumption::MappingNextsHandOutRecords,
    Assumption::MappingCountCoversRecords,
    Assumption::MappingListCloses,
    Assumption::MappingListsStayIndependent,
};

const ListAssumptions kEntryAssumptions = {
    ListKind::Entry,
    Assumption::EntryListOpens,
    Assumption::EntryNextsHandOutRecords,
    Assumption::EntryCountCoversRecords,
    Assumption::EntryListCloses,
    Assumption::EntryListsStayIndependent,
};

// For results that did not go as relied on; it cannot produce Holds. A nonzero code gives
// AnswersError, while a failure under code 0 gives Misbehaves.
CheckLine answered(Assumption assumption, std::int32_t returnCode, std::string figures) {
    return {assumption, returnCode == 0 ? Outcome::Misbehaves : Outcome::AnswersError, std::move(figures),
            returnCode};
}

// Open, nexts, count and close of one list, from one read that fetches one
// record past the count.
void checkListRead(const ListAssumptions &list, const ListRead &read, std::vector<CheckLine> *lines) {
    const OpenOutcome &open = read.open;
    const std::string selector =
        list.kind == ListKind::Mapping ? std::string("selector \"") + dirbridge::kMappingSelector + "\", " : "";
    // An unopened list still yields four lines, one failure and three untried, so the report keeps
    // its length and order.
    if (!read.opened()) {
        lines->push_back({list.opens, Outcome::AnswersError, selector + describeOpen(open), open.returnCode});
        lines->push_back({list.nextsHandOutRecords, Outcome::Untried, kNotOpened});
        lines->push_back({list.countCoversRecords, Outcome::Untried, kNotOpened});
        lines->push_back({list.closes, Outcome::Untried, kNotOpened});
        return;
    }
    lines->push_back(
        {list.opens, Outcome::Holds, selector + describeOpen(open) + ", count " + std::to_string(open.count)});
    if (read.complete) {
        lines->push_back({list.nextsHandOutRecords, Outcome::Holds,
                          std::to_string(read.records.size()) + " of " + std::to_string(open.count) + " records"});
        // Positions start at 0: with a count of 3 the counted records are at 0 to 2, and this next
        // asked for position 3. An answer without a record holds, whatever its returnCode.
        const NextOutcome &past = read.pastCount;
        const std::string figures = "count " + std::to_string(open.count) + ", next at position " +
                                    std::to_string(open.count) + " answered returnCode " +
                                    std::to_string(past.returnCode);
        lines->push_back({list.countCoversRecords, past.handedOutRecord() ? Outcome::Misbehaves : Outcome::Holds,
                          figures + (past.handedOutRecord() ? " with a record: the list holds more than its count"
                                                            : " and no record")});
    } else {
        lines->push_back(answered(list.nextsHandOutRecords, read.failedNext.returnCode, describeReadFailure(read)));
        lines->push_back({list.countCoversRecords, Outcome::Untried, "the count's records did not all read"});
    }
    const std::string close = "returnCode " + std::to_string(read.closeReturnCode);
    lines->push_back(read.closeReturnCode == 0
                         ? CheckLine{list.closes, Outcome::Holds, close}
                         : answered(list.closes, read.closeReturnCode, close + ", which the library does not read"));
}

// The identifier's bytes for a line: a text when they are one, else hex.
std::string shownBytes(const unsigned char *bytes, std::size_t length) {
    const bool text = std::memchr(bytes, 0, length) == nullptr && isUtf8(bytes, length);
    return text ? jsonString(bytes, length) : hexForm(bytes, length);
}

// Twice, into a buffer of zero bytes and one of 0xFF bytes: a byte the
// client did not write differs between the two.
CheckLine checkCurrentId(const ClientOperations &client) {
    char zeroFilled[kCurrentIdBufferSize], onesFilled[kCurrentIdBufferSize];
    std::memset(zeroFilled, 0x00, sizeof zeroFilled);
    std::memset(onesFilled, 0xFF, sizeof onesFilled);
    StatusBlock status{};
    const std::int32_t firstCode =
        dirbridge::returnCodeOfCall(&status, [&] { client.getCurrentId(zeroFilled, &status); });
    const std::int32_t secondCode =
        dirbridge::returnCodeOfCall(&status, [&] { client.getCurrentId(onesFilled, &status); });
    CheckLine line{Assumption::CurrentIdIsFilled, Outcome::Misbehaves, "returnCode " + std::to_string(firstCode)};
    // Either call failing settles the check before the bytes are looked at. With 0 and then -1,
    // the figures show both codes and the line carries -1; if both fail, the first is carried.
    if (firstCode != 0 || secondCode != 0) {
        if (secondCode != firstCode) line.figures += ", then returnCode " + std::to_string(secondCode);
        line.outcome = Outcome::AnswersError;
        line.returnCode = firstCode != 0 ? firstCode : secondCode;
        return line;
    }
    const auto *identifier = reinterpret_cast<const unsigned char *>(zeroFilled);
    line.figures += ", " + shownBytes(identifier, dirbridge::kCodeWidth);
    for (std::size_t index = 0; index < dirbridge::kCodeWidth; ++index) {
        // Tested before the zero test, because an unwritten byte is also zero in the first buffer.
        // If just the first five bytes are filled, index 5 holds 0x00 in one buffer and 0xFF in
        // the other, and is reported as left alone.
        if (zeroFilled[index] != onesFilled[index]) {
            line.figures += ": byte " + std::to_string(index) + " left as it was";
            return line;
        }
        if (identifier[index] == 0) {
            line.figures += ": byte " + std::to_string(index) + " is a zero byte, which no key holds";
            return line;
        }
    }
    line.outcome = Outcome::Holds;
    return line;
}

// Two walkers, one next each in turn, so that each list's nexts fall between
// the other's.
class TurnTaking {
public:
    // Holds each thread until both have made their open call, so that the lists are open together
    // before any next. arrived_ is not reset, so an object serves one pair of walks.
    void arriveOpened() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return arrived_ == 2; });
    }
    // The finished_ test matters when the walks differ in length: once the shorter one ends,
    // nobody passes the turn back and the longer one would wait forever. The lock is released on
    // return, so the turn, not the mutex, keeps the two nexts apart.
    void awaitTurn(int walker) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this, walker] { return turn_ == walker || finished_[1 - walker]; });
    }
    void passTurn(int walker) {
        std::lock_guard<std::mutex> lock(mutex_);
        turn_ = 1 - walker;
        changed_.notify_all();
    }
    // Needed however the walk ended, an unopened list included. It wakes a walker already waiting
    // in awaitTurn, which from then on reads without alternating.
    void finish(int walker) {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_[walker] = true;
        turn_ = 1 - walker;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    int turn_ = 0;
    bool finished_[2] = {false, false};
};

// The body of one thread. It writes results to its own ListRead, which the starting thread reads
// after joining, so they need no lock. The nexts alternate while both walks last, but opens and
// closes take no turns and may overlap the other thread's calls.
void walkInTurn(const ClientOperations *client, int walker, TurnTaking *turns, ListRead *walk) {
    const std::size_t recordSize = operationsOf(walk->kind).recordSize;
    StatusBlock status{};
    walk->open = openList(*client, walk->kind, &status);
    // Comes before the open's result is looked at: a walker that left without arriving would keep
    // the other waiting for arrived_ to reach 2.
    turns->arriveOpened();
    walk->complete = walk->opened();
    const unsigned char *record = nullptr;  // one per list, as the library keeps it
    for (unsigned position = 0; walk->complete && position < walk->open.count; ++position) {
        turns->awaitTurn(walker);
        const NextOutcome next = nextRecord(*client, walk->kind, walk->open.handle, &record, &status);
        if (next.handedOutRecord()) {
            walk->records.emplace_back(next.record, next.record + recordSize);  // read before the other's next
        } else {
            walk->complete = false;
            walk->failedNext = next;
        }
        turns->passTurn(walker);
    }
    turns->finish(walker);
    if (walk->opened()) {
        walk->closeReturnCode = dirbridge::returnCodeOfCall(
            &status, [&] { operationsOf(walk->kind).close(*client, walk->open.handle, &status); });
    }
}

const char *walkerName(int walker) { return walker == 0 ? "the first thread's" : "the second thread's"; }

// A note: DirectoryClient promises nothing about concurrent calls (whether
// it tolerates them is its own matter), and the library takes no lock.
CheckLine checkIndependentLists(const ClientOperations &client, const ListAssumptions &list, const ListRead &alone) {
    CheckLine line{list.staysIndependent, Outcome::Misbehaves, ""};
    if (!alone.complete) {
        line.outcome = Outcome::Untried;
        line.figures = "the list does not read whole alone";
        return line;
    }
    TurnTaking turns;
    ListRead walks[2];
    // Set before the threads start, because walkInTurn picks its operations by kind. Both threads
    // use turns and walks from this frame, so the joins must precede any return.
    walks[0].kind = walks[1].kind = list.kind;
    std::thread first(walkInTurn, &client, 0, &turns, &walks[0]);
    std::thread second(walkInTurn, &client, 1, &turns, &walks[1]);
    first.join();
    second.join();
    const char kAdvice[] = ": the library takes no lock, so an application must not query this client from two "
                           "threads at once";
    // Records first: a list that another disturbs shows it there before it runs short.
    for (int walker = 0; walker < 2; ++walker) {
        const std::vector<Record> &records = walks[walker].records;
        for (std::size_t index = 0; index < records.size(); ++index) {
            // The size test keeps the index in range when a walk read more than the list did
            // alone. If both lists advanced one shared position over records A, B and C, the first
            // thread would get A and C, and its record 1 would be reported.
            if (index >= alone.records.size() || records[index] != alone.records[index]) {
                line.figures = std::string("no: ") + walkerName(walker) + " record " + std::to_string(index) +
                               " differs from the list's record " + std::to_string(index) + " read alone" + kAdvice;
                return line;
            }
        }
    }
    for (int walker = 0; walker < 2; ++walker) {
        const ListRead &walk = walks[walker];
        if (!walk.complete) {
            line.figures = std::string("no: ") + walkerName(walker) + " list: " + describeReadFailure(walk) + kAdvice;
            return line;
        }
        // Extra records were reported above, so this catches a walk that came up short without an
        // error, such as 4 matching records where the list alone has 5.
        if (walk.records.size() != alone.records.size()) {
            line.figures = std::string("no: ") + walkerName(walker) + " list has " +
                           std::to_string(walk.records.size()) + " records, alone it has " +
                           std::to_string(alone.records.size()) + kAdvice;
            return line;
        }
    }
    // Checked last and separately, because the records can match even when both opens answered the
    // same handle.
    if (walks[0].open.handle == walks[1].open.handle) {
        line.figures = "no: both lists have handle " + std::to_string(walks[0].open.handle) + kAdvice;
        return line;
    }
    line.outcome = Outcome::Holds;
    line.figures = "yes: handles " + std::to_string(walks[0].open.handle) + " and " +
                   std::to_string(walks[1].open.handle) + ", each " +
                   std::to_string(alone.records.size()) + " records as read alone";
    return line;
}

// No client answers this, so a status block that still holds it after a call
// was not written.
constexpr std::int32_t kUnwrittenReturnCode = 0x5A5A5A5A;

// Opens the mapping list, which just opened, once more into a status block
// that holds kUnwrittenReturnCode. Some clients write returnCode only when a
// call fails; the library clears it before each call whose code it reads.
CheckLine checkStatusWrittenOnSuccess(const ClientOperations &client, const ListRead &mappings) {
    CheckLine line{Assumption::StatusWrittenOnSuccess, Outcome::Holds, ""};
    if (!mappings.opened()) {
        line.outcome = Outcome::Untried;
        line.figures = "the mapping list did not open";
        return line;
    }
    const ListOperations &operations = operationsOf(ListKind::Mapping);
    StatusBlock status{};
    // A block left at zero could not tell a written 0 from an untouched field. The figures show
    // this value in decimal, 1515870810.
    setReturnCode(&status, kUnwrittenReturnCode);
    ListHandle handle = 0;
    ListCount count = 0;
    // Called straight from the table and not through returnCodeOfCall, so that the marker is still
    // there when the client gets the block.
    operations.open(client, &handle, &count, &status);
    const std::int32_t code = returnCodeOf(status);
    const std::string before = "returnCode " + std::to_string(kUnwrittenReturnCode);
    // A third value is taken as a failed open, which tells nothing about successes. Both 0 and the
    // marker count as success, so the list is closed below.
    if (code != 0 && code != kUnwrittenReturnCode) {
        line.outcome = Outcome::Untried;
        line.figures = std::string(operations.openName) + " over " + before + " failed with returnCode " +
                       std::to_string(code);
        return line;
    }
    line.figures = code == 0 ? std::string("yes: ") + operations.openName + " turned " + before + " into 0"
                             : std::string("no: ") + operations.openName + " left " + before +
                                   " as it was; the client writes returnCode only when a call fails";
    operations.close(client, handle, &status);
    return line;
}

}  // namespace

// Both the printed prefix and the totals follow this switch. An enumerator not listed here counts
// as an assumption that can fail a client.
bool isNote(Assumption assumption) {
    switch (assumption) {
    case Assumption::MappingListCloses:
    case Assumption::EntryListCloses:
    case Assumption::MappingListsStayIndependent:
    case Assumption::EntryListsStayIndependent:
    case Assumption::StatusWrittenOnSuccess:
        return true;
    default:
        return false;
    }
}

std::string assumptionText(Assumption assumption) { return kAssumptionTexts[static_cast<std::size_t>(assumption)]; }

std::vector<CheckLine> runChecks(const ClientOperations &client) {
    std::vector<CheckLine> lines;
    // Both lists are read on this thread before any two-thread check, so the baselines come from
    // undisturbed reading. The order of the calls is the order of the report: four lines for each
    // list, then one from each of the four remaining checks, 12 in all.
    const ListRead mappings = readList(client, ListKind::Mapping, true);
    checkListRead(kMappingAssumptions, mappings, &lines);
    const ListRead entries = readList(client, ListKind::Entry, true);
    checkListRead(kEntryAssumptions, entries, &lines);
    lines.push_back(checkCurrentId(client));
    lines.push_back(checkIndependentLists(client, kMappingAssumptions, mappings));
    lines.push_back(checkIndependentLists(client, kEntryAssumptions, entries));
    lines.push_back(checkStatusWrittenOnSuccess(client, mappings));
    return lines;
}

std::string checkLineText(const CheckLine &line) {
    const std::string text = assumptionText(line.assumption) + ": ";
    // A note keeps its prefix whatever its outcome, so a failing close does not print FAILS.
    // Prefixes are padded to seven characters to align the texts.
    if (isNote(line.assumption)) {
        return "note   " + text + (line.outcome == Outcome::Untried ? "not tried: " : "") + line.figures;
    }
    const char *verdict = line.outcome == Outcome::Holds     ? "holds  "
                          : line.outcome == Outcome::Untried ? "skip   "
                                                             : "FAILS  ";
    return verdict + text + line.figures;
}

CheckSummary summarize(const std::vector<CheckLine> &lines) {
    CheckSummary summary;
    for (const CheckLine &line : lines) {
        if (isNote(line.assumption)) continue;
        ++summary.assumptions;
        switch (line.outcome) {
        case Outcome::Holds:
            break;
        case Outcome::Untried:
            ++summary.untried;
            break;
        case Outcome::AnswersError:
            ++summary.failing;
            summary.answersErrors = true;
            // Two opens that answer the same code add two to failing but one entry here. The
            // search keeps the codes in order of appearance.
            if (std::find(summary.returnCodes.begin(), summary.returnCodes.end(), line.returnCode) ==
                summary.returnCodes.end()) {
                summary.returnCodes.push_back(line.returnCode);
            }
            break;
        case Outcome::Misbehaves:
            ++summary.failing;
            summary.misbehaves = true;
            break;
        }
    }
    return summary;
}

// If just the mapping list fails to open, its nexts and count are untried, which gives "1 of 7
// assumptions fail, 2 not tried".
std::string summaryLine(const CheckSummary &summary) {
    const std::string all = std::to_string(summary.assumptions);
    if (summary.failing == 0 && summary.untried == 0) return "all " + all + " assumptions hold";
    return std::to_string(summary.failing) + " of " + all + " assumptions fail" +
           (summary.untried ? ", " + std::to_string(summary.untried) + " not tried" : std::string());
}

}  // namespace dirtools
