// Reading everything the library reads of a DirectoryClient: both lists,
// whole, and the current identifier.
#ifndef DIRBRIDGE_DIRTOOLS_DIRECTORY_DUMP_H
#define DIRBRIDGE_DIRTOOLS_DIRECTORY_DUMP_H

#include <string>

#include "client_operations.h"
#include "directory_text.h"

namespace dirtools {

// False when an open or a next fails: `failure` then names the operation,
// the position and the returnCode, and the snapshot is not whole. A failing
// GetCurrentId is kept in the snapshot; a failing close is not looked at,
// as the library does not look at it. Everything is read twice, and two
// reads that differ are a failure too: the directory changed meanwhile, and
// either read may mix two of its versions.
bool readDirectory(const ClientOperations &client, DirectorySnapshot *snapshot, std::string *failure);

}  // namespace dirtools

#endif
