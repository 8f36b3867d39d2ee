package org.dirbridge;

/**
 * What the tests see of the stand-in client directly, through a small JNI
 * library of their own ({@code dirbridge_standin_probe}) that binds the same
 * loaded stand-in as {@code libdirbridge}.
 */
final class StandInProbe {

    static {
        System.loadLibrary("dirbridge_standin_probe");
    }

    private StandInProbe() {
    }

    /** The number of lists open in the stand-in now. */
    static native int openListCount();

    /** The returnCode of opening the entry list (closed again at once when it opened). */
    static native int entryListOpenReturnCode();
}
