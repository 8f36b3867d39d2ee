// Scratch storage of one call. Kept behind two functions so that tests can
// make an allocation fail.
#ifndef DIRBRIDGE_NATIVE_SCRATCH_H
#define DIRBRIDGE_NATIVE_SCRATCH_H

#include <cstddef>

namespace dirbridge {

void *allocateScratch(std::size_t bytes);  // null when there is no memory
void releaseScratch(void *storage);

}  // namespace dirbridge

#endif
