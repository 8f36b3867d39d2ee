// The operations of DirectoryClient, the library that keeps the code mapping
// list and the directory entry list, and the records as this library reads them.
// The declarations bind whatever library takes DirectoryClient's place.
#ifndef DIRBRIDGE_CLIENT_DIRECTORY_CLIENT_H
#define DIRBRIDGE_CLIENT_DIRECTORY_CLIENT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// The calling convention of DirectoryClient's operations. Empty on Linux; the
// Windows build sets it to the convention of the client DLL.
#ifndef DIRECTORY_CLIENT_CALL
#define DIRECTORY_CLIENT_CALL
#endif

// Exported by the stand-in DirectoryClient; imported by everything else.
#ifndef DIRECTORY_CLIENT_API
#define DIRECTORY_CLIENT_API
#endif

// 136 bytes supplied by the caller to every operation. Only returnCode, a
// signed 32-bit value at bytes 12 to 15, is meaningful to the caller
// (native/abi_checks.cpp checks the layout on every target).
struct StatusBlock {
    unsigned char bytes[136];
};

constexpr std::size_t kReturnCodeOffset = 12;

inline std::int32_t returnCodeOf(const StatusBlock &status) {
    std::int32_t code;
    std::memcpy(&code, status.bytes + kReturnCodeOffset, sizeof code);
    return code;
}

inline void setReturnCode(StatusBlock *status, std::int32_t code) {
    std::memcpy(status->bytes + kReturnCodeOffset, &code, sizeof code);
}

using ListHandle = std::uint16_t;
using ListCount = std::uint16_t;

// returnCode of OpenEntryList when InitializeClient must run first.
constexpr std::int32_t kNeedsInitStatus = -1445;

// MappingRecord, as NextMapping delivers it: byte offsets of its text fields.
constexpr std::size_t kMappingRecordSize = 44;
constexpr std::size_t kFirstCodeOffset = 0;
constexpr std::size_t kSecondCodeOffset = 8;
constexpr std::size_t kScopeCodeOffset = 36;

// EntryRecord, as NextEntry delivers it.
constexpr std::size_t kEntryRecordSize = 503;
constexpr std::size_t kEntryIdOffset = 0;
constexpr std::size_t kEntryKindOffset = 74;
constexpr std::size_t kEntryNameOffset = 86;
constexpr std::size_t kEntryNameTextMax = 255;  // the name text may run on to offset 340
constexpr std::size_t kKind6IdOffset = 451;
constexpr std::size_t kOverrideNameOffset = 474;
constexpr std::size_t kOverrideIdOffset = 495;
static_assert(kEntryNameOffset + kEntryNameTextMax <= kEntryRecordSize, "name text within the record");
static_assert(kOverrideIdOffset + 8 == kEntryRecordSize, "overrideId ends the record");

// Width of the buffer GetCurrentId fills; its first 8 bytes are the identifier.
constexpr std::size_t kCurrentIdBufferSize = 12;

extern "C" {

DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL OpenMappingList(const void *selector, std::uint16_t *handle,
                                                               std::uint16_t *count, StatusBlock *status);
DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL NextMapping(std::uint16_t handle, const unsigned char **record,
                                                           StatusBlock *status);
DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL CloseMappingList(std::uint16_t handle, StatusBlock *status);
DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL OpenEntryList(std::uint16_t *handle, std::uint16_t *count,
                                                             StatusBlock *status);
DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL NextEntry(std::uint16_t handle, const unsigned char **record,
                                                         StatusBlock *status);
DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL CloseEntryList(std::uint16_t handle, StatusBlock *status);
DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL GetCurrentId(char *buffer12, StatusBlock *status);
DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL InitializeClient(void *, void *, void *, StatusBlock *status);

}  // extern "C"

#endif
