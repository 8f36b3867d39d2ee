// The stand-in's open lists: a table of handles, each slot holding the
// version of the directory its list was opened on, so that lists already
// open keep what they were opened with when the file changes.
#ifndef DIRBRIDGE_STANDIN_LIST_TABLE_H
#define DIRBRIDGE_STANDIN_LIST_TABLE_H

#include <cstdint>
#include <memory>

#include "directory_client.h"
#include "directory_source.h"
#include "return_codes.h"

namespace standin {

enum class ListKind : unsigned char { None, Mapping, Entry };

// How many lists are open now (for tests: it looks at every handle).
int openListCount();

// Opens `list` of `source`, which the open list keeps until it is closed.
int openList(ListKind kind, std::shared_ptr<LoadedDirectory> source, const RecordList &list, std::uint16_t *handle,
             std::uint16_t *count, StatusBlock *status);
int nextRecord(ListKind kind, std::uint16_t handle, const unsigned char **record, StatusBlock *status);
int closeList(ListKind kind, std::uint16_t handle, StatusBlock *status);
int unavailable(StatusBlock *status);

}  // namespace standin

#endif
