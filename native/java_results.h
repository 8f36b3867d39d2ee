// The Java side of the frame: argument bytes held for the length of a call,
// local references released on every path, and result strings and arrays.
#ifndef DIRBRIDGE_NATIVE_JAVA_RESULTS_H
#define DIRBRIDGE_NATIVE_JAVA_RESULTS_H

#include <jni.h>

#include <cstddef>

#include "native_frame.h"

namespace dirbridge {

// The modified UTF-8 bytes of a string argument, the VM's copy of the whole
// argument, released when the holder goes out of scope. A null argument, or a
// VM that cannot deliver the bytes, leaves get() null; vmFailed() tells the
// two apart.
class ScopedUtfChars {
public:
    ScopedUtfChars(JNIEnv *env, jstring string)
        : env_(env), string_(string), chars_(string ? env->GetStringUTFChars(string, nullptr) : nullptr) {}
    ~ScopedUtfChars() {
        if (chars_) env_->ReleaseStringUTFChars(string_, chars_);
    }
    ScopedUtfChars(const ScopedUtfChars &) = delete;
    ScopedUtfChars &operator=(const ScopedUtfChars &) = delete;

    const char *get() const { return chars_; }
    bool isNullArgument() const { return string_ == nullptr; }
    bool vmFailed() const { return string_ != nullptr && chars_ == nullptr; }

private:
    JNIEnv *env_;
    jstring string_;
    const char *chars_;
};

// The local references the VM holds for a native method without being asked
// (EnsureLocalCapacity), and frees when the method returns.
constexpr int kGuaranteedLocalRefs = 16;

// A local reference deleted when the holder goes out of scope, so a loop
// that makes thousands of strings stays within the VM's local capacity. A
// method that makes a fixed handful of references, fewer than
// kGuaranteedLocalRefs, leaves them to the VM: each DeleteLocalRef is a
// call into the VM.
template <typename T>
class ScopedLocalRef {
public:
    ScopedLocalRef(JNIEnv *env, T ref) : env_(env), ref_(ref) {}
    ~ScopedLocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    ScopedLocalRef(const ScopedLocalRef &) = delete;
    ScopedLocalRef &operator=(const ScopedLocalRef &) = delete;

    T get() const { return ref_; }
    T release() {
        T ref = ref_;
        ref_ = nullptr;
        return ref;
    }

private:
    JNIEnv *env_;
    T ref_;
};

// A Java string made from result bytes: `length` bytes (at most 255), none of
// them zero, followed by a zero byte, as every field and text of a result is
// stored. Null when the VM fails; an exception is then pending.
jstring newResultString(JNIEnv *env, const unsigned char *text, std::size_t length);

// A Java string of one of the library's own texts (kDefaultText,
// kNoMatchText): plain ASCII (isPlainAsciiText), which NewStringUTF takes as
// it stands. Null when the VM fails; an exception is then pending.
inline jstring newTextString(JNIEnv *env, const char *text) { return env->NewStringUTF(text); }

// A String[] of `length` elements, each the same string made from
// kDefaultText. The element class is that of `firstArgument`, or String's
// when that argument is null. Null when the VM fails; an exception is then
// pending. Leaves two local references besides the array's (the class and
// the initial element) to the VM.
jobjectArray newResultArray(JNIEnv *env, jstring firstArgument, jsize length);

// Stores a new string, made as newResultString makes it, at `index`. False
// when the VM fails. The string's local reference is left to the VM: for
// the few elements of a fixed answer, not for a loop.
bool setResultElement(JNIEnv *env, jobjectArray array, jsize index, const unsigned char *text,
                      std::size_t length);

// The same for one of the library's own texts, made as newTextString makes it.
bool setTextElement(JNIEnv *env, jobjectArray array, jsize index, const char *text);

// The String[] of a listing, one string per collected code (`codes`: `count`
// codes of kCodeWidth bytes each, as the records hold them), each the string
// newResultString would make of the code up to its first zero byte;
// `notPlainAscii` of the codes are not plain ASCII (isPlainAscii). The
// strings are made in Java, by the private helper kCodeStringsMethod of the
// class whose native method runs (`bridgeClass`): one JNI call per string
// costs several times what the whole helper does. The helper receives:
// - a byte[] of the codes as collected, kCodeWidth bytes each. When every
//   code is plain ASCII that is all, and each code is made a Latin-1 string
//   of the width as its bytes stand: the table goes over as it is, with no
//   pass over it here or a test per code there. Otherwise a tag per code
//   follows the codes, in order. For a code whose text is ASCII, the tag is
//   how many bytes the text is short of the width, and the text is made a
//   Latin-1 string; for any other code the tag is kDecodedTag;
// - a char[] of kDecodedSlotUnits for each code tagged kDecodedTag, in order:
//   the length of its decoded text in UTF-16 units, then those units, and
//   room for the others that are not plain ASCII, unused; null when every
//   code is plain ASCII, and then there are no tags;
// - `count`.
// Null when the VM fails; an exception is then pending.
constexpr char kCodeStringsMethod[] = "codeStrings";
constexpr char kCodeStringsSignature[] = "([B[CI)[Ljava/lang/String;";
constexpr unsigned char kDecodedTag = 0x80;  // a negative byte in Java
constexpr std::size_t kDecodedSlotUnits = 1 + kCodeWidth;
jobjectArray newCodeStringArray(JNIEnv *env, jclass bridgeClass, const unsigned char *codes, std::size_t count,
                                std::size_t notPlainAscii);

// Called when the VM failed: makes sure a Java exception is pending, since
// the VM does not always raise one (GetStringUTFChars may just answer null).
void ensureExceptionPending(JNIEnv *env);

}  // namespace dirbridge

#endif
