package org.dirbridge;

import java.io.File;
import java.io.IOException;
import java.io.RandomAccessFile;

/**
 * Why the native library did not load, in one line of words: not found (and
 * where the VM looked), built for the other word size than this VM, or the
 * directory client library not beside it. What the VM's own message leaves
 * unsaid is read off the files themselves.
 */
final class LoadFailure {

    /** What the explanation needs to know of the VM and its platform. */
    static final class Setting {
        final String libraryProperty;
        final String libraryPath;
        final String pathSeparator;
        final String libraryFileName;
        final String clientFileName;
        final int vmBits;
        final boolean windows;

        Setting(String libraryProperty, String libraryPath, String pathSeparator, String libraryFileName,
                String clientFileName, int vmBits, boolean windows) {
            this.libraryProperty = libraryProperty;
            this.libraryPath = libraryPath;
            this.pathSeparator = pathSeparator;
            this.libraryFileName = libraryFileName;
            this.clientFileName = clientFileName;
            this.vmBits = vmBits;
            this.windows = windows;
        }

        /** This VM's setting. */
        static Setting ofThisVm() {
            int bits;
            try {
                bits = Integer.parseInt(System.getProperty("sun.arch.data.model", ""));
            } catch (NumberFormatException unknown) {
                bits = 0;
            }
            return new Setting(System.getProperty(DirectoryBridge.LIBRARY_PROPERTY),
                    System.getProperty("java.library.path", ""), File.pathSeparator,
                    System.mapLibraryName("dirbridge"), System.mapLibraryName("DirectoryClient"), bits,
                    System.getProperty("os.name", "").startsWith("Windows"));
        }
    }

    private LoadFailure() {
    }

    /** One line saying why the library did not load, given the VM's error. */
    static String explain(UnsatisfiedLinkError error) {
        return explain(Setting.ofThisVm(), error.getMessage());
    }

    /**
     * The line that {@link #explain} gives when the library that the VM would
     * load is of the other word size, or null. Asked before the VM tries:
     * HotSpot misreads such a file and warns of its stack guard first.
     */
    static String wordSizeMismatch() {
        Setting setting = Setting.ofThisVm();
        File library = libraryFile(setting);
        return library == null ? null : wordSizeMismatch(setting, library, libraryRemedy(setting));
    }

    static String explain(Setting setting, String vmMessage) {
        File library = libraryFile(setting);
        if (library == null) {
            return setting.libraryProperty != null && !setting.libraryProperty.isEmpty()
                    ? setting.libraryProperty + ", which -D" + DirectoryBridge.LIBRARY_PROPERTY + " names, does not exist"
                    : setting.libraryFileName + " is in none of the folders of java.library.path ("
                            + setting.libraryPath + "); name its folder with -Djava.library.path";
        }
        File folder = library.getAbsoluteFile().getParentFile();
        File client = new File(folder, setting.clientFileName);
        boolean clientBeside = client.isFile();
        String mismatch = wordSizeMismatch(setting, library, libraryRemedy(setting));
        if (mismatch == null && clientBeside) {
            mismatch = wordSizeMismatch(setting, client, "put the client of the VM's word size in its place");
        }
        if (mismatch != null) {
            return mismatch;
        }
        String message = vmMessage == null ? "" : vmMessage;
        if (setting.windows && message.contains("dependent libraries")) {
            return clientBeside
                    ? setting.clientFileName + " is beside " + library + ", but Windows looks for it on the DLL"
                            + " search path only: put " + folder + " on PATH"
                    : library + " needs " + setting.clientFileName + ", which Windows finds on the DLL search path"
                            + " only: put it beside " + library + " and that folder on PATH";
        }
        if (!clientBeside && message.contains(setting.clientFileName)) {
            return library + " needs " + setting.clientFileName + ", which is neither beside it nor on the"
                    + " library search path; put it beside " + library;
        }
        return library + " does not load: " + firstLine(message);
    }

    /** "FILE is a 32-bit library and this Java VM is 64-bit; REMEDY", or null when the sizes agree or are unknown. */
    private static String wordSizeMismatch(Setting setting, File file, String remedy) {
        int fileBits = wordSize(file);
        if (fileBits == 0 || setting.vmBits == 0 || fileBits == setting.vmBits) {
            return null;
        }
        return file + " is a " + fileBits + "-bit library and this Java VM is " + setting.vmBits + "-bit; " + remedy;
    }

    /** For a library of the other word size than the VM's (there are two). */
    private static String libraryRemedy(Setting setting) {
        return "run it in a " + (setting.vmBits == 64 ? 32 : 64) + "-bit Java VM";
    }

    /** The file the VM loads: the one the property names, or else the first on java.library.path; null if none. */
    private static File libraryFile(Setting setting) {
        if (setting.libraryProperty != null && !setting.libraryProperty.isEmpty()) {
            File named = new File(setting.libraryProperty);
            return named.isFile() ? named : null;
        }
        for (String folder : setting.libraryPath.split(java.util.regex.Pattern.quote(setting.pathSeparator))) {
            File candidate = new File(folder.isEmpty() ? "." : folder, setting.libraryFileName);
            if (candidate.isFile()) {
                return candidate;
            }
        }
        return null;
    }

    /** 32 or 64 for an ELF or PE file of that word size; 0 when the file says neither. */
    static int wordSize(File file) {
        try (RandomAccessFile in = new RandomAccessFile(file, "r")) {
            byte[] start = new byte[64];
            if (in.read(start) < start.length) {
                return 0;
            }
            if (start[0] == 0x7F && start[1] == 'E' && start[2] == 'L' && start[3] == 'F') {
                return start[4] == 1 ? 32 : start[4] == 2 ? 64 : 0;
            }
            if (start[0] == 'M' && start[1] == 'Z') {
                // e_lfanew at 0x3C; the optional header's magic 24 bytes after the PE signature.
                long header = (start[0x3C] & 0xFFL) | (start[0x3D] & 0xFFL) << 8 | (start[0x3E] & 0xFFL) << 16
                        | (start[0x3F] & 0xFFL) << 24;
                byte[] signature = new byte[26];
                in.seek(header);
                if (in.read(signature) < signature.length || signature[0] != 'P' || signature[1] != 'E'
                        || signature[2] != 0 || signature[3] != 0) {
                    return 0;
                }
                int magic = (signature[24] & 0xFF) | (signature[25] & 0xFF) << 8;
                return magic == 0x10B ? 32 : magic == 0x20B ? 64 : 0;
            }
            return 0;
        } catch (IOException unreadable) {
            return 0;
        }
    }

    private static String firstLine(String text) {
        int end = text.indexOf('\n');
        return (end < 0 ? text : text.substring(0, end)).trim();
    }
}
