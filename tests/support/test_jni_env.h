// A JNI environment for the native tests: the VM services the library's frame
// uses, over plain C++ objects, checking the JNI rules a VM enforces under
// -Xcheck:jni, and failing any one call on demand. Any other JNI function
// aborts the test.
#ifndef DIRBRIDGE_TESTS_TEST_JNI_ENV_H
#define DIRBRIDGE_TESTS_TEST_JNI_ENV_H

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

namespace testjni {

// The VM services that can be made to fail, each counted on its own.
enum class Service {
    ArgumentBytes,  // GetStringUTFChars
    NewString,      // NewStringUTF, NewString
    NewArray,       // NewObjectArray, NewByteArray, NewCharArray
    ClassLookup,    // GetObjectClass, FindClass, GetStaticMethodID
    ArrayAccess,    // GetPrimitiveArrayCritical
    JavaCall,       // CallStaticObjectMethodA: the Java helper throws
};
constexpr Service kServices[] = {Service::ArgumentBytes, Service::NewString, Service::NewArray,
                                 Service::ClassLookup,   Service::ArrayAccess, Service::JavaCall};
constexpr int kServiceCount = sizeof kServices / sizeof kServices[0];
const char *serviceName(Service service);

// A Java value as the test sees it.
struct JavaValue {
    enum Kind { Null, String, StringArray, Other } kind = Null;
    std::vector<std::u16string> texts;  // the string, or the array's elements
    std::string elementClass;           // StringArray: the class the array was made with
};
bool operator==(const JavaValue &left, const JavaValue &right);
inline bool operator!=(const JavaValue &left, const JavaValue &right) { return !(left == right); }
std::string describe(const JavaValue &value);  // as Java source would write it

// Expected values: a String or a String[] of the result strings that record
// bytes give, and null.
JavaValue stringOf(const std::string &recordBytes);
JavaValue stringArrayOf(const std::vector<std::string> &recordBytes);
JavaValue nullValue();

// The class reference of the TestEnv that `env` belongs to (bridgeClass).
jclass bridgeClassOf(JNIEnv *env);

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    JNIEnv *env();

    // The class whose native methods the library exports, as the VM passes it
    // to each: a reference the caller owns. Its one Java method the library
    // may call, the listings' string helper, answers as DirectoryBridge.java's.
    jclass bridgeClass();

    // A string argument of a Java method: a reference the caller owns.
    jstring argument(const std::u16string &text);
    jstring argument(const std::string &ascii);

    // Makes the k-th call (1 for the first) of the service answer null. With
    // leavesException the VM leaves an OutOfMemoryError pending, as it does
    // when out of memory; without, it answers null alone, as JDK 17's
    // GetStringUTFChars may.
    void failCall(Service service, int k, bool leavesException);

    int calls(Service service) const;
    bool failureInjected() const;
    // Every broken JNI rule, in order: a call after a failure other than a
    // release, a bad or dead reference, bytes NewStringUTF would misread, a
    // JNI call while an array is held critical...
    const std::vector<std::string> &violations() const;
    int liveLocalRefs() const;  // made by the library and not deleted
    int peakLocalRefs() const;
    int heldArgumentBytes() const;  // GetStringUTFChars not released
    bool exceptionPending() const;
    std::string pendingException() const;  // its class name
    std::string callLog() const;           // the JNI functions called, in order

    JavaValue value(jobject object) const;  // Other for a reference that is not live

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace testjni

#endif
