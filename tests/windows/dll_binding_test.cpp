// dirbridge.dll as a 32-bit VM binds it: loaded by its name, each native
// method looked up by its undecorated JNI name and called with the JNI
// calling convention, with the stand-in DirectoryClient.dll beside it serving
// a directory file. The VM is a small fake that implements the JNI functions
// the library calls.
#include <windows.h>

#include <jni.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "directory_client.h"
#include "java_results.h"  // the contract of the listings' string helper

namespace {

// A Java object: a string (its modified UTF-8), an array of objects, a char[]
// or a byte[].
struct FakeObject {
    std::string utf;
    std::vector<jobject> elements;
    std::vector<jchar> chars;
    std::vector<jbyte> bytes;
};

struct FakeVm {
    std::deque<FakeObject> objects;  // every object lives as long as the VM
    FakeObject stringClass;
    FakeObject bridgeClass;
    int codeStringsMethod = 0;  // its address is the method's ID
    int heldUtfChars = 0;  // GetStringUTFChars not yet released
    int thrown = 0;
};

FakeVm vm;

FakeObject &objectOf(jobject object) { return *reinterpret_cast<FakeObject *>(object); }

jobject newObject(FakeObject object) {
    vm.objects.push_back(std::move(object));
    return reinterpret_cast<jobject>(&vm.objects.back());
}

// UTF-16 code units in the VM's modified UTF-8.
std::string modifiedUtf8(const jchar *units, jsize length) {
    std::string utf;
    for (jsize i = 0; i < length; ++i) {
        const unsigned unit = units[i];
        if (unit >= 0x01 && unit <= 0x7F) {
            utf += static_cast<char>(unit);
        } else if (unit <= 0x7FF) {
            utf += static_cast<char>(0xC0 | (unit >> 6));
            utf += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            utf += static_cast<char>(0xE0 | (unit >> 12));
            utf += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            utf += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return utf;
}

const char *JNICALL getStringUtfChars(JNIEnv *, jstring string, jboolean *) {
    ++vm.heldUtfChars;
    return objectOf(string).utf.c_str();
}

void JNICALL releaseStringUtfChars(JNIEnv *, jstring, const char *) { --vm.heldUtfChars; }

jobject newStringObject(std::string utf) {
    FakeObject string;
    string.utf = std::move(utf);
    return newObject(std::move(string));
}

jstring JNICALL newStringUtf(JNIEnv *, const char *utf) { return static_cast<jstring>(newStringObject(utf)); }

jstring JNICALL newString(JNIEnv *, const jchar *units, jsize length) {
    return static_cast<jstring>(newStringObject(modifiedUtf8(units, length)));
}

jclass JNICALL stringClass(JNIEnv *, jobject) { return reinterpret_cast<jclass>(&vm.stringClass); }

jclass JNICALL findClass(JNIEnv *, const char *) { return reinterpret_cast<jclass>(&vm.stringClass); }

jobjectArray JNICALL newObjectArray(JNIEnv *, jsize length, jclass, jobject initial) {
    FakeObject array;
    array.elements.assign(static_cast<std::size_t>(length), initial);
    return static_cast<jobjectArray>(newObject(std::move(array)));
}

jmethodID JNICALL getStaticMethodId(JNIEnv *, jclass, const char *, const char *) {
    return reinterpret_cast<jmethodID>(&vm.codeStringsMethod);
}

jcharArray JNICALL newCharArray(JNIEnv *, jsize length) {
    FakeObject array;
    array.chars.assign(static_cast<std::size_t>(length), 0);
    return static_cast<jcharArray>(newObject(std::move(array)));
}

jbyteArray JNICALL newByteArray(JNIEnv *, jsize length) {
    FakeObject array;
    array.bytes.assign(static_cast<std::size_t>(length), 0);
    return static_cast<jbyteArray>(newObject(std::move(array)));
}

void *JNICALL getPrimitiveArrayCritical(JNIEnv *, jarray array, jboolean *) {
    FakeObject &object = objectOf(array);
    return object.chars.empty() ? static_cast<void *>(object.bytes.data()) : object.chars.data();
}

void JNICALL releasePrimitiveArrayCritical(JNIEnv *, jarray, void *, jint) {}

void JNICALL setByteArrayRegion(JNIEnv *, jbyteArray array, jsize start, jsize length, const jbyte *bytes) {
    std::copy(bytes, bytes + length, objectOf(array).bytes.begin() + start);
}

// DirectoryBridge.codeStrings: from each code of the byte table a Latin-1
// string of the width, or, when there is a char table, of the width less
// the code's tag (the tags follow the codes), or for a negative tag a string
// from the next slot of the char table.
jobject JNICALL callStaticObjectMethodA(JNIEnv *, jclass, jmethodID, const jvalue *arguments) {
    const std::vector<jbyte> &codes = objectOf(arguments[0].l).bytes;
    const jchar *decoded = arguments[1].l ? objectOf(arguments[1].l).chars.data() : nullptr;
    const jint count = arguments[2].i;
    const jbyte *tags = codes.data() + static_cast<std::size_t>(count) * dirbridge::kCodeWidth;
    FakeObject array;
    for (jint index = 0; index < count; ++index) {
        const jbyte *code = codes.data() + index * dirbridge::kCodeWidth;
        std::vector<jchar> units;
        const jbyte tag = decoded ? tags[index] : 0;
        if (tag >= 0) {
            for (jbyte at = 0; at < static_cast<jbyte>(dirbridge::kCodeWidth) - tag; ++at) {
                units.push_back(static_cast<unsigned char>(code[at]));
            }
        } else {
            units.assign(decoded + 1, decoded + 1 + decoded[0]);
            decoded += dirbridge::kDecodedSlotUnits;
        }
        array.elements.push_back(newStringObject(modifiedUtf8(units.data(), static_cast<jsize>(units.size()))));
    }
    return newObject(std::move(array));
}

void JNICALL setObjectArrayElement(JNIEnv *, jobjectArray array, jsize index, jobject element) {
    objectOf(array).elements.at(static_cast<std::size_t>(index)) = element;
}

void JNICALL deleteLocalRef(JNIEnv *, jobject) {}

jboolean JNICALL exceptionCheck(JNIEnv *) { return vm.thrown > 0 ? JNI_TRUE : JNI_FALSE; }

jint JNICALL throwNew(JNIEnv *, jclass, const char *) {
    ++vm.thrown;
    return 0;
}

// Every function the library does not call stays null: a call to one crashes the test.
JNINativeInterface_ vmFunctions() {
    JNINativeInterface_ functions{};
    functions.GetStringUTFChars = getStringUtfChars;
    functions.ReleaseStringUTFChars = releaseStringUtfChars;
    functions.NewStringUTF = newStringUtf;
    functions.NewString = newString;
    functions.GetObjectClass = stringClass;
    functions.FindClass = findClass;
    functions.NewObjectArray = newObjectArray;
    functions.SetObjectArrayElement = setObjectArrayElement;
    functions.DeleteLocalRef = deleteLocalRef;
    functions.GetStaticMethodID = getStaticMethodId;
    functions.NewCharArray = newCharArray;
    functions.NewByteArray = newByteArray;
    functions.SetByteArrayRegion = setByteArrayRegion;
    functions.GetPrimitiveArrayCritical = getPrimitiveArrayCritical;
    functions.ReleasePrimitiveArrayCritical = releasePrimitiveArrayCritical;
    functions.CallStaticObjectMethodA = callStaticObjectMethodA;
    functions.ExceptionCheck = exceptionCheck;
    functions.ThrowNew = throwNew;
    return functions;
}

const char kDirectory[] = R"({
  "currentId": "U0000001",
  "mappingList": {"records": [
    {"firstCode": "A3", "secondCode": "B7", "scopeCode": "S1"},
    {"firstCode": "A4", "secondCode": "B8", "scopeCode": "S1"},
    {"firstCode": {"hex": "41 E9"}, "secondCode": "B9", "scopeCode": "S2"}
  ]},
  "entryList": {"needsInitialize": true, "entries": [
    {"entryId": "E0000001", "entryName": "SMITH, JOHN"},
    {"entryId": "E0000003", "entryKind": 6, "kind6Id": "K0000003"}
  ]}
})";

using Lookup = jstring(JNICALL *)(JNIEnv *, jclass, jstring, jstring);
using Listing = jobjectArray(JNICALL *)(JNIEnv *, jclass, jstring);
using Resolve = jobjectArray(JNICALL *)(JNIEnv *, jclass, jstring, jstring);
using OpenListCount = int(DIRECTORY_CLIENT_CALL *)(void);

class DllBinding : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char folder[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof folder, folder), 0u);
        // One file per process: the tests of this suite may run side by side.
        const std::string path = std::string(folder) + "dirbridge_dll_binding_directory_" +
                                 std::to_string(GetCurrentProcessId()) + ".json";
        std::FILE *file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fputs(kDirectory, file);
        std::fclose(file);
        ASSERT_EQ(_putenv(("DIRECTORY_CLIENT_DATA=" + path).c_str()), 0);
        bridge = LoadLibraryA("dirbridge.dll");
        ASSERT_NE(bridge, nullptr) << "LoadLibrary failed with " << GetLastError();
    }

    void SetUp() override {
        ASSERT_NE(bridge, nullptr);
        functions = vmFunctions();
        env.functions = &functions;
    }

    template <typename Function>
    static Function exported(HMODULE module, const char *name) {
        // Through void (*)(void), the one function type every other converts from.
        return reinterpret_cast<Function>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
    }

    template <typename Method>
    static Method method(const char *name) {
        return exported<Method>(bridge, (std::string("Java_org_dirbridge_DirectoryBridge_") + name).c_str());
    }

    jstring string(const char *text) { return static_cast<jstring>(newStringObject(text)); }

    static jclass bridgeClass() { return reinterpret_cast<jclass>(&vm.bridgeClass); }

    // The answer as the texts of its strings, {"null"} for a null array.
    static std::vector<std::string> texts(jobject answer, bool isArray) {
        if (!answer) return {"null"};
        if (!isArray) return {objectOf(answer).utf};
        std::vector<std::string> result;
        for (jobject element : objectOf(answer).elements) result.push_back(objectOf(element).utf);
        return result;
    }

    static HMODULE bridge;
    JNINativeInterface_ functions;
    JNIEnv env;
};

HMODULE DllBinding::bridge = nullptr;

TEST_F(DllBinding, TheLibraryBringsInItsClientAndExportsEachMethodByItsUndecoratedName) {
    EXPECT_NE(GetModuleHandleA("DirectoryClient.dll"), nullptr);  // loaded as dirbridge.dll's import
    for (const char *name : {"findFirstCode", "findSecondCode", "listFirstCodes", "listSecondCodes", "resolveEntry"}) {
        EXPECT_NE(method<Listing>(name), nullptr) << name;
    }
}

struct Query {
    const char *method;
    std::vector<const char *> arguments;
    std::vector<std::string> answer;
};

TEST_F(DllBinding, EveryMethodAnswersThroughTheClientDll) {
    const Query queries[] = {
        {"findFirstCode", {"S1", "B7"}, {"A3      "}},
        {"findSecondCode", {"S1", "A3"}, {"B7      "}},
        {"findFirstCode", {"S1", "Z9"}, {"?"}},
        {"findFirstCode", {"S2", "B9"}, {"A\xC3\xA9"}},  // a Latin-1 byte, one character
        {"listFirstCodes", {"S1"}, {"A3      ", "A4      "}},
        {"listSecondCodes", {"S1"}, {"B7      ", "B8      "}},
        {"listSecondCodes", {"S9"}, {"null"}},
        {"listFirstCodes", {"S2"}, {"A\xC3\xA9"}},
        {"resolveEntry", {"SMITH", "E0000001"}, {"SMITH, JOHN          ", "E0000001"}},
        {"resolveEntry", {"", "K0000003"}, {"?", "E0000003"}},
        {"resolveEntry", {"NOBODY", "U0000001"}, {"?", "?"}},
        {"resolveEntry", {"NOBODY", "E9999999"}, {"<no match>", "<no match>"}},
    };
    for (const Query &query : queries) {
        const std::string name = query.method;
        std::vector<std::string> answer;
        if (name.rfind("find", 0) == 0) {
            const jstring result = method<Lookup>(query.method)(&env, bridgeClass(), string(query.arguments[0]),
                                                                string(query.arguments[1]));
            answer = texts(result, false);
        } else if (name.rfind("list", 0) == 0) {
            answer = texts(method<Listing>(query.method)(&env, bridgeClass(), string(query.arguments[0])), true);
        } else {
            answer = texts(method<Resolve>(query.method)(&env, bridgeClass(), string(query.arguments[0]),
                                                         string(query.arguments[1])),
                           true);
        }
        EXPECT_EQ(answer, query.answer) << name << " " << query.arguments[0];
        EXPECT_EQ(vm.heldUtfChars, 0) << name;
        EXPECT_EQ(vm.thrown, 0) << name;
    }
    const HMODULE client = GetModuleHandleA("DirectoryClient.dll");
    ASSERT_NE(client, nullptr);
    // The stand-in's probe, by its plain name or, from a stand-in linked without --kill-at, its decorated one.
    OpenListCount openLists = exported<OpenListCount>(client, "StandInOpenListCount");
    if (!openLists) openLists = exported<OpenListCount>(client, "StandInOpenListCount@0");
    ASSERT_NE(openLists, nullptr);
    EXPECT_EQ(openLists(), 0);  // every list opened was closed again
}

}  // namespace
