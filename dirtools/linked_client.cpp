/*
 * Hands out one shared constant table of the client functions that the linker binds into the
 * program.
 */
#include "client_operations.h"

namespace dirtools {

const ClientOperations &linkedClientOperations() {
    static const ClientOperations linked = {
        &OpenMappingList, &NextMapping, &CloseMappingList, &OpenEntryList,
        &NextEntry,       &CloseEntryList, &GetCurrentId,  &InitializeClient,
    };
    return linked;
}

}  // namespace dirtools
