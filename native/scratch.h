// Scratch storage of one call. Kept behind two functions so that tests can
// make an allocation fail.
#ifndef DIRBRIDGE_NATIVE_SCRATCH_H
#define DIRBRIDGE_NATIVE_SCRATCH_H

#include <cstddef>

namespace dirbridge {

void *allocateScratch(std::size_t bytes);  // null when there is no memory
void releaseScratch(void *storage);

// Scratch storage released when the holder goes out of scope.
class ScopedScratch {
public:
    explicit ScopedScratch(std::size_t bytes) : storage_(allocateScratch(bytes)) {}
    ~ScopedScratch() { releaseScratch(storage_); }
    ScopedScratch(const ScopedScratch &) = delete;
    ScopedScratch &operator=(const ScopedScratch &) = delete;

    void *get() const { return storage_; }

private:
    void *storage_;
};

}  // namespace dirbridge

#endif
