// A DirectoryClient whose lists are empty and whose every operation costs
// next to nothing, for measuring the library's own fixed cost per call: a
// copy of the library linked against it answers every query from an empty
// list, so its time is all its own (the JNI work and its own code). The
// current identifier is kCurrentId. Bench only.
#include <cstring>

#include "directory_client.h"

namespace {

constexpr char kCurrentId[] = "U0000001";

int answer(StatusBlock *status, std::int32_t code) {
    setReturnCode(status, code);
    return code;
}

int openEmpty(std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    *handle = 1;
    *count = 0;
    return answer(status, 0);
}

}  // namespace

extern "C" {

int OpenMappingList(const void *, std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    return openEmpty(handle, count, status);
}

int NextMapping(std::uint16_t, const unsigned char **, StatusBlock *status) { return answer(status, 1); }

int CloseMappingList(std::uint16_t, StatusBlock *status) { return answer(status, 0); }

int OpenEntryList(std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    return openEmpty(handle, count, status);
}

int NextEntry(std::uint16_t, const unsigned char **, StatusBlock *status) { return answer(status, 1); }

int CloseEntryList(std::uint16_t, StatusBlock *status) { return answer(status, 0); }

int GetCurrentId(char *buffer12, StatusBlock *status) {
    std::memcpy(buffer12, kCurrentId, 8);
    std::memset(buffer12 + 8, 0, kCurrentIdBufferSize - 8);
    return answer(status, 0);
}

int InitializeClient(void *, void *, void *, StatusBlock *status) { return answer(status, 0); }

}  // extern "C"
