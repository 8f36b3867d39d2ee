package org.dirbridge;

import java.io.File;
import java.io.IOException;
import java.io.RandomAccessFile;
import java.util.regex.Pattern;

/**
 * What {@link DirectoryBridgeLibrary} loads, from where, and why it did not
 * load, in one line of words. The decision is made over the VM's setting and
 * what the disk holds, without loading anything ({@link #plan}); the loader
 * then loads what the plan names, and a failure the VM reports is put in
 * words by {@link #explain}. Every text the loader says lives here.
 *
 * <p>The order: the client first, by its full path, from the file or folder
 * that {@code dirbridge.client} names, else from beside the {@code dirbridge}
 * library that will be loaded; else none, and the system's own search finds
 * it when the library loads. Windows looks for a DLL's imports on the DLL
 * search path only, never in the importing DLL's folder, and takes a DLL
 * already loaded for one it imports by that name: the pre-load is what lets
 * {@code dirbridge.dll} find its client without {@code PATH}. Linux matches
 * an already loaded library by its SONAME, so the order is the same there.
 */
final class LoadFailure {

    /** The name System.loadLibrary knows the native library by. */
    static final String LIBRARY_NAME = "dirbridge";

    /** The directory client library's name, as System.mapLibraryName maps it. */
    static final String CLIENT_NAME = "DirectoryClient";

    /** What the decision needs to know of the VM and its platform. */
    static final class Setting {
        final String libraryProperty;
        final String clientProperty;
        final String libraryPath;
        final String pathSeparator;
        final String workingDirectory;
        final String libraryFileName;
        final String clientFileName;
        final int vmBits;
        final boolean windows;
        /** Whether the platform's libraries are ELF or PE files (Linux, Windows). */
        final boolean elfOrPe;

        Setting(String libraryProperty, String clientProperty, String libraryPath, String pathSeparator,
                String workingDirectory, String libraryFileName, String clientFileName, int vmBits,
                boolean windows, boolean elfOrPe) {
            this.libraryProperty = libraryProperty;
            this.clientProperty = clientProperty;
            this.libraryPath = libraryPath;
            this.pathSeparator = pathSeparator;
            this.workingDirectory = workingDirectory;
            this.libraryFileName = libraryFileName;
            this.clientFileName = clientFileName;
            this.vmBits = vmBits;
            this.windows = windows;
            this.elfOrPe = elfOrPe;
        }

        /** This VM's setting. */
        static Setting ofThisVm() {
            int bits;
            try {
                bits = Integer.parseInt(System.getProperty("sun.arch.data.model", ""));
            } catch (NumberFormatException unknown) {
                bits = 0;
            }
            String os = System.getProperty("os.name", "");
            return new Setting(System.getProperty(DirectoryBridge.LIBRARY_PROPERTY),
                    System.getProperty(DirectoryBridge.CLIENT_PROPERTY), System.getProperty("java.library.path", ""),
                    File.pathSeparator, System.getProperty("user.dir", ""), System.mapLibraryName(LIBRARY_NAME),
                    System.mapLibraryName(CLIENT_NAME), bits, os.startsWith("Windows"),
                    os.startsWith("Windows") || os.equals("Linux"));
        }
    }

    /** What the decision asks of the disk. */
    interface Disk {

        /** What a path names. */
        enum Kind { NOTHING, FILE, FOLDER }

        /** What the path names; NOTHING also when it cannot be told. */
        Kind kind(File path);

        /** What {@link #wordSize} answers for a file that starts with no ELF or PE header of either size. */
        int NO_HEADER = 0;

        /** What {@link #wordSize} answers for a file it cannot read. */
        int UNREADABLE = -1;

        /** 32 or 64 for an ELF or PE library of that word size; else NO_HEADER or UNREADABLE. */
        int wordSize(File file);
    }

    /** The disk of this machine. */
    static final Disk DISK = new Disk() {
        @Override
        public Kind kind(File path) {
            return path.isFile() ? Kind.FILE : path.isDirectory() ? Kind.FOLDER : Kind.NOTHING;
        }

        @Override
        public int wordSize(File file) {
            return LoadFailure.wordSize(file);
        }
    };

    /** What to load, in this order; or why nothing is loaded. */
    static final class Plan {
        /** The client, loaded by its full path first; null: none (the system's search finds it, or not). */
        final File client;
        /** The library, loaded by its full path; null: by System.loadLibrary, which will not find it. */
        final File library;
        /** Why nothing is loaded, known before the VM tries; null when the VM is to try. */
        final String failure;

        private Plan(File client, File library, String failure) {
            this.client = client;
            this.library = library;
            this.failure = failure;
        }

        private static Plan failing(String why) {
            return new Plan(null, null, why);
        }
    }

    private LoadFailure() {
    }

    /** What to load, decided over the setting and what the disk holds; loads nothing. */
    static Plan plan(Setting setting, Disk disk) {
        File client = null;
        if (isSet(setting.clientProperty)) {
            File named = resolve(setting, setting.clientProperty);
            switch (disk.kind(named)) {
                case FILE:
                    client = named;
                    break;
                case FOLDER:
                    client = new File(named, setting.clientFileName);
                    if (disk.kind(client) != Disk.Kind.FILE) {
                        return Plan.failing(named + ", which -D" + DirectoryBridge.CLIENT_PROPERTY + " names, is a"
                                + " folder that holds no " + setting.clientFileName);
                    }
                    break;
                default:
                    return Plan.failing(doesNotExist(named, DirectoryBridge.CLIENT_PROPERTY));
            }
        }
        File library;
        if (isSet(setting.libraryProperty)) {
            library = resolve(setting, setting.libraryProperty);
            switch (disk.kind(library)) {
                case FILE:
                    break;
                case FOLDER:
                    return Plan.failing(library + ", which -D" + DirectoryBridge.LIBRARY_PROPERTY + " names, is a"
                            + " folder; the property names the library's file, such as "
                            + new File(library, setting.libraryFileName));
                default:
                    return Plan.failing(doesNotExist(library, DirectoryBridge.LIBRARY_PROPERTY));
            }
        } else {
            library = onLibraryPath(setting, disk);
        }
        if (library != null) {
            String mismatch = wordSizeMismatch(setting, disk, library,
                    "run it in a " + (setting.vmBits == 64 ? 32 : 64) + "-bit Java VM", "put this build's "
                            + setting.libraryFileName + " in its place");
            if (mismatch != null) {
                return Plan.failing(mismatch);
            }
            if (client == null) {
                File beside = new File(library.getParentFile(), setting.clientFileName);
                client = disk.kind(beside) == Disk.Kind.FILE ? beside : null;
            }
        }
        if (client != null) {
            String mismatch = wordSizeMismatch(setting, disk, client, "put the client of the VM's word size in its place",
                    "put the client's library in its place");
            if (mismatch != null) {
                return Plan.failing(mismatch);
            }
        }
        return new Plan(client, library, null);
    }

    /**
     * One line saying why the load failed, given the plan and the VM's message
     * when it loaded the client ({@code clientFailed}) or else the library.
     */
    static String explain(Setting setting, Plan plan, boolean clientFailed, String vmMessage) {
        String message = vmMessage == null ? "" : vmMessage;
        File failed = clientFailed ? plan.client : plan.library;
        if (message.contains("already loaded in another classloader")) {
            return (failed == null ? setting.libraryFileName : failed.toString()) + " is loaded by another class loader"
                    + " of this VM already, and a VM lets one class loader only use a native library: load"
                    + " dirbridge.jar by one class loader that its users share";
        }
        if (clientFailed) {
            if (setting.windows && message.contains("dependent libraries")) {
                return plan.client + " needs DLLs of its own, which Windows looks for on the DLL search path only:"
                        + " put the folder that holds them on PATH";
            }
            return doesNotLoad(plan.client, message);
        }
        if (plan.library == null) {
            return setting.libraryFileName + " is in none of the folders of java.library.path (" + setting.libraryPath
                    + "); name its folder with -Djava.library.path";
        }
        boolean clientMissing = setting.windows ? message.contains("dependent libraries")
                : message.contains(setting.clientFileName);
        if (plan.client == null && clientMissing) {
            return plan.library + " needs " + setting.clientFileName + ", which is neither beside it, nor named by -D"
                    + DirectoryBridge.CLIENT_PROPERTY + ", nor on the system's library search path; put it beside "
                    + plan.library + " or name it with -D" + DirectoryBridge.CLIENT_PROPERTY;
        }
        // The client loaded, yet the library looked for it: the system matches a loaded library to a
        // needed one by its SONAME (Linux) or its file name (Windows), and this one's differs.
        if (plan.client != null && clientMissing
                && !(setting.windows && plan.client.getName().equalsIgnoreCase(setting.clientFileName))) {
            String key = setting.windows ? "file name" : "SONAME";
            return plan.library + " does not take " + plan.client + ", loaded first, for the " + setting.clientFileName
                    + " it needs: the system takes a loaded library for a needed one only by its " + key
                    + ", which must be " + setting.clientFileName;
        }
        return doesNotLoad(plan.library, message);
    }

    private static String doesNotExist(File named, String property) {
        return named + ", which -D" + property + " names, does not exist";
    }

    private static String doesNotLoad(File file, String vmMessage) {
        return file + " does not load: " + firstLine(vmMessage);
    }

    /**
     * "FILE is a 32-bit library and this Java VM is 64-bit; REMEDY", or that
     * it is no library at all; null when the sizes agree or cannot be told.
     * Asked before the VM tries: HotSpot misreads such a file and warns of
     * its stack guard first.
     */
    private static String wordSizeMismatch(Setting setting, Disk disk, File file, String remedy, String noLibraryRemedy) {
        int fileBits = disk.wordSize(file);
        if (fileBits == Disk.NO_HEADER && setting.elfOrPe) {
            return file + " is not a library: it has no ELF or PE header; " + noLibraryRemedy;
        }
        if (fileBits <= 0 || setting.vmBits == 0 || fileBits == setting.vmBits) {
            return null;
        }
        return file + " is a " + fileBits + "-bit library and this Java VM is " + setting.vmBits + "-bit; " + remedy;
    }

    private static boolean isSet(String property) {
        return property != null && !property.isEmpty();
    }

    /** The path as the VM loads it: absolute, a relative one taken from the working directory. */
    private static File resolve(Setting setting, String path) {
        File file = new File(path);
        return file.isAbsolute() ? file : new File(setting.workingDirectory, path);
    }

    /** The library in the first folder of java.library.path that holds it (an empty entry is the working directory). */
    private static File onLibraryPath(Setting setting, Disk disk) {
        for (String folder : setting.libraryPath.split(Pattern.quote(setting.pathSeparator))) {
            File candidate = new File(folder.isEmpty() ? new File(setting.workingDirectory) : resolve(setting, folder),
                    setting.libraryFileName);
            if (disk.kind(candidate) == Disk.Kind.FILE) {
                return candidate;
            }
        }
        return null;
    }

    /** 32 or 64 for an ELF or PE file of that word size; else Disk.NO_HEADER or Disk.UNREADABLE. */
    static int wordSize(File file) {
        try (RandomAccessFile in = new RandomAccessFile(file, "r")) {
            byte[] start = new byte[64];
            if (in.read(start) < start.length) {
                return Disk.NO_HEADER;
            }
            if (start[0] == 0x7F && start[1] == 'E' && start[2] == 'L' && start[3] == 'F') {
                return start[4] == 1 ? 32 : start[4] == 2 ? 64 : Disk.NO_HEADER;
            }
            if (start[0] == 'M' && start[1] == 'Z') {
                // e_lfanew at 0x3C; the optional header's magic 24 bytes after the PE signature.
                long header = (start[0x3C] & 0xFFL) | (start[0x3D] & 0xFFL) << 8 | (start[0x3E] & 0xFFL) << 16
                        | (start[0x3F] & 0xFFL) << 24;
                byte[] signature = new byte[26];
                in.seek(header);
                if (in.read(signature) < signature.length || signature[0] != 'P' || signature[1] != 'E'
                        || signature[2] != 0 || signature[3] != 0) {
                    return Disk.NO_HEADER;
                }
                int magic = (signature[24] & 0xFF) | (signature[25] & 0xFF) << 8;
                return magic == 0x10B ? 32 : magic == 0x20B ? 64 : Disk.NO_HEADER;
            }
            return Disk.NO_HEADER;
        } catch (IOException unreadable) {
            return Disk.UNREADABLE;
        }
    }

    private static String firstLine(String text) {
        int end = text.indexOf('\n');
        return (end < 0 ? text : text.substring(0, end)).trim();
    }
}
