// What the library relies on of DirectoryClient, checked one assumption at a
// time against the client in the process, each with the figures it saw.
//
// An assumption is what DirectoryClient's operations promise and the
// library reads: the returnCode, handle and count of each open, the
// record each next hands out for the count, the current identifier. Whatever
// else the checks see (a close's status, whether two lists may be read at
// once, whether a success writes returnCode) is a note: the library does not
// read it, so it never fails a client.
#ifndef DIRBRIDGE_DIRTOOLS_CLIENT_CHECKS_H
#define DIRBRIDGE_DIRTOOLS_CLIENT_CHECKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "client_operations.h"

namespace dirtools {

enum class Assumption {
    MappingListOpens,
    MappingNextsHandOutRecords,
    MappingCountCoversRecords,
    MappingListCloses,  // note
    EntryListOpens,
    EntryNextsHandOutRecords,
    EntryCountCoversRecords,
    EntryListCloses,  // note
    CurrentIdIsFilled,
    MappingListsStayIndependent,  // note
    EntryListsStayIndependent,    // note
    StatusWrittenOnSuccess,       // note
};

enum class Outcome {
    Holds,
    Untried,       // not tried: it needs one that failed (the nexts of a list that did not open)
    AnswersError,  // the client answered a returnCode other than 0
    Misbehaves,    // the client answered 0, but did not do what is relied on
};

struct CheckLine {
    Assumption assumption;
    Outcome outcome;
    std::string figures;          // what was seen; for one not tried, why
    std::int32_t returnCode = 0;  // the error answered, for AnswersError

    bool holds() const { return outcome == Outcome::Holds; }
};

// The assumption in words, as a check line names it.
std::string assumptionText(Assumption assumption);

// A line of what the library does not read: it tells what kind of client
// this is and never fails.
bool isNote(Assumption assumption);

// Runs every check against the client, in the order of Assumption.
std::vector<CheckLine> runChecks(const ClientOperations &client);

// "holds  <assumption>: <figures>", "FAILS  ...", "skip   ..." (not tried),
// "note   <note>: <figures>".
std::string checkLineText(const CheckLine &line);

struct CheckSummary {
    std::size_t assumptions = 0, failing = 0, untried = 0;  // notes not counted
    bool answersErrors = false;                          // a failure is a returnCode other than 0
    bool misbehaves = false;                             // a failure is a success that does not deliver
    std::vector<std::int32_t> returnCodes;               // of the errors, each once, in the order seen
};

CheckSummary summarize(const std::vector<CheckLine> &lines);

// "all 7 assumptions hold", "2 of 7 assumptions fail, 5 not tried".
std::string summaryLine(const CheckSummary &summary);

}  // namespace dirtools

#endif
