/* The machine-dependent definitions of the JNI headers for 32-bit Windows, which the
   JDK on the build machine does not ship. Its folder is put before the JDK's
   include folder, and the JDK's include/linux is never used: with that one,
   everything still compiles but JNICALL is empty, the wrong calling
   convention for a Windows VM. */
#ifndef _JAVASOFT_JNI_MD_H_
#define _JAVASOFT_JNI_MD_H_

#define DIRBRIDGE_JNI_MD_WINDOWS_X86 1

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef int jint;         /* 32-bit */
typedef long long jlong;  /* 64-bit */
typedef signed char jbyte;

#endif
