package org.dirbridge.bench;

/**
 * The bench-only native library {@code dirbridge_bench}: the floor the
 * library is measured against. Not part of the product library.
 *
 * <p>The scan floor methods run the same scan as a plain native loop over
 * the directory client, {@code calls} times in one native call, on keys
 * given as raw bytes of their width; they answer what the last scan found:
 * the index of the matching record, or one of the negative values below.
 * The Java floor methods do the least VM work an answer needs.
 */
final class NativeFloor {

    static final int NOT_FOUND = -1;
    static final int CURRENT_ID = -2;
    static final int LIST_UNREADABLE = -3;

    static {
        System.loadLibrary("dirbridge_bench");
    }

    private NativeFloor() {
    }

    /** Lookup scans: the first record whose field at keyOffset equals code and whose scope equals scope. */
    static native int findCode(byte[] scope, byte[] code, int keyOffset, int calls);

    /** Listing scans: answers the number of codes collected. */
    static native int collectCodes(byte[] scope, int codeOffset, int calls);

    /** Entry scans, ending with the current identifier when nothing matched. */
    static native int resolveEntry(byte[] name, byte[] id, int calls);

    /** Collects the byte table that {@link #stringsFromTable} builds its array from; answers its count. */
    static native int prepareStringTable(byte[] scope, int codeOffset);

    /** The String[] of a listing, from the prepared table; null when it is empty. */
    static native String[] stringsFromTable();

    /** A lookup's VM work on an empty list: its two argument reads and one string. */
    static native String lookupJniWork(String scope, String code);

    /** A listing's VM work on an empty list: its argument read. */
    static native String[] listingJniWork(String scope);

    /** resolveEntry's VM work on an empty list: argument reads, the answer array, two strings. */
    static native String[] resolveJniWork(String name, String id);
}
