// Test-only: what the Java tests need to see of the stand-in client beyond
// the five queries. A JNI library of its own, beside libdirbridge, so it
// binds the same loaded stand-in and stays silent under -Xcheck:jni.
#include <jni.h>

#include <cstdint>

#include "directory_client.h"
#include "org_dirbridge_StandInProbe.h"
#include "test_probe.h"

extern "C" {

JNIEXPORT jint JNICALL Java_org_dirbridge_StandInProbe_openListCount(JNIEnv *, jclass) {
    return StandInOpenListCount();
}

JNIEXPORT jint JNICALL Java_org_dirbridge_StandInProbe_entryListOpenReturnCode(JNIEnv *, jclass) {
    StatusBlock status{};
    std::uint16_t handle = 0;
    std::uint16_t count = 0;
    OpenEntryList(&handle, &count, &status);
    const std::int32_t code = returnCodeOf(status);
    if (code == 0) CloseEntryList(handle, &status);
    return code;
}

}  // extern "C"
