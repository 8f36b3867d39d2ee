// A DirectoryClient for the fuzz targets: the eight operations and the
// scratch allocator over a directory the fuzz input describes. It hands out
// every record as a fresh heap copy of exactly the record's size, freed at
// the next call on the list, so AddressSanitizer sees a read past a record
// or of a record kept too long; and it stops the program when the library
// breaks the client's protocol.
#ifndef DIRBRIDGE_TESTS_FUZZ_CLIENT_H
#define DIRBRIDGE_TESTS_FUZZ_CLIENT_H

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzclient {

// What a failed next does with the record pointer.
enum class Decoy {
    None,        // leaves it as it was
    Tiny,        // points it at a single byte
    NextRecord,  // points it at the record a successful next would have given
};

struct ListData {
    std::vector<std::string> records;     // each of its list's record size
    std::vector<std::int32_t> openCodes;  // returnCode of the 1st, 2nd... open; 0 past the end
    long failNextAt = -1;                 // this next (0 for the first) fails...
    std::int32_t nextFailureCode = 1;     // ...with this returnCode
    Decoy decoy = Decoy::None;
};

struct Directory {
    ListData mappings, entries;
    std::string currentIdBuffer = std::string(12, ' ');  // what GetCurrentId writes
    std::int32_t currentIdCode = 0;
    bool currentIdFillsOnFailure = false;
    std::int32_t closeCode = 0, initializeCode = 0;  // returnCodes the library does not examine
    bool scratchFails = false;
};

enum ListKind { Mappings = 0, Entries = 1 };

struct Calls {
    int opens[2] = {0, 0}, nexts[2] = {0, 0}, closes[2] = {0, 0};
    int initializes = 0, currentIds = 0;
};

// Serves this directory from now on, with all counts at zero.
void serve(const Directory &directory);
const Calls &calls();
// Stops the program when a list is still open or scratch storage is held;
// frees the records handed out.
void finish();

}  // namespace fuzzclient

#endif
