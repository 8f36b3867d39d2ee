/*
 * Plays the VM's side of JNI over a plain object model and records breaches of the JNI rules as
 * violations, so that a test can go on and report them. A TestEnv owns one State, and the JNIEnv
 * pointer it gives out leads back to that State. Each table function passes through State::enter,
 * which checks whether the call is allowed at this moment, and then uses objectOf to check
 * references and fails to apply a planned failure. A test makes its arguments, plans failures with
 * failCall, runs the library, and then reads the violations, the counts and value().
 */
#include "test_jni_env.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <utility>

#include "java_results.h"  // the contract of the listings' string helper
#include "java_text.h"

namespace testjni {

// Functions joined by a slash share one counter, so a planned failure counts their calls together.
const char *serviceName(Service service) {
    switch (service) {
        case Service::ArgumentBytes: return "GetStringUTFChars";
        case Service::NewString: return "NewStringUTF/NewString";
        case Service::NewArray: return "NewObjectArray/NewByteArray/NewCharArray";
        case Service::ClassLookup: return "GetObjectClass/FindClass/GetStaticMethodID";
        case Service::ArrayAccess: return "GetPrimitiveArrayCritical";
        case Service::JavaCall: return "CallStaticObjectMethodA";
    }
    return "?";
}

// Compares by content: two distinct objects with the same texts and element class are equal.
bool operator==(const JavaValue &left, const JavaValue &right) {
    return left.kind == right.kind && left.texts == right.texts && left.elementClass == right.elementClass;
}

namespace {

std::string quoted(const std::u16string &text) {
    std::string out = "\"";
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
            out += static_cast<char>(unit);
        } else {
            // Backslash, u, four digits and the terminating zero take 7 bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
            out += escape;
        }
    }
    return out + "\"";
}

}  // namespace

std::string describe(const JavaValue &value) {
    switch (value.kind) {
        case JavaValue::Null: return "null";
        case JavaValue::String: return quoted(value.texts.at(0));
        case JavaValue::Other: return "(not a live String or String[])";
        case JavaValue::StringArray: break;
    }
    // Only a StringArray leaves the switch, so texts are its elements in order.
    std::string out = "new " + value.elementClass + "[] {";
    for (std::size_t index = 0; index < value.texts.size(); ++index) {
        out += (index ? ", " : "") + quoted(value.texts[index]);
    }
    return out + "}";
}

JavaValue stringOf(const std::string &recordBytes) {
    JavaValue value;
    value.kind = JavaValue::String;
    value.texts.push_back(javatext::resultText(recordBytes));
    return value;
}

JavaValue stringArrayOf(const std::vector<std::string> &recordBytes) {
    JavaValue value;
    value.kind = JavaValue::StringArray;
    // Spelt with slashes, as the class objects here spell it, because equality compares it with
    // the array's class name.
    value.elementClass = "java/lang/String";
    for (const std::string &bytes : recordBytes) value.texts.push_back(javatext::resultText(bytes));
    return value;
}

JavaValue nullValue() { return JavaValue(); }

namespace {

// An object as the VM would hold it, apart from the references to it. An array points at its
// elements directly, so deleting the local reference to a string leaves the string in the array.
struct Object {
    enum Kind { String, Class, Array, CharArray, ByteArray } kind;
    std::u16string text;                 // String; CharArray: its chars; ByteArray: a unit per byte
    std::string className;               // Class: the class it stands for; Array: its element class
    std::vector<const Object *> elements;  // Array
};

constexpr const char kBridgeClass[] = "org/dirbridge/DirectoryBridge";

// The address of a Ref serves as the jobject. A deleted one stays in place with live false, so
// that a later use is recognised and never reads freed memory.
struct Ref {
    const Object *object;
    bool ownedByCaller;  // an argument, not the library's to delete
    bool live;
};

// What a JNI function may do after a failed call: JNI allows releases and
// ExceptionCheck with an exception pending; raising one needs none pending.
enum class CallKind { Release, ExceptionQuery, Raise, Other };

constexpr const char kOutOfMemoryError[] = "java/lang/OutOfMemoryError";

}  // namespace

// All that one environment knows: its objects, the references to them, what the library holds at
// the moment, the planned failures and what was observed.
struct TestEnv::State {
    struct Holder {
        JNIEnv_ env;  // first: the JNIEnv pointer leads back to the holder
        State *state;
    } holder;
    std::deque<Object> objects;  // stable addresses; freed with the environment
    std::deque<Ref> refs;
    // Lets a pointer be looked up before it is read through, so a foreign or null reference
    // becomes a violation and not a crash.
    std::set<const void *> knownRefs;
    // Keyed by the pointer handed out, with the string it came from; a release must match both.
    std::map<const char *, std::pair<const Object *, std::unique_ptr<char[]>>> heldChars;
    // Which call of each service fails, counted from 1; 0 plans none.
    int failAt[kServiceCount] = {};
    bool failureLeavesException = false;
    int callCount[kServiceCount] = {};
    jobject bridgeClass = nullptr;
    // The arrays GetPrimitiveArrayCritical holds (the VM allows nesting), each
    // with, for a byte array, the copy of its elements it handed out.
    std::map<const Object *, std::string> heldCritical;
    int codeStringsMethod = 0;             // the address is the method's ID
    // Stays true once a planned failure has happened, for the rest of the environment's life.
    bool injected = false;
    // Class name of the pending exception; empty when there is none.
    std::string pending;
    std::vector<std::string> violations;
    std::string log;
    // Local references made for the library only; the caller's arguments are left out of both
    // numbers.
    int live = 0, peak = 0;

    void violate(const std::string &what) { violations.push_back(what); }

    // Checks that a call of this kind is allowed now, and logs it.
    void enter(const char *name, CallKind kind) {
        log += log.empty() ? name : std::string(" ") + name;
        const bool exceptionSafe = kind == CallKind::Release || kind == CallKind::ExceptionQuery;
        // Between the get and the release of a critical array JNI allows hardly any other call;
        // nested gets and their releases are let through.
        if (!heldCritical.empty() && std::strcmp(name, "ReleasePrimitiveArrayCritical") != 0 &&
            std::strcmp(name, "GetPrimitiveArrayCritical") != 0) {
            violate(std::string(name) + " called while an array is held critical");
        }
        if (!pending.empty() && !exceptionSafe) violate(std::string(name) + " called with an exception pending");
        // Applies even when the failed call left no exception, so the library has to notice the
        // failed result itself. Raising is exempt here, which lets it throw its own exception when
        // none is pending.
        if (injected && !exceptionSafe && kind != CallKind::Raise) {
            violate(std::string(name) + " called after a failed JNI call");
        }
    }

    // Counts a call of the service; true when this one is to fail.
    bool fails(Service service) {
        const int index = static_cast<int>(service);
        // The count rises before the comparison, so k = 1 fails the first call. Only that one
        // fails: with k = 2, the third call goes through again.
        if (++callCount[index] != failAt[index]) return false;
        injected = true;
        if (failureLeavesException) pending = kOutOfMemoryError;
        return true;
    }

    jobject newRef(const Object &object, bool ownedByCaller) {
        refs.push_back(Ref{&object, ownedByCaller, true});
        // A deque's push_back leaves earlier elements where they are, which is what lets this
        // address be handed out as the reference.
        Ref *ref = &refs.back();
        knownRefs.insert(ref);
        // The ownership test must come first, as it keeps the increment from running for a
        // caller's argument.
        if (!ownedByCaller && ++live > peak) peak = live;
        return reinterpret_cast<jobject>(ref);
    }

    jobject newObject(Object object) {
        // The object moves to its lasting place first, so that the reference points there and not
        // at the parameter.
        objects.push_back(std::move(object));
        return newRef(objects.back(), false);
    }

    // The object behind a live reference of the expected kind, or null (and a
    // violation) for anything else.
    const Object *objectOf(jobject ref, Object::Kind kind, const char *use) { return objectOf(ref, kind, kind, use); }

    // The same for a reference of either of two kinds.
    const Object *objectOf(jobject ref, Object::Kind kind, Object::Kind otherKind, const char *use) {
        // This must precede the cast below: only a pointer known to be one of the Refs may be read
        // through.
        if (!knownRefs.count(ref)) {
            violate(std::string(use) + ": not a reference of this environment");
            return nullptr;
        }
        const Ref *known = reinterpret_cast<const Ref *>(ref);
        if (!known->live) {
            violate(std::string(use) + ": a deleted local reference");
            return nullptr;
        }
        if (known->object->kind != kind && known->object->kind != otherKind) {
            violate(std::string(use) + ": a reference of the wrong kind");
            return nullptr;
        }
        return known->object;
    }
};

namespace {

// The cast relies on env being the first member of Holder, so that both share one address.
TestEnv::State &stateOf(JNIEnv *env) { return *reinterpret_cast<TestEnv::State::Holder *>(env)->state; }

const char *JNICALL getStringUTFChars(JNIEnv *env, jstring string, jboolean *isCopy) {
    TestEnv::State &state = stateOf(env);
    state.enter("GetStringUTFChars", CallKind::Other);
    const Object *object = state.objectOf(string, Object::String, "GetStringUTFChars");
    // The failure is tested first, so the call is counted even when the reference is bad.
    if (state.fails(Service::ArgumentBytes) || !object) return nullptr;
    const std::string bytes = javatext::encode(object->text);
    // Each call gets a copy of its own, so two gets of one string need two releases.
    std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
    std::memcpy(copy.get(), bytes.c_str(), bytes.size() + 1);
    const char *chars = copy.get();
    state.heldChars[chars] = std::make_pair(object, std::move(copy));
    if (isCopy) *isCopy = JNI_TRUE;
    return chars;
}

void JNICALL releaseStringUTFChars(JNIEnv *env, jstring string, const char *chars) {
    TestEnv::State &state = stateOf(env);
    state.enter("ReleaseStringUTFChars", CallKind::Release);
    const Object *object = state.objectOf(string, Object::String, "ReleaseStringUTFChars");
    const auto held = state.heldChars.find(chars);
    // Objects are compared, not references, so any live reference to the same string may release
    // the bytes. A bad reference gives null here, which matches no held entry.
    if (held == state.heldChars.end() || held->second.first != object) {
        state.violate("ReleaseStringUTFChars: bytes not held for this string");
        return;
    }
    // Erasing the entry frees the copy, so the bytes must not be read after the release.
    state.heldChars.erase(held);
}

jstring JNICALL newStringUTF(JNIEnv *env, const char *bytes) {
    TestEnv::State &state = stateOf(env);
    state.enter("NewStringUTF", CallKind::Other);
    if (state.fails(Service::NewString)) return nullptr;
    Object string{Object::String, {}, {}, {}};
    // On bad bytes the string keeps what was decoded before them and is still handed out, so the
    // test runs on with the violation recorded.
    if (!bytes || !javatext::decodeStrict(bytes, &string.text)) {
        state.violate("NewStringUTF: bytes that are not modified UTF-8 (the VM would lose characters)");
    }
    return static_cast<jstring>(state.newObject(std::move(string)));
}

jstring JNICALL newString(JNIEnv *env, const jchar *units, jsize length) {
    TestEnv::State &state = stateOf(env);
    state.enter("NewString", CallKind::Other);
    if (state.fails(Service::NewString)) return nullptr;
    Object string{Object::String, {}, {}, {}};
    // Null units are accepted when the length is 0, which gives an empty string.
    if (length < 0 || (length > 0 && !units)) {
        state.violate("NewString: a bad length");
    } else {
        string.text.assign(units, units + length);
    }
    return static_cast<jstring>(state.newObject(std::move(string)));
}

jclass JNICALL getObjectClass(JNIEnv *env, jobject object) {
    TestEnv::State &state = stateOf(env);
    state.enter("GetObjectClass", CallKind::Other);
    if (state.fails(Service::ClassLookup)) return nullptr;
    // Only strings are expected here, which is why the class below can be fixed.
    const Object *string = state.objectOf(object, Object::String, "GetObjectClass");
    if (!string) return nullptr;
    // Each call makes a new local reference, even for the same class, and so adds to the live
    // count until it is deleted.
    return static_cast<jclass>(state.newObject(Object{Object::Class, {}, "java/lang/String", {}}));
}

jclass JNICALL findClass(JNIEnv *env, const char *name) {
    TestEnv::State &state = stateOf(env);
    // Counted as part of raising, since ThrowNew needs a class first: it is allowed after a
    // failure that left no exception, but is a violation while one is pending.
    state.enter("FindClass", CallKind::Raise);
    if (state.fails(Service::ClassLookup)) return nullptr;
    // Any name yields a class; nothing checks that such a class exists.
    return static_cast<jclass>(state.newObject(Object{Object::Class, {}, name ? name : "", {}}));
}

jobjectArray JNICALL newObjectArray(JNIEnv *env, jsize length, jclass elementClass, jobject initial) {
    TestEnv::State &state = stateOf(env);
    state.enter("NewObjectArray", CallKind::Other);
    if (state.fails(Service::NewArray)) return nullptr;
    const Object *type = state.objectOf(elementClass, Object::Class, "NewObjectArray class");
    const Object *element = initial ? state.objectOf(initial, Object::String, "NewObjectArray initial element")
                                    : nullptr;
    if (length < 0) state.violate("NewObjectArray: a negative length");
    // With a bad class reference the element class is empty, so the array cannot compare equal to
    // an expected String[].
    Object array{Object::Array, {}, type ? type->className : "", {}};
    // Every slot starts with the same object, or null when no initial element was given. A
    // negative length, already noted, gives an empty array.
    array.elements.assign(length > 0 ? static_cast<std::size_t>(length) : 0, element);
    return static_cast<jobjectArray>(state.newObject(std::move(array)));
}

void JNICALL setObjectArrayElement(JNIEnv *env, jobjectArray arrayRef, jsize index, jobject value) {
    TestEnv::State &state = stateOf(env);
    state.enter("SetObjectArrayElement", CallKind::Other);
    const Object *array = state.objectOf(arrayRef, Object::Array, "SetObjectArrayElement array");
    // Null is a valid value and empties the slot; only a non-null reference is checked.
    const Object *element = value ? state.objectOf(value, Object::String, "SetObjectArrayElement value") : nullptr;
    if (!array) return;
    if (index < 0 || static_cast<std::size_t>(index) >= array->elements.size()) {
        state.violate("SetObjectArrayElement: an index outside the array");
        return;
    }
    // The objects themselves are not const, only the pointers objectOf gives out, so casting the
    // const away to write is well defined.
    const_cast<Object *>(array)->elements[static_cast<std::size_t>(index)] = element;
}

jmethodID JNICALL getStaticMethodID(JNIEnv *env, jclass type, const char *name, const char *signature) {
    TestEnv::State &state = stateOf(env);
    state.enter("GetStaticMethodID", CallKind::Other);
    const Object *owner = state.objectOf(type, Object::Class, "GetStaticMethodID");
    if (state.fails(Service::ClassLookup) || !owner) return nullptr;
    // The one static method known here is the bridge class's own; class, name and signature must
    // all match.
    if (owner->className != kBridgeClass || std::strcmp(name, dirbridge::kCodeStringsMethod) != 0 ||
        std::strcmp(signature, dirbridge::kCodeStringsSignature) != 0) {
        state.violate(std::string("GetStaticMethodID: no method ") + name + signature + " in " + owner->className);
        return nullptr;
    }
    // The address lies inside this State, so an ID taken from another environment will not match
    // in callStaticObjectMethodA.
    return reinterpret_cast<jmethodID>(&state.codeStringsMethod);
}

jarray newPrimitiveArray(JNIEnv *env, const char *name, Object::Kind kind, jsize length) {
    TestEnv::State &state = stateOf(env);
    state.enter(name, CallKind::Other);
    if (state.fails(Service::NewArray)) return nullptr;
    if (length < 0) state.violate(std::string(name) + ": a negative length");
    // Both kinds keep one 16-bit unit per element, set to zero as Java does for a new array.
    Object array{kind, std::u16string(length > 0 ? static_cast<std::size_t>(length) : 0, u'\0'), {}, {}};
    return static_cast<jarray>(state.newObject(std::move(array)));
}

jcharArray JNICALL newCharArray(JNIEnv *env, jsize length) {
    return static_cast<jcharArray>(newPrimitiveArray(env, "NewCharArray", Object::CharArray, length));
}

// Held, a byte array is a copy of its elements, written back on release.
jbyteArray JNICALL newByteArray(JNIEnv *env, jsize length) {
    return static_cast<jbyteArray>(newPrimitiveArray(env, "NewByteArray", Object::ByteArray, length));
}

const Object *primitiveArrayOf(TestEnv::State &state, jarray ref, const char *use) {
    return state.objectOf(ref, Object::CharArray, Object::ByteArray, use);
}

void *JNICALL getPrimitiveArrayCritical(JNIEnv *env, jarray arrayRef, jboolean *isCopy) {
    TestEnv::State &state = stateOf(env);
    state.enter("GetPrimitiveArrayCritical", CallKind::Other);
    const Object *array = primitiveArrayOf(state, arrayRef, "GetPrimitiveArrayCritical");
    if (state.fails(Service::ArrayAccess) || !array) return nullptr;
    // The second get is noted and then served from the same entry.
    if (state.heldCritical.count(array)) state.violate("GetPrimitiveArrayCritical: an array already held");
    // The entry is made for a char array too, where the copy stays empty: its presence is what
    // marks the array as held. Map entries do not move, so the pointer into the copy survives
    // further gets.
    std::string &copy = state.heldCritical[array];
    if (array->kind == Object::CharArray) {
        if (isCopy) *isCopy = JNI_FALSE;
        // Chars are handed out in place, so writes take effect at once and the release has nothing
        // to write back.
        return const_cast<char16_t *>(array->text.data());
    }
    if (isCopy) *isCopy = JNI_TRUE;
    // Bytes need a copy, because the object keeps each of them in a 16-bit unit.
    copy.assign(array->text.size(), '\0');
    for (std::size_t index = 0; index < array->text.size(); ++index) {
        copy[index] = static_cast<char>(array->text[index]);
    }
    // Valid for an empty array as well, where it points at the string's terminating zero.
    return &copy[0];
}

// Mode 0 writes a byte array's copy back; JNI_ABORT drops it.
void JNICALL releasePrimitiveArrayCritical(JNIEnv *env, jarray arrayRef, void *elements, jint mode) {
    TestEnv::State &state = stateOf(env);
    state.enter("ReleasePrimitiveArrayCritical", CallKind::Release);
    const Object *array = primitiveArrayOf(state, arrayRef, "ReleasePrimitiveArrayCritical");
    // A bad reference and an array that is not held both end up as end(), so one branch reports
    // them.
    const auto held = array ? state.heldCritical.find(array) : state.heldCritical.end();
    if (held == state.heldCritical.end()) {
        state.violate("ReleasePrimitiveArrayCritical: an array not held");
        return;
    }
    const void *handedOut = array->kind == Object::CharArray ? static_cast<const void *>(array->text.data())
                                                             : static_cast<const void *>(held->second.data());
    // The pointer must be the very one handed out. JNI_COMMIT is refused because it would leave
    // the array held.
    if (elements != handedOut || (mode != 0 && mode != JNI_ABORT)) {
        state.violate("ReleasePrimitiveArrayCritical: not the elements handed out, or not released");
    } else if (array->kind == Object::ByteArray && mode == 0) {
        std::u16string &bytes = const_cast<Object *>(array)->text;
        for (std::size_t index = 0; index < bytes.size(); ++index) {
            // Through unsigned char, the byte FF is stored as 255. codeStrings relies on this when
            // it takes values of 0x80 and up as negative tags.
            bytes[index] = static_cast<unsigned char>(held->second[index]);
        }
    }
    // Runs after a violation above as well, so one bad release does not make every later call look
    // like a call inside a critical section.
    state.heldCritical.erase(held);
}

void JNICALL setByteArrayRegion(JNIEnv *env, jbyteArray arrayRef, jsize start, jsize length, const jbyte *bytes) {
    TestEnv::State &state = stateOf(env);
    state.enter("SetByteArrayRegion", CallKind::Other);
    const Object *array = state.objectOf(arrayRef, Object::ByteArray, "SetByteArrayRegion");
    if (!array) return;
    // The sign tests come first, and the sum is taken in size_t, so a large start plus length
    // cannot overflow a jsize.
    if (start < 0 || length < 0 || static_cast<std::size_t>(start) + length > array->text.size()) {
        state.violate("SetByteArrayRegion: a region outside the array (the VM throws)");
        return;
    }
    std::u16string &elements = const_cast<Object *>(array)->text;
    for (jsize index = 0; index < length; ++index) elements[start + index] = static_cast<unsigned char>(bytes[index]);
}

// DirectoryBridge.codeStrings: a String[] of `count` strings, each from one
// code of the byte table. With no char table, the Latin-1 string of the
// code's bytes, the whole width; else by the code's tag, which follows the
// codes: for one that Java reads as zero or more, the Latin-1 string of the
// code's first bytes, as many as the width less the tag; for a negative
// one, the next slot of the char table: its length, then its chars. Java
// would throw where this reports a violation.
jobject JNICALL callStaticObjectMethodA(JNIEnv *env, jclass type, jmethodID method, const jvalue *arguments) {
    TestEnv::State &state = stateOf(env);
    state.enter("CallStaticObjectMethodA", CallKind::Other);
    const Object *owner = state.objectOf(type, Object::Class, "CallStaticObjectMethodA class");
    if (reinterpret_cast<int *>(method) != &state.codeStringsMethod) {
        state.violate("CallStaticObjectMethodA: not a method ID this environment handed out");
        return nullptr;
    }
    // The arguments are, in order, the byte table, the char table or null, and the count.
    const Object *codes = state.objectOf(arguments[0].l, Object::ByteArray, "codeStrings codes");
    const Object *decoded =
        arguments[1].l ? state.objectOf(arguments[1].l, Object::CharArray, "codeStrings decoded") : nullptr;
    if (state.fails(Service::JavaCall) || !owner || !codes) return nullptr;
    const std::u16string noChars;
    const std::u16string &chars = decoded ? decoded->text : noChars;
    const jint count = arguments[2].i;
    // A negative count wraps to a huge unsigned value here, which does no harm because the next
    // test refuses it before any use.
    const std::size_t codeBytes = static_cast<std::size_t>(count) * dirbridge::kCodeWidth;
    // The byte table's size depends on the char table: 3 codes take 3 * kCodeWidth bytes, and 3
    // more for the tags when there is a char table.
    if (count < 0 || codes->text.size() != (decoded ? codeBytes + static_cast<std::size_t>(count) : codeBytes)) {
        state.violate("codeStrings: a count that is not the table's");
        return nullptr;
    }
    Object array{Object::Array, {}, "java/lang/String", {}};
    // Moves on only at a negative tag, so slots are matched by order and not by index: with tags
    // 0, FF, 2, FF the second and fourth codes take slots 0 and 1.
    std::size_t decodedAt = 0;
    for (jint index = 0; index < count; ++index) {
        const std::u16string code = codes->text.substr(index * dirbridge::kCodeWidth, dirbridge::kCodeWidth);
        std::u16string text;
        // Without a char table the tag counts as 0, which keeps the code's whole width.
        const char16_t tag = decoded ? codes->text[codeBytes + static_cast<std::size_t>(index)] : 0;
        if (tag < 0x80) {  // Java's byte is not negative
            if (tag > dirbridge::kCodeWidth) {
                state.violate("codeStrings: a text shorter than nothing");
                return nullptr;
            }
            // A tag of 2 drops the last two bytes; a tag equal to the width gives an empty string.
            text = code.substr(0, dirbridge::kCodeWidth - tag);
        } else {
            // The first test makes sure the whole slot lies in the table before its length is
            // read. The second leaves room for the length unit itself, so a text has at most
            // kDecodedSlotUnits - 1 chars.
            if (decodedAt + dirbridge::kDecodedSlotUnits > chars.size() ||
                chars[decodedAt] >= dirbridge::kDecodedSlotUnits) {
                state.violate("codeStrings: a tag beyond the decoded codes, or a length beyond its slot");
                return nullptr;
            }
            text = chars.substr(decodedAt + 1, chars[decodedAt]);
            decodedAt += dirbridge::kDecodedSlotUnits;
        }
        // The strings get no local references, as they are made on the Java side; the caller
        // receives one reference, to the array.
        state.objects.push_back(Object{Object::String, text, {}, {}});
        array.elements.push_back(&state.objects.back());
    }
    return state.newObject(std::move(array));
}

void JNICALL deleteLocalRef(JNIEnv *env, jobject ref) {
    TestEnv::State &state = stateOf(env);
    state.enter("DeleteLocalRef", CallKind::Release);
    // Deleting null is accepted and does nothing.
    if (!ref) return;
    if (!state.knownRefs.count(ref)) {
        state.violate("DeleteLocalRef: not a reference of this environment");
        return;
    }
    Ref *known = reinterpret_cast<Ref *>(ref);
    // An argument's reference belongs to the caller and was never in the live count, so it is
    // neither marked dead nor counted down.
    if (known->ownedByCaller) {
        state.violate("DeleteLocalRef: an argument's reference");
    } else if (!known->live) {
        state.violate("DeleteLocalRef: deleted twice");
    } else {
        // The Ref stays known but dead, which lets a second delete or a later use be told from a
        // foreign pointer.
        known->live = false;
        --state.live;
    }
}

jboolean JNICALL exceptionCheck(JNIEnv *env) {
    TestEnv::State &state = stateOf(env);
    state.enter("ExceptionCheck", CallKind::ExceptionQuery);
    return state.pending.empty() ? JNI_FALSE : JNI_TRUE;
}

jint JNICALL throwNew(JNIEnv *env, jclass type, const char *) {
    TestEnv::State &state = stateOf(env);
    state.enter("ThrowNew", CallKind::Raise);
    const Object *thrown = state.objectOf(type, Object::Class, "ThrowNew");
    if (!thrown) return -1;
    // An exception already pending is kept; enter has by then recorded the violation. The message
    // is not stored.
    if (state.pending.empty()) state.pending = thrown->className;
    return 0;
}

// Every function the frame does not use stops the test, naming its slot.
template <std::size_t Slot>
void JNICALL unexpectedCall() {
    // The slot is the zero-based position in JNINativeInterface_, counting its reserved entries.
    std::fprintf(stderr, "test JNI environment: the library called the JNI function in slot %u, "
                         "which the frame does not use\n", static_cast<unsigned>(Slot));
    std::abort();
}

using AnyFunction = void(JNICALL *)();
static_assert(sizeof(AnyFunction) == sizeof(void *), "the function table holds pointers");
constexpr std::size_t kTableSlots = sizeof(JNINativeInterface_) / sizeof(void *);

template <std::size_t... Slots>
void fillWithTraps(JNINativeInterface_ *table, std::index_sequence<Slots...>) {
    // Expands to one separate function per slot, which is how a trap knows its own number without
    // an argument.
    const AnyFunction traps[] = {&unexpectedCall<Slots>...};
    static_assert(sizeof traps == sizeof(JNINativeInterface_), "one trap a slot");
    // Copied as raw bytes because the table's members have many different function types.
    std::memcpy(static_cast<void *>(table), traps, sizeof traps);
}

JNINativeInterface_ makeTable() {
    JNINativeInterface_ table;
    // The traps must go in first, since they cover the whole table; the assignments below then
    // replace the slots that are served.
    fillWithTraps(&table, std::make_index_sequence<kTableSlots>());
    table.GetStringUTFChars = getStringUTFChars;
    table.ReleaseStringUTFChars = releaseStringUTFChars;
    table.NewStringUTF = newStringUTF;
    table.NewString = newString;
    table.GetObjectClass = getObjectClass;
    table.FindClass = findClass;
    table.NewObjectArray = newObjectArray;
    table.SetObjectArrayElement = setObjectArrayElement;
    table.DeleteLocalRef = deleteLocalRef;
    table.GetStaticMethodID = getStaticMethodID;
    table.NewCharArray = newCharArray;
    table.NewByteArray = newByteArray;
    table.SetByteArrayRegion = setByteArrayRegion;
    table.GetPrimitiveArrayCritical = getPrimitiveArrayCritical;
    table.ReleasePrimitiveArrayCritical = releasePrimitiveArrayCritical;
    table.CallStaticObjectMethodA = callStaticObjectMethodA;
    table.ExceptionCheck = exceptionCheck;
    table.ThrowNew = throwNew;
    return table;
}

// One constant table serves every environment, as its functions find their State through the
// JNIEnv pointer.
const JNINativeInterface_ kTable = makeTable();

}  // namespace

TestEnv::TestEnv() : state_(new State) {
    state_->holder.env.functions = &kTable;
    // stateOf follows this pointer, so it must be set before any table function runs.
    state_->holder.state = state_.get();
    state_->objects.push_back(Object{Object::Class, {}, kBridgeClass, {}});
    // Owned by the caller, as the class a VM passes to a static native method: it does not count
    // as live, and deleting it is a violation.
    state_->bridgeClass = state_->newRef(state_->objects.back(), true);
}

// Stays below the definition of State, so that the type is complete where state_ destroys it.
TestEnv::~TestEnv() = default;

JNIEnv *TestEnv::env() { return &state_->holder.env; }

jclass TestEnv::bridgeClass() { return static_cast<jclass>(state_->bridgeClass); }

// For callers that have only the JNIEnv pointer and not the TestEnv, such as the bridge call
// wrappers.
jclass bridgeClassOf(JNIEnv *env) { return static_cast<jclass>(stateOf(env).bridgeClass); }

// Makes a new string and a caller-owned reference at each call, even for equal texts; both last as
// long as the environment.
jstring TestEnv::argument(const std::u16string &text) {
    state_->objects.push_back(Object{Object::String, text, {}, {}});
    return static_cast<jstring>(state_->newRef(state_->objects.back(), true));
}

jstring TestEnv::argument(const std::string &ascii) { return argument(javatext::ascii(ascii)); }

void TestEnv::failCall(Service service, int k, bool leavesException) {
    // k counts from the environment's creation, not from this call: after two calls of the
    // service, only k = 3 or more can still fail.
    state_->failAt[static_cast<int>(service)] = k;
    // One setting for all services, so the last failCall decides it for every planned failure.
    state_->failureLeavesException = leavesException;
}

int TestEnv::calls(Service service) const { return state_->callCount[static_cast<int>(service)]; }
bool TestEnv::failureInjected() const { return state_->injected; }
const std::vector<std::string> &TestEnv::violations() const { return state_->violations; }
int TestEnv::liveLocalRefs() const { return state_->live; }
int TestEnv::peakLocalRefs() const { return state_->peak; }
// The number of buffers still held, not of bytes; 0 when every get had its release.
int TestEnv::heldArgumentBytes() const { return static_cast<int>(state_->heldChars.size()); }
bool TestEnv::exceptionPending() const { return !state_->pending.empty(); }
std::string TestEnv::pendingException() const { return state_->pending; }
std::string TestEnv::callLog() const { return state_->log; }

// Reads an object for the test and records no violation: a foreign or deleted reference, or an
// object that is neither a string nor an object array, comes out as Other.
JavaValue TestEnv::value(jobject object) const {
    JavaValue value;
    if (!object) return value;
    value.kind = JavaValue::Other;
    if (!state_->knownRefs.count(object)) return value;
    const Ref *ref = reinterpret_cast<const Ref *>(object);
    if (!ref->live) return value;
    const Object &target = *ref->object;
    if (target.kind == Object::String) {
        value.kind = JavaValue::String;
        value.texts.push_back(target.text);
    } else if (target.kind == Object::Array) {
        for (const Object *element : target.elements) {
            if (!element) return value;  // a null element: Other
            value.texts.push_back(element->text);
        }
        // Set only after the loop, so an array with a null element is never taken for a complete
        // String[].
        value.kind = JavaValue::StringArray;
        value.elementClass = target.className;
    }
    return value;
}

}  // namespace testjni
