// The eight DirectoryClient operations as the tools call them: through one
// table, filled with the functions a tool links or, in dirclient-check on
// Windows, with those it looks up in the DLL it loads itself.
#ifndef DIRBRIDGE_DIRTOOLS_CLIENT_OPERATIONS_H
#define DIRBRIDGE_DIRTOOLS_CLIENT_OPERATIONS_H

#include "directory_client.h"

namespace dirtools {

// Each pointer has the type of the operation's declaration, calling convention included.
struct ClientOperations {
    decltype(&::OpenMappingList) openMappingList;
    decltype(&::NextMapping) nextMapping;
    decltype(&::CloseMappingList) closeMappingList;
    decltype(&::OpenEntryList) openEntryList;
    decltype(&::NextEntry) nextEntry;
    decltype(&::CloseEntryList) closeEntryList;
    decltype(&::GetCurrentId) getCurrentId;
    decltype(&::InitializeClient) initializeClient;
};

// The operations the program links: its import table on Windows. Defined in
// linked_client.cpp, which only a program that links DirectoryClient compiles in.
const ClientOperations &linkedClientOperations();

}  // namespace dirtools

#endif
