#include "java_results.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "org_dirbridge_DirectoryBridge.h"  // the Java class's widths

#include "modified_utf8.h"
#include "native_frame.h"

namespace dirbridge {
namespace {

// The longest result is a name text of 255 bytes.
constexpr std::size_t kLongestResult = 255;

static_assert(std::is_same<jchar, std::uint16_t>::value, "jchar is a UTF-16 code unit");

static_assert(kDecodedSlotUnits == org_dirbridge_DirectoryBridge_CODE_WIDTH + 1,
              "a slot of codeStrings' char table is a length and a code's chars");
static_assert(kCodeWidth < kDecodedTag, "the tag of an ASCII code is never taken for kDecodedTag");

// Tags the codes that are not plain ASCII in codeStrings' tags, which follow
// the codes and are zero (the tag of a plain ASCII code) until then, and
// decodes those tagged kDecodedTag into its char table, in order, one pass.
// The lenient decoding gives what NewStringUTF gives for valid bytes, and
// newResultString's characters for the others: the same string either way.
void tagAndDecode(const unsigned char *codes, std::size_t count, unsigned char *tags, jchar *decodedSlots) {
    for (std::size_t index = 0; index < count; ++index) {
        const unsigned char *code = codes + index * kCodeWidth;
        if (isPlainAscii<kCodeWidth>(code)) continue;
        std::size_t length = 0;
        unsigned char high = 0;  // the high bits of the text's bytes
        while (length < kCodeWidth && code[length] != '\0') high |= code[length++];
        if (high < 0x80) {
            tags[index] = static_cast<unsigned char>(kCodeWidth - length);
            continue;
        }
        tags[index] = kDecodedTag;
        decodedSlots[0] = static_cast<jchar>(decodeModifiedUtf8Leniently(code, length, decodedSlots + 1));
        decodedSlots += kDecodedSlotUnits;
    }
}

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
    const jclass elementClass = firstArgument ? env->GetObjectClass(firstArgument) : env->FindClass("java/lang/String");
    if (!elementClass) return nullptr;
    const jstring initialElement = newTextString(env, kDefaultText);
    if (!initialElement) return nullptr;
    return env->NewObjectArray(length, elementClass, initialElement);
}

namespace {

bool setElement(JNIEnv *env, jobjectArray array, jsize index, jstring element) {
    if (!element) return false;
    env->SetObjectArrayElement(array, index, element);
    return true;
}

}  // namespace

bool setResultElement(JNIEnv *env, jobjectArray array, jsize index, const unsigned char *text,
                      std::size_t length) {
    return setElement(env, array, index, newResultString(env, text, length));
}

bool setTextElement(JNIEnv *env, jobjectArray array, jsize index, const char *text) {
    return setElement(env, array, index, newTextString(env, text));
}

jobjectArray newCodeStringArray(JNIEnv *env, jclass bridgeClass, const unsigned char *codes, std::size_t count,
                                std::size_t notPlainAscii) {
    const jmethodID codeStrings = env->GetStaticMethodID(bridgeClass, kCodeStringsMethod, kCodeStringsSignature);
    if (!codeStrings) return nullptr;
    const std::size_t codeBytes = count * kCodeWidth;
    // The tags, one a code, only when some code is not plain ASCII.
    const jsize tableBytes = static_cast<jsize>(notPlainAscii == 0 ? codeBytes : codeBytes + count);
    ScopedLocalRef<jbyteArray> table(env, env->NewByteArray(tableBytes));
    if (!table.get()) return nullptr;
    if (notPlainAscii == 0) {
        // Every code is plain ASCII: the table as it stands.
        env->SetByteArrayRegion(table.get(), 0, tableBytes, reinterpret_cast<const jbyte *>(codes));
    }
    // Room for every code that is not plain ASCII to be decoded; those that
    // are ASCII after all leave their slots at the end unused.
    ScopedLocalRef<jcharArray> decodedSlots(
        env, notPlainAscii > 0 ? env->NewCharArray(static_cast<jsize>(notPlainAscii * kDecodedSlotUnits)) : nullptr);
    if (notPlainAscii > 0) {
        if (!decodedSlots.get()) return nullptr;
        // No JNI call but these until the releases: the VM may hold its
        // collector meanwhile.
        void *bytes = env->GetPrimitiveArrayCritical(table.get(), nullptr);
        if (!bytes) return nullptr;
        void *units = env->GetPrimitiveArrayCritical(decodedSlots.get(), nullptr);
        if (!units) {
            env->ReleasePrimitiveArrayCritical(table.get(), bytes, JNI_ABORT);
            return nullptr;
        }
        unsigned char *const tableElements = static_cast<unsigned char *>(bytes);
        std::memcpy(tableElements, codes, codeBytes);
        tagAndDecode(codes, count, tableElements + codeBytes, static_cast<jchar *>(units));
        env->ReleasePrimitiveArrayCritical(decodedSlots.get(), units, 0);
        env->ReleasePrimitiveArrayCritical(table.get(), bytes, 0);
    }
    jvalue arguments[3];
    arguments[0].l = table.get();
    arguments[1].l = decodedSlots.get();
    arguments[2].i = static_cast<jint>(count);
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
