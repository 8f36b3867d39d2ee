package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The one line the query command prints when the native library does not
 * load, for Linux and Windows alike: folders holding files with the ELF or PE
 * header of either word size, and the VM's own message.
 */
class LoadFailureTest {

    private static final String LINUX_LOAD_ERROR = "libdirbridge.so: libDirectoryClient.so: cannot open shared object"
            + " file: No such file or directory";
    private static final String WINDOWS_LOAD_ERROR = "dirbridge.dll: Can't find dependent libraries";

    @TempDir
    Path folder;

    /** A file that starts as an ELF (elf32, elf64) or PE (pe32, pe64) library of that word size. */
    static byte[] header(String kind) {
        byte[] bytes = new byte[0x40 + 26];
        if (kind.startsWith("elf")) {
            bytes[0] = 0x7F;
            bytes[1] = 'E';
            bytes[2] = 'L';
            bytes[3] = 'F';
            bytes[4] = (byte) (kind.equals("elf32") ? 1 : 2);
        } else {
            bytes[0] = 'M';
            bytes[1] = 'Z';
            bytes[0x3C] = 0x40;  // e_lfanew
            bytes[0x40] = 'P';
            bytes[0x41] = 'E';
            bytes[0x40 + 24] = 0x0B;  // optional header magic: 0x10B PE32, 0x20B PE32+
            bytes[0x40 + 25] = (byte) (kind.equals("pe32") ? 0x01 : 0x02);
        }
        return bytes;
    }

    static Stream<Arguments> failures() {
        // case, platform, VM bits, library file, client file beside it (or null), VM message, expected with
        // LIB for the library's path, DIR for its folder, CLIENT for the client's path
        return Stream.of(
                Arguments.of("a 32-bit DLL in a 64-bit VM", "windows", 64, "pe32", null,
                        "Can't load IA 32-bit .dll on a AMD 64-bit platform",
                        "LIB is a 32-bit library and this Java VM is 64-bit; run it in a 32-bit Java VM"),
                Arguments.of("a 64-bit library in a 32-bit VM", "linux", 32, "elf64", null, "wrong ELF class",
                        "LIB is a 64-bit library and this Java VM is 32-bit; run it in a 64-bit Java VM"),
                Arguments.of("a 64-bit client DLL beside the library in a 32-bit VM", "windows", 32, "pe32", "pe64",
                        WINDOWS_LOAD_ERROR, "CLIENT is a 64-bit library and this Java VM is 32-bit; put the client"
                                + " of the VM's word size in its place"),
                Arguments.of("no client DLL beside the library", "windows", 32, "pe32", null, WINDOWS_LOAD_ERROR,
                        "LIB needs DirectoryClient.dll, which Windows finds on the DLL search path only: put it"
                                + " beside LIB and that folder on PATH"),
                Arguments.of("a client DLL beside the library, off the DLL search path", "windows", 32, "pe32",
                        "pe32", WINDOWS_LOAD_ERROR, "DirectoryClient.dll is beside LIB, but Windows looks for it on"
                                + " the DLL search path only: put DIR on PATH"),
                Arguments.of("no client beside the library", "linux", 64, "elf64", null, LINUX_LOAD_ERROR,
                        "LIB needs libDirectoryClient.so, which is neither beside it nor on the library search"
                                + " path; put it beside LIB"),
                Arguments.of("a fault of another kind", "linux", 64, "elf64", "elf64",
                        "libdirbridge.so: undefined symbol: OpenMappingList\nsecond line",
                        "LIB does not load: libdirbridge.so: undefined symbol: OpenMappingList"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("failures")
    void aLoadFailureIsExplainedInOneLine(String fault, String platform, int vmBits, String library, String client,
            String vmMessage, String expected) throws IOException {
        boolean windows = platform.equals("windows");
        String libraryName = windows ? "dirbridge.dll" : "libdirbridge.so";
        String clientName = windows ? "DirectoryClient.dll" : "libDirectoryClient.so";
        Path libraryFolder = Files.createDirectory(folder.resolve("lib"));
        Path libraryFile = libraryFolder.resolve(libraryName);
        Files.write(libraryFile, header(library));
        if (client != null) {
            Files.write(libraryFolder.resolve(clientName), header(client));
        }
        String searched = folder.resolve("empty") + File.pathSeparator + libraryFolder;
        LoadFailure.Setting setting = new LoadFailure.Setting(null, searched, File.pathSeparator, libraryName,
                clientName, vmBits, windows);
        String line = expected.replace("CLIENT", libraryFolder.resolve(clientName).toString())
                .replace("LIB", libraryFile.toString()).replace("DIR", libraryFolder.toString());
        assertEquals(line, LoadFailure.explain(setting, vmMessage));
    }

    @Test
    void aLibraryOnNoFolderOfThePathIsReportedWithThePath() {
        String searched = folder.resolve("a") + File.pathSeparator + folder.resolve("b");
        LoadFailure.Setting setting = new LoadFailure.Setting(null, searched, File.pathSeparator, "dirbridge.dll",
                "DirectoryClient.dll", 32, true);
        assertEquals("dirbridge.dll is in none of the folders of java.library.path (" + searched
                + "); name its folder with -Djava.library.path", LoadFailure.explain(setting, "no dirbridge in"
                + " java.library.path"));
    }

    @Test
    void aMissingLibraryThatThePropertyNamesIsReported() {
        String named = folder.resolve("libdirbridge.so").toString();
        LoadFailure.Setting setting = new LoadFailure.Setting(named, "", File.pathSeparator, "libdirbridge.so",
                "libDirectoryClient.so", 64, false);
        assertEquals(named + ", which -Ddirbridge.library names, does not exist",
                LoadFailure.explain(setting, "Can't load library: " + named));
    }

    @Test
    void theLibraryOfThisBuildIsOfThisVmsWordSize() {
        File library = null;
        for (String entry : System.getProperty("java.library.path").split(File.pathSeparator)) {
            File candidate = new File(entry, System.mapLibraryName("dirbridge"));
            if (library == null && candidate.isFile()) {
                library = candidate;
            }
        }
        assertEquals(Integer.parseInt(System.getProperty("sun.arch.data.model")), LoadFailure.wordSize(library));
        assertEquals(null, LoadFailure.wordSizeMismatch());
    }
}
