// The directory the stand-in DirectoryClient serves: its two lists, their
// records and the faults they are to show, and the client style. The model
// alone; directory_json.h reads it from a directory file's text.
#ifndef DIRBRIDGE_STANDIN_DIRECTORY_H
#define DIRBRIDGE_STANDIN_DIRECTORY_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client_style.h"

namespace standin {

// A list as the file describes it, with the failures it asks for.
struct RecordList {
    std::int32_t openReturnCode = 0;
    // The next call at this position (0 for the first) fails with
    // nextFailureReturnCode and hands out no record; -1 for none.
    long nextFailureAt = -1;
    std::int32_t nextFailureReturnCode = 0;
    long reportedCount = -1;            // the count an open reports; -1: the number of records
    std::int32_t closeReturnCode = 0;   // the close answers this; the list is released all the same
    bool sharedPosition = false;        // every open list of this kind walks one position
    // Each record its own allocation of exactly the record size, so that a
    // read past its end is a read past an allocation.
    std::vector<std::unique_ptr<unsigned char[]>> records;
};

struct Directory {
    ClientStyle clientStyle = ClientStyle::Tidy;
    RecordList mappingList;
    RecordList entryList;
    bool needsInitialize = false;  // OpenEntryList answers -1445 until InitializeClient
    bool initializeHelps = true;   // false: it answers -1445 even afterwards
    bool hasCurrentId = false;     // false: GetCurrentId fails
    unsigned char currentId[8] = {};
    std::int32_t currentIdReturnCode = 0;
    // How many bytes of its buffer a failing GetCurrentId writes first (at
    // most 12: currentId, then zero bytes).
    std::size_t currentIdBytesOnFailure = 0;
};

}  // namespace standin

#endif
