package org.dirbridge;

/**
 * Loads the native library {@code dirbridge} and the directory client library
 * it needs, and says in one line why when it cannot.
 *
 * <p>{@link DirectoryBridge} calls {@link #load()} when it is first used, so
 * an application need not call it; it may, to learn early (at its start, or
 * in a health check) whether the library is there, and why not.
 *
 * <p>What is loaded, in this order, each by its full path:
 * <ol>
 * <li>The directory client library: the file that the system property
 * {@value DirectoryBridge#CLIENT_PROPERTY} names, or the client's file
 * ({@code DirectoryClient.dll}, {@code libDirectoryClient.so}) in the folder
 * it names; else the client's file beside the {@code dirbridge} library, when
 * it is there; else none, and the system's own search finds it (or not) when
 * the library loads. Loaded first, it needs no folder on {@code PATH}: Windows
 * looks for a DLL's imports on the DLL search path only, not in the folder of
 * the DLL that imports them, but takes a DLL already loaded.</li>
 * <li>The library {@code dirbridge}: the file that the system property
 * {@value DirectoryBridge#LIBRARY_PROPERTY} names, else the first
 * {@code dirbridge.dll} or {@code libdirbridge.so} in the folders of
 * {@code java.library.path}.</li>
 * </ol>
 * Both properties take a path that is absolute or relative to the working
 * directory. A client that the property names but that is not there, or a
 * library of the other word size than the VM's, is the failure: nothing is
 * searched instead.
 *
 * <p>The library is loaded once per class loader, as the VM allows a native
 * library in one class loader only. The first attempt decides: when it
 * failed, every later {@link #load()} throws the same explanation without
 * trying again. All methods may be called from any thread, also at the same
 * time.
 *
 * <p>On Java 24 and later the VM warns of every class that loads a native
 * library unless it is allowed to: run the application with
 * {@code --enable-native-access=ALL-UNNAMED}, or
 * {@code --enable-native-access=org.dirbridge} with the jar on the module
 * path.
 */
public final class DirectoryBridgeLibrary {

    private static final Object lock = new Object();

    /** Whether the library is loaded; read without the lock, set once under it. */
    private static volatile boolean loaded;

    /** The explanation of the failed attempt, or null while none failed. Guarded by lock. */
    private static String failure;

    /** The VM's own error of the failed attempt, or null when the VM was not asked. Guarded by lock. */
    private static UnsatisfiedLinkError vmError;

    private DirectoryBridgeLibrary() {
    }

    /**
     * Loads the directory client library and then the native library
     * {@code dirbridge}, unless that was done already; returns at once after
     * the first success.
     *
     * @throws UnsatisfiedLinkError when they did not load: its message is
     *         the one line that {@link #loadFailure()} answers, its cause the
     *         VM's own error when the VM tried (none when the files already
     *         showed why: a file missing, or of the other word size)
     */
    public static void load() {
        if (loaded) {
            return;
        }
        synchronized (lock) {
            if (!loaded && failure == null) {
                attempt();
            }
            if (failure != null) {
                UnsatisfiedLinkError error = new UnsatisfiedLinkError(failure);
                if (vmError != null) {
                    error.initCause(vmError);
                }
                throw error;
            }
        }
    }

    /**
     * Whether the library is loaded. Tries nothing: before {@link #load()} or
     * the first use of {@link DirectoryBridge}, it is false.
     *
     * @return true once {@link #load()} has succeeded in this class loader
     */
    public static boolean isLoaded() {
        return loaded;
    }

    /**
     * Why the library did not load, in one line; loads it when that was not
     * tried yet.
     *
     * @return null when the library is loaded; else one line saying what is
     *         missing or wrong, where it was looked for, and what to do, such
     *         as "/opt/client, which -Ddirbridge.client names, does not exist"
     */
    public static String loadFailure() {
        try {
            load();
            return null;
        } catch (UnsatisfiedLinkError error) {
            return error.getMessage();
        }
    }

    /** One attempt, under the lock: the plan, then System.load of each file it names. */
    private static void attempt() {
        LoadFailure.Setting setting = LoadFailure.Setting.ofThisVm();
        LoadFailure.Plan plan = LoadFailure.plan(setting, LoadFailure.DISK);
        if (plan.failure != null) {
            failure = plan.failure;
            return;
        }
        if (plan.client != null) {
            try {
                System.load(plan.client.getPath());
            } catch (UnsatisfiedLinkError error) {
                fail(LoadFailure.explain(setting, plan, true, error.getMessage()), error);
                return;
            }
        }
        try {
            if (plan.library != null) {
                System.load(plan.library.getPath());
            } else {
                System.loadLibrary(LoadFailure.LIBRARY_NAME);
            }
        } catch (UnsatisfiedLinkError error) {
            fail(LoadFailure.explain(setting, plan, false, error.getMessage()), error);
            return;
        }
        loaded = true;
    }

    private static void fail(String why, UnsatisfiedLinkError error) {
        failure = why;
        vmError = error;
    }
}
