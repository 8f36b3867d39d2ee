// How a caller learns what a DirectoryClient operation reported. A client may
// write returnCode only when a call fails, so a success leaves whatever the
// status block held before: returnCode is cleared right before every call
// whose code is read, and read right after it. The entry list's open has one
// rule more: -1445, then one InitializeClient, then one more open.
#ifndef DIRBRIDGE_CLIENT_STATUS_PROTOCOL_H
#define DIRBRIDGE_CLIENT_STATUS_PROTOCOL_H

#include <cstdint>

#include "directory_client.h"

namespace dirbridge {

// The one status block that serves all the calls of a method. Not cleared:
// only returnCode is read, and returnCodeOfCall clears it before each call
// whose code is read.
struct MethodStatus {
    StatusBlock block;
};

// Runs `call` (an operation given `status`) and answers the returnCode that
// this call reported, not an earlier one.
template <typename Call>
std::int32_t returnCodeOfCall(StatusBlock *status, Call call) {
    setReturnCode(status, 0);
    call();
    return returnCodeOf(*status);
}

struct InitializingOpen {
    std::int32_t firstReturnCode = 0;
    bool initialized = false;  // the first open answered -1445, so InitializeClient ran
    std::int32_t initializeReturnCode = 0;  // reported only: the open after it decides
    std::int32_t returnCode = 0;            // of the last open: 0 when the list is open
};

// Opens the entry list through `open` (an OpenEntryList given `status`).
// When the first open answers -1445: `initialize` (an InitializeClient given
// three nulls and `status`), and one more open; a second -1445 is a failure
// like any other.
template <typename Open, typename Initialize>
InitializingOpen openInitializingOnce(StatusBlock *status, Open open, Initialize initialize) {
    InitializingOpen outcome;
    outcome.firstReturnCode = outcome.returnCode = returnCodeOfCall(status, open);
    if (outcome.firstReturnCode != kNeedsInitStatus) return outcome;
    outcome.initialized = true;
    outcome.initializeReturnCode = returnCodeOfCall(status, initialize);
    outcome.returnCode = returnCodeOfCall(status, open);
    return outcome;
}

}  // namespace dirbridge

#endif
