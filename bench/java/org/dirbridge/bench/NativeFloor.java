package org.dirbridge.bench;

/**
 * The bench-only native library {@code dirbridge_bench}: the floor the
 * library is measured against, and the ways it is measured apart. Not part
 * of the product library.
 *
 * <p>The floor's queries answer as {@code DirectoryBridge}'s do, each in one
 * native call that pays the JNI transition, the argument reads and the
 * result's strings, and otherwise does the least the same answers need:
 * plain loops over the directory client that clear returnCode before each
 * call whose code is read and check it after, no checks of arguments; a
 * listing's strings made from its codes' raw bytes by the library's rule.
 */
final class NativeFloor {

    /** Names the file of the library to load in place of dirbridge_bench (the fixed-cost VM's). */
    static final String LIBRARY_PROPERTY = "dirbridge.bench.library";

    static {
        String path = System.getProperty(LIBRARY_PROPERTY);
        if (path != null && !path.isEmpty()) {
            System.load(path);
        } else {
            System.loadLibrary("dirbridge_bench");
        }
    }

    private NativeFloor() {
    }

    static native String findFirstCode(String scope, String secondCode);

    static native String findSecondCode(String scope, String firstCode);

    /**
     * The lean way: the codes' raw bytes handed over in one byte[], the strings
     * made by {@link #codeStrings}.
     */
    static native String[] listFirstCodes(String scope);

    static native String[] listSecondCodes(String scope);

    /** The plain JNI way: NewStringUTF, SetObjectArrayElement and DeleteLocalRef for each code. */
    static native String[] plainListFirstCodes(String scope);

    static native String[] plainListSecondCodes(String scope);

    static native String[] resolveEntry(String name, String id);

    /** The client alone: open, every next, close, nothing compared; answers the count. */
    static native int walkMappingList();

    /** The same over the entry list, then GetCurrentId when asked, as a miss does. */
    static native int walkEntryList(boolean askCurrentId);

    /**
     * The walk of {@link #walkMappingList} (or of {@link #walkEntryList} with
     * GetCurrentId) {@code repeats} times in one native call; answers the last count.
     */
    static native int walkRepeatedly(boolean entryList, int repeats);

    /** A lookup's JNI work without the client: two argument reads and one string. */
    static native String lookupJniWork(String scope, String code);

    /** A listing's JNI work on an empty list: its argument read. */
    static native String[] listingJniWork(String scope);

    /** resolveEntry's JNI work on a miss: argument reads, the answer array and its two strings. */
    static native String[] resolveJniWork(String name, String id);

    /**
     * The same three with each argument's first units read with
     * GetStringUTFRegion into the call's own buffer in place of
     * GetStringUTFChars, the VM's copy of it.
     */
    static native String lookupJniWorkByRegion(String scope, String code);

    static native String[] listingJniWorkByRegion(String scope);

    static native String[] resolveJniWorkByRegion(String name, String id);

    /** The strings of a listing from its codes' raw bytes, eight a code. */
    @SuppressWarnings("unused") // called from the native library
    private static String[] codeStrings(byte[] table, int count) {
        return CodeText.codeStrings(table, count);
    }
}
