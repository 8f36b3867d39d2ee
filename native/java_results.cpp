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

static_assert(kCodeSlotBytes == org_dirbridge_DirectoryBridge_CODE_WIDTH + 1 &&
                  kDecodedSlotUnits == org_dirbridge_DirectoryBridge_CODE_WIDTH + 1,
              "a slot of codeStrings' tables is a tag or a length, then a code's bytes or chars");
static_assert(kCodeWidth < kDecodedTag, "a text length is never taken for the tag of a decoded code");

constexpr std::size_t kNotAscii = ~std::size_t(0);

// The length of a code's text when all of it is ASCII, whose Latin-1 string
// is then the one the lenient decoding gives; else kNotAscii.
std::size_t asciiTextLength(const CodeField &code) {
    if (isPlainAscii<kCodeWidth>(code.bytes)) return kCodeWidth;  // the usual code
    // The bytes after a field's text are zero: a high bit lies in the text.
    FieldWord high = 0;
    for (std::size_t at = 0; at < kCodeWidth; at += sizeof(FieldWord)) high |= loadWord(code.bytes + at);
    return isAsciiWord(high) ? fieldTextLength(code) : kNotAscii;
}

// codeStrings' byte table: each ASCII code's length and bytes, the tag of the
// others. Answers how many codes it tagged.
std::size_t fillCodeSlots(const CodeField *codes, std::size_t count, unsigned char *slots) {
    std::size_t decoded = 0;
    for (std::size_t index = 0; index < count; ++index, slots += kCodeSlotBytes) {
        const std::size_t length = asciiTextLength(codes[index]);
        if (length == kNotAscii) {
            slots[0] = kDecodedTag;
            ++decoded;
        } else {
            slots[0] = static_cast<unsigned char>(length);
            std::memcpy(slots + 1, codes[index].bytes, kCodeWidth);
        }
    }
    return decoded;
}

// codeStrings' char table: the tagged codes decoded, in order, `decoded` of
// them. The lenient decoding gives what NewStringUTF gives for valid bytes,
// and newResultString's characters for the others: the same string either way.
void fillDecodedSlots(const CodeField *codes, std::size_t count, std::size_t decoded, jchar *slots) {
    for (std::size_t index = 0; index < count && decoded > 0; ++index) {
        const CodeField &code = codes[index];
        if (asciiTextLength(code) != kNotAscii) continue;
        slots[0] = static_cast<jchar>(decodeModifiedUtf8Leniently(code.bytes, fieldTextLength(code), slots + 1));
        slots += kDecodedSlotUnits;
        --decoded;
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

jobjectArray newCodeStringArray(JNIEnv *env, jclass bridgeClass, const CodeField *codes, std::size_t count) {
    const jmethodID codeStrings = env->GetStaticMethodID(bridgeClass, kCodeStringsMethod, kCodeStringsSignature);
    if (!codeStrings) return nullptr;
    ScopedLocalRef<jbyteArray> codeSlots(env, env->NewByteArray(static_cast<jsize>(count * kCodeSlotBytes)));
    if (!codeSlots.get()) return nullptr;
    // No JNI call until each release: the VM may hold its collector meanwhile.
    void *slotBytes = env->GetPrimitiveArrayCritical(codeSlots.get(), nullptr);
    if (!slotBytes) return nullptr;
    const std::size_t decoded = fillCodeSlots(codes, count, static_cast<unsigned char *>(slotBytes));
    env->ReleasePrimitiveArrayCritical(codeSlots.get(), slotBytes, 0);
    // Only codes that are not all ASCII are decoded, in a second table.
    ScopedLocalRef<jcharArray> decodedSlots(
        env, decoded > 0 ? env->NewCharArray(static_cast<jsize>(decoded * kDecodedSlotUnits)) : nullptr);
    if (decoded > 0) {
        if (!decodedSlots.get()) return nullptr;
        void *units = env->GetPrimitiveArrayCritical(decodedSlots.get(), nullptr);
        if (!units) return nullptr;
        fillDecodedSlots(codes, count, decoded, static_cast<jchar *>(units));
        env->ReleasePrimitiveArrayCritical(decodedSlots.get(), units, 0);
    }
    jvalue arguments[3];
    arguments[0].l = codeSlots.get();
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
