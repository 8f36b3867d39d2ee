// Compile-time checks of the binary interfaces the library meets: the status
// block, handles and counts that DirectoryClient exchanges, the widths the
// Java class states, and the JNI types
// and calling convention of the VM. The Windows checks pin the product, a
// 32-bit DLL that a 32-bit VM binds.
#include <jni.h>

#include <cstdint>
#include <type_traits>

#include "org_dirbridge_DirectoryBridge.h"

#include "directory_client.h"
#include "record_fields.h"

// The client's status block is bare bytes, the same on every target: 136 of
// them, returnCode a signed 32-bit value at bytes 12 to 15.
static_assert(sizeof(StatusBlock) == 136 && alignof(StatusBlock) == 1, "StatusBlock is 136 bare bytes");
static_assert(kReturnCodeOffset == 12 && kReturnCodeOffset + sizeof(std::int32_t) <= sizeof(StatusBlock),
              "returnCode is bytes 12 to 15 of the status block");
static_assert(std::is_same<decltype(returnCodeOf(StatusBlock())), std::int32_t>::value, "returnCode is signed 32-bit");
static_assert(std::is_same<ListHandle, std::uint16_t>::value && std::is_same<ListCount, std::uint16_t>::value,
              "handles and counts are unsigned 16-bit");

// The Java class states the widths to its callers: the same as the records'.
static_assert(org_dirbridge_DirectoryBridge_CODE_WIDTH == dirbridge::kCodeWidth &&
                  org_dirbridge_DirectoryBridge_NAME_WIDTH == dirbridge::kNameWidth,
              "DirectoryBridge.CODE_WIDTH and NAME_WIDTH are the record fields' widths");

// JNI's fixed-size types.
static_assert(sizeof(jint) == 4 && sizeof(jsize) == 4 && sizeof(jlong) == 8, "jint and jsize 32-bit, jlong 64-bit");
static_assert(std::is_same<jbyte, signed char>::value && sizeof(jchar) == 2, "jbyte signed char, jchar 16-bit");

#if defined(_WIN32)
static_assert(sizeof(void *) == 4, "the Windows library is a 32-bit DLL, for a 32-bit VM");

#ifndef DIRBRIDGE_JNI_MD_WINDOWS_X86
#error "jni_md.h is not the project's Windows x86 one (native/jni-windows-x86): JNICALL would be wrong"
#endif

// The VM calls the exported functions with the JNI calling convention, __stdcall.
using LookupMethod = jstring(__stdcall *)(JNIEnv *, jclass, jstring, jstring);
using ListingMethod = jobjectArray(__stdcall *)(JNIEnv *, jclass, jstring);
using ResolveMethod = jobjectArray(__stdcall *)(JNIEnv *, jclass, jstring, jstring);
static_assert(std::is_same<decltype(&Java_org_dirbridge_DirectoryBridge_findFirstCode), LookupMethod>::value &&
                  std::is_same<decltype(&Java_org_dirbridge_DirectoryBridge_findSecondCode), LookupMethod>::value &&
                  std::is_same<decltype(&Java_org_dirbridge_DirectoryBridge_listFirstCodes), ListingMethod>::value &&
                  std::is_same<decltype(&Java_org_dirbridge_DirectoryBridge_listSecondCodes), ListingMethod>::value &&
                  std::is_same<decltype(&Java_org_dirbridge_DirectoryBridge_resolveEntry), ResolveMethod>::value,
              "the native methods are __stdcall");
#endif
