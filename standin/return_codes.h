// Every returnCode the stand-in DirectoryClient gives of its own: its failures,
// and the untidy client style's remarks (client_style.h).
#ifndef DIRBRIDGE_STANDIN_RETURN_CODES_H
#define DIRBRIDGE_STANDIN_RETURN_CODES_H

#include <cstdint>

namespace standin {

constexpr std::int32_t kDirectoryUnavailable = 100;  // no directory file, one that does not read, or an internal fault
constexpr std::int32_t kUnknownSelector = 101;       // OpenMappingList with another selector
constexpr std::int32_t kNoFreeHandle = 102;          // 65535 lists open already
constexpr std::int32_t kNotAnOpenList = 103;         // a handle that is not an open list of that kind
constexpr std::int32_t kPastTheEnd = 104;            // a next beyond the list's count
constexpr std::int32_t kNoCurrentId = 105;           // the directory file gives no currentId
constexpr std::int32_t kInitializeRemark = 106;      // untidy InitializeClient: nonzero, and of no consequence
constexpr std::int32_t kStillUninitialized = 107;    // untidy OpenEntryList after an InitializeClient that did not help

}  // namespace standin

#endif
