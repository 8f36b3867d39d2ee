// Shared by the tests that call the exported functions through the test JNI
// environment against the fake client.
#ifndef DIRBRIDGE_TESTS_BRIDGE_TEST_SUPPORT_H
#define DIRBRIDGE_TESTS_BRIDGE_TEST_SUPPORT_H

#include <ostream>
#include <string>

#include "bridge_calls.h"
#include "test_jni_env.h"

namespace testjni {
inline void PrintTo(const JavaValue &value, std::ostream *out) { *out << describe(value); }
}  // namespace testjni

namespace bridgetest {

// What went wrong with the fake client's lists and scratch storage: a list
// left open, closed twice, closed unopened, or scratch not released. Empty
// when every list a call opened was closed exactly once.
std::string clientImbalance();

// A method's answer when its list cannot be read: DEFAULT_TEXT, null, or
// {DEFAULT_TEXT, DEFAULT_TEXT}.
testjni::JavaValue failureAnswer(const bridge::Method &method);

// An argument of the table's cases: null stands for a null reference.
jstring argumentOf(testjni::TestEnv &env, const char *text);

}  // namespace bridgetest

#endif
