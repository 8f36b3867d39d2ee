// The returnCodes of the stand-in DirectoryClient's own failures, and its one
// operation beyond the eight: a count of the lists open now, for tests.
#ifndef DIRBRIDGE_STANDIN_STANDIN_CODES_H
#define DIRBRIDGE_STANDIN_STANDIN_CODES_H

#include <cstdint>

#include "directory_client.h"

namespace standin {

constexpr std::int32_t kDirectoryUnavailable = 100;  // no directory file, or one that does not read
constexpr std::int32_t kUnknownSelector = 101;       // OpenMappingList with another selector
constexpr std::int32_t kNoFreeHandle = 102;          // 65535 lists open already
constexpr std::int32_t kNotAnOpenList = 103;         // a handle that is not an open list of that kind
constexpr std::int32_t kPastTheEnd = 104;            // a next beyond the list's count
constexpr std::int32_t kNoCurrentId = 105;           // the directory file gives no currentId

}  // namespace standin

extern "C" DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL StandInOpenListCount(void);

#endif
