#include "client_style.h"

#include <cstring>

// AddressSanitizer's manual poisoning, where the build has it (GCC names it
// __SANITIZE_ADDRESS__, clang __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define STANDIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STANDIN_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(STANDIN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace standin {

std::int32_t report(ClientStyle style, StatusBlock *status, std::int32_t code) {
    if (code != 0 || style == ClientStyle::Tidy) setReturnCode(status, code);
    return code;
}

std::int32_t initializeReturnCode(ClientStyle style) { return style == ClientStyle::Tidy ? 0 : kInitializeRemark; }

std::int32_t uninitializedReturnCode(ClientStyle style, bool initializeRan) {
    return style == ClientStyle::Untidy && initializeRan ? kStillUninitialized : kNeedsInitStatus;
}

void poisonRecordBuffer(unsigned char *buffer) {
    ASAN_UNPOISON_MEMORY_REGION(buffer, kRecordBufferSize);
    std::memset(buffer, kPoisonByte, kRecordBufferSize);
    ASAN_POISON_MEMORY_REGION(buffer, kRecordBufferSize);
}

bool recordBufferIsPoisoned(const unsigned char *buffer) {
#if defined(STANDIN_ADDRESS_SANITIZER)
    return __asan_address_is_poisoned(buffer) && __asan_address_is_poisoned(buffer + kRecordBufferSize - 1);
#else
    for (std::size_t index = 0; index < kRecordBufferSize; ++index) {
        if (buffer[index] != kPoisonByte) return false;
    }
    return true;
#endif
}

const unsigned char *handOutRecord(unsigned char *buffer, const unsigned char *record, std::size_t size) {
    poisonRecordBuffer(buffer);  // what lies past this record stays poison
    const std::size_t copied = size < kRecordBufferSize ? size : kRecordBufferSize;
    ASAN_UNPOISON_MEMORY_REGION(buffer, copied);
    std::memcpy(buffer, record, copied);
    return buffer;
}

const unsigned char *decoyRecord(unsigned char *buffer) {
    poisonRecordBuffer(buffer);
    return buffer;
}

void fillCurrentId(char *buffer12, const unsigned char *identifier8, std::size_t bytes) {
    char answer[kCurrentIdBufferSize] = {};
    std::memcpy(answer, identifier8, 8);
    std::memcpy(buffer12, answer, bytes < kCurrentIdBufferSize ? bytes : kCurrentIdBufferSize);
}

}  // namespace standin
