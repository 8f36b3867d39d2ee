#include "java_results.h"

#include <cstdint>
#include <type_traits>

#include "org_dirbridge_DirectoryBridge.h"  // the Java class's widths

#include "modified_utf8.h"
#include "native_frame.h"

namespace dirbridge {
namespace {

// The longest result is a name text of 255 bytes.
constexpr std::size_t kLongestResult = 255;

static_assert(kCodeSlotUnits == org_dirbridge_DirectoryBridge_CODE_WIDTH + 1,
              "a slot of codeStrings' table is a length and a code's chars");

}  // namespace

jstring newResultString(JNIEnv *env, const unsigned char *text, std::size_t length) {
    // The zero byte that follows lets the VM read the text where it lies.
    if (isModifiedUtf8(text, length)) return env->NewStringUTF(reinterpret_cast<const char *>(text));
    // NewStringUTF would drop characters of such bytes: decode them here.
    if (length > kLongestResult) length = kLongestResult;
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

static_assert(std::is_same<jchar, std::uint16_t>::value, "jchar is a UTF-16 code unit");

jobjectArray newCodeStringArray(JNIEnv *env, jclass bridgeClass, const CodeField *codes, std::size_t count) {
    const jmethodID codeStrings = env->GetStaticMethodID(bridgeClass, kCodeStringsMethod, kCodeStringsSignature);
    if (!codeStrings) return nullptr;
    ScopedLocalRef<jcharArray> table(env, env->NewCharArray(static_cast<jsize>(count * kCodeSlotUnits)));
    if (!table.get()) return nullptr;
    // No JNI call until the release: the VM may hold its collector meanwhile.
    jchar *units = static_cast<jchar *>(env->GetPrimitiveArrayCritical(table.get(), nullptr));
    if (!units) return nullptr;
    for (std::size_t index = 0; index < count; ++index) {
        jchar *slot = units + index * kCodeSlotUnits;
        const CodeField &code = codes[index];
        // The lenient decoding gives what NewStringUTF gives for valid bytes, and
        // newResultString's characters for the others: the same string either way.
        // Its answer for the usual code, eight ASCII bytes, is made at once.
        if (widenPlainAscii<kCodeWidth>(code.bytes, slot + 1)) {
            slot[0] = kCodeWidth;
        } else {
            slot[0] = static_cast<jchar>(decodeModifiedUtf8Leniently(code.bytes, fieldTextLength(code), slot + 1));
        }
    }
    env->ReleasePrimitiveArrayCritical(table.get(), units, 0);
    jvalue arguments[2];
    arguments[0].l = table.get();
    arguments[1].i = static_cast<jint>(count);
    ScopedLocalRef<jobject> strings(env, env->CallStaticObjectMethodA(bridgeClass, codeStrings, arguments));
    if (env->ExceptionCheck() || !strings.get()) return nullptr;
    return static_cast<jobjectArray>(strings.release());
}

void ensureExceptionPending(JNIEnv *env) {
    if (env->ExceptionCheck()) return;
    ScopedLocalRef<jclass> outOfMemory(env, env->FindClass("java/lang/OutOfMemoryError"));
    if (outOfMemory.get()) env->ThrowNew(outOfMemory.get(), "dirbridge: the VM could not provide memory");
}

}  // namespace dirbridge
