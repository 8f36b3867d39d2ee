// The two client styles the stand-in DirectoryClient can take, and every way
// the untidy one differs from the tidy one, as small operations over a
// status block and a record buffer (the native tests' fake client uses them
// too). Both styles keep to what the client's operations promise; the untidy
// one does no more than that, so that a caller relying on more fails a test.
#ifndef DIRBRIDGE_STANDIN_CLIENT_STYLE_H
#define DIRBRIDGE_STANDIN_CLIENT_STYLE_H

#include <cstddef>
#include <cstdint>

#include "directory_client.h"
#include "return_codes.h"

namespace standin {

enum class ClientStyle : unsigned char {
    // Writes returnCode on every call; a record stays readable until the
    // directory it came from is unloaded; InitializeClient answers 0.
    Tidy,
    // Writes returnCode only when a call fails; hands every record of an
    // open list out of one buffer that the next call overwrites and that is
    // poisoned at the close; a failed next points at that poisoned buffer;
    // InitializeClient answers kInitializeRemark; an open after an
    // InitializeClient that did not help answers kStillUninitialized.
    Untidy,
};

// Reports `code` in the status block as the style does, and answers it: a
// failure always, a success (0) only in the tidy style.
std::int32_t report(ClientStyle style, StatusBlock *status, std::int32_t code);

// InitializeClient's returnCode.
std::int32_t initializeReturnCode(ClientStyle style);

// OpenEntryList's returnCode while the client is not initialised: -1445, or
// under the untidy style, once InitializeClient has run in vain, another code.
std::int32_t uninitializedReturnCode(ClientStyle style, bool initializeRan);

// A record buffer (allocated on the heap) has room for the largest record,
// rounded up to AddressSanitizer's granule so that all of it can be poisoned.
constexpr std::size_t kRecordBufferSize = 512;
static_assert(kRecordBufferSize >= kEntryRecordSize && kRecordBufferSize % 16 == 0, "room for a record, in granules");

// Every byte of a poisoned buffer; no key starts with it (a continuation byte
// of UTF-8), so a record read from poison matches nothing.
constexpr unsigned char kPoisonByte = 0xA5;

// Fills the buffer with kPoisonByte; under AddressSanitizer it is then
// unreadable as well, so any read of it stops the test.
void poisonRecordBuffer(unsigned char *buffer);

// Whether the whole buffer is poisoned (for tests: it reads nothing that
// AddressSanitizer guards).
bool recordBufferIsPoisoned(const unsigned char *buffer);

// Copies a record of `size` bytes into the buffer (readable for exactly
// those bytes) and answers the buffer: the record's one place until the
// list's next call.
const unsigned char *handOutRecord(unsigned char *buffer, const unsigned char *record, std::size_t size);

// A failed next's record pointer: the list's buffer, poisoned, which is not
// a record.
const unsigned char *decoyRecord(unsigned char *buffer);

// Writes the first `bytes` (at most 12) of GetCurrentId's answer into its
// buffer: the 8 bytes of the identifier, then zero bytes.
void fillCurrentId(char *buffer12, const unsigned char *identifier8, std::size_t bytes);

}  // namespace standin

#endif
