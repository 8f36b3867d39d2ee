#include "java_results.h"

#include <cstdint>
#include <type_traits>

#include "modified_utf8.h"
#include "native_frame.h"

namespace dirbridge {
namespace {

// The longest result is a name text of 255 bytes.
constexpr std::size_t kLongestResult = 255;

}  // namespace

jstring newResultString(JNIEnv *env, const unsigned char *text, std::size_t length) {
    // The zero byte that follows lets the VM read the text where it lies.
    if (isModifiedUtf8(text, length)) return env->NewStringUTF(reinterpret_cast<const char *>(text));
    // NewStringUTF would drop characters of such bytes: decode them here.
    if (length > kLongestResult) length = kLongestResult;
    static_assert(std::is_same<jchar, std::uint16_t>::value, "jchar is a UTF-16 code unit");
    jchar chars[kLongestResult];
    const std::size_t unitCount = decodeModifiedUtf8Leniently(text, length, chars);
    return env->NewString(chars, static_cast<jsize>(unitCount));
}

jobjectArray newResultArray(JNIEnv *env, jstring firstArgument, jsize length) {
    ScopedLocalRef<jclass> elementClass(
        env, firstArgument ? env->GetObjectClass(firstArgument) : env->FindClass("java/lang/String"));
    if (!elementClass.get()) return nullptr;
    ScopedLocalRef<jstring> initialElement(env, env->NewStringUTF(kDefaultText));
    if (!initialElement.get()) return nullptr;
    return env->NewObjectArray(length, elementClass.get(), initialElement.get());
}

bool setResultElement(JNIEnv *env, jobjectArray array, jsize index, const unsigned char *text,
                      std::size_t length) {
    ScopedLocalRef<jstring> element(env, newResultString(env, text, length));
    if (!element.get()) return false;
    env->SetObjectArrayElement(array, index, element.get());
    return true;
}

void ensureExceptionPending(JNIEnv *env) {
    if (env->ExceptionCheck()) return;
    ScopedLocalRef<jclass> outOfMemory(env, env->FindClass("java/lang/OutOfMemoryError"));
    if (outOfMemory.get()) env->ThrowNew(outOfMemory.get(), "dirbridge: the VM could not provide memory");
}

}  // namespace dirbridge
