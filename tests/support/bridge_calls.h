// The five exported functions behind one call shape, so that a table can run
// every method: each receives the test environment's DirectoryBridge class,
// as a VM passes it; a method of one argument ignores the second.
#ifndef DIRBRIDGE_TESTS_BRIDGE_CALLS_H
#define DIRBRIDGE_TESTS_BRIDGE_CALLS_H

#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "org_dirbridge_DirectoryBridge.h"

#include "java_results.h"  // kGuaranteedLocalRefs
#include "test_jni_env.h"

namespace bridge {

enum class Answers { Text, TextOrNullArray, Pair };  // String; String[] or null; String[2]

struct Method {
    const char *name;
    Answers answers;
    bool readsEntryList;
    jobject (*call)(JNIEnv *env, jstring first, jstring second);
    // Local references besides its result that a call may leave to the VM,
    // which frees them when the method returns: resolveEntry's fixed handful
    // (the array's element class and initial element, a string for each of
    // the two elements); none for a lookup or a listing, whose loop makes
    // none that outlive it.
    int refsLeftToVm;
};

inline jobject callFindFirstCode(JNIEnv *env, jstring scope, jstring secondCode) {
    return Java_org_dirbridge_DirectoryBridge_findFirstCode(env, testjni::bridgeClassOf(env), scope, secondCode);
}
inline jobject callFindSecondCode(JNIEnv *env, jstring scope, jstring firstCode) {
    return Java_org_dirbridge_DirectoryBridge_findSecondCode(env, testjni::bridgeClassOf(env), scope, firstCode);
}
inline jobject callListFirstCodes(JNIEnv *env, jstring scope, jstring) {
    return Java_org_dirbridge_DirectoryBridge_listFirstCodes(env, testjni::bridgeClassOf(env), scope);
}
inline jobject callListSecondCodes(JNIEnv *env, jstring scope, jstring) {
    return Java_org_dirbridge_DirectoryBridge_listSecondCodes(env, testjni::bridgeClassOf(env), scope);
}
inline jobject callResolveEntry(JNIEnv *env, jstring name, jstring id) {
    return Java_org_dirbridge_DirectoryBridge_resolveEntry(env, testjni::bridgeClassOf(env), name, id);
}

constexpr Method kMethods[] = {
    {"findFirstCode", Answers::Text, false, callFindFirstCode, 0},
    {"findSecondCode", Answers::Text, false, callFindSecondCode, 0},
    {"listFirstCodes", Answers::TextOrNullArray, false, callListFirstCodes, 0},
    {"listSecondCodes", Answers::TextOrNullArray, false, callListSecondCodes, 0},
    {"resolveEntry", Answers::Pair, true, callResolveEntry, 2 + 2},
};
static_assert(1 + kMethods[4].refsLeftToVm < dirbridge::kGuaranteedLocalRefs, "within the VM's local references");

// Whether the `live` local references a call left are its result's, if it
// answered, and at most the method's refsLeftToVm.
inline bool leavesOnlyItsOwnLocalRefs(const Method &called, jobject result, int live) {
    const int own = result ? 1 : 0;
    return live >= own && live <= own + called.refsLeftToVm;
}

inline const Method &method(const char *name) {
    for (const Method &candidate : kMethods) {
        if (std::strcmp(candidate.name, name) == 0) return candidate;
    }
    std::fprintf(stderr, "no exported method %s\n", name);
    std::abort();
}

}  // namespace bridge

#endif
