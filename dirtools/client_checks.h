// What the library relies on of DirectoryClient, checked one assumption at a
// time against the client in the process, each with the figures it saw.
#ifndef DIRBRIDGE_DIRTOOLS_CLIENT_CHECKS_H
#define DIRBRIDGE_DIRTOOLS_CLIENT_CHECKS_H

#include <string>
#include <vector>

#include "client_operations.h"

namespace dirtools {

enum class Assumption {
    MappingListOpens,
    MappingNextsHandOutRecords,
    MappingCountCoversRecords,
    MappingListCloses,
    EntryListOpens,
    EntryNextsHandOutRecords,
    EntryCountCoversRecords,
    EntryListCloses,
    CurrentIdIsFilled,
    MappingListsStayIndependent,
    EntryListsStayIndependent,
    StatusWrittenOnSuccess,  // information: the library works with either answer
};

struct CheckLine {
    Assumption assumption;
    bool holds;
    std::string figures;  // what was seen; for an assumption not tried, why
};

// The assumption in words, as a check line names it.
std::string assumptionText(Assumption assumption);

// A line that tells what kind of client this is: it never fails.
bool isInformation(Assumption assumption);

// Runs every check against the client, in the order of Assumption. A check
// that depends on one that failed (the nexts of a list that did not open)
// fails as not tried.
std::vector<CheckLine> runChecks(const ClientOperations &client);

// "holds  <assumption>: <figures>" or "FAILS  <assumption>: <figures>";
// "note   <information>: <figures>"
std::string checkLineText(const CheckLine &line);

}  // namespace dirtools

#endif
