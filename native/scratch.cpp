#include "scratch.h"

#include <cstdlib>

namespace dirbridge {

void *allocateScratch(std::size_t bytes) { return std::malloc(bytes); }

void releaseScratch(void *storage) { std::free(storage); }

}  // namespace dirbridge
