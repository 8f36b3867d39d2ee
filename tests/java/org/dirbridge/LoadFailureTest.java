package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * What the loader loads, in which order, and the one line it says when the
 * library does not load, for Linux and Windows alike: a table of machines
 * (the files on the disk with their word sizes, the two properties,
 * java.library.path, the VM's word size) over the pure decision, then the
 * VM's own messages put in words. The real disk's reading of ELF and PE
 * headers is checked on real files.
 */
class LoadFailureTest {

    private static final String LINUX_LOAD_ERROR = "/opt/lib/libdirbridge.so: libDirectoryClient.so: cannot open"
            + " shared object file: No such file or directory";
    private static final String WINDOWS_LOAD_ERROR = "C:\\dirbridge\\dirbridge.dll: Can't find dependent libraries";
    private static final String WORKING_DIRECTORY = "/work";

    @TempDir
    Path folder;

    /**
     * A machine: its platform and VM, the two properties (null: unset),
     * java.library.path, and its files, each "PATH=BITS" (BITS 32, 64, 0
     * for a file with no ELF or PE header, -1 for one that cannot be read);
     * the folders that hold them exist, and "PATH/" is a folder of its own.
     */
    static final class Machine implements LoadFailure.Disk {
        private static final int FOLDER = Integer.MIN_VALUE;
        final LoadFailure.Setting setting;
        private final Map<String, Integer> files = new HashMap<>();

        Machine(String platform, int vmBits, String libraryProperty, String clientProperty, String libraryPath,
                String... fileList) {
            boolean windows = platform.equals("windows");
            setting = new LoadFailure.Setting(libraryProperty, clientProperty, libraryPath, ":", WORKING_DIRECTORY,
                    windows ? "dirbridge.dll" : "libdirbridge.so",
                    windows ? "DirectoryClient.dll" : "libDirectoryClient.so", vmBits, windows,
                    !platform.equals("other"));
            for (String file : fileList) {
                int equals = file.lastIndexOf('=');
                String path = equals < 0 ? file : file.substring(0, equals);
                files.put(path.endsWith("/") ? path.substring(0, path.length() - 1) : path,
                        path.endsWith("/") ? FOLDER : Integer.parseInt(file.substring(equals + 1)));
            }
        }

        @Override
        public Kind kind(File path) {
            String name = path.getPath();
            Integer bits = files.get(name);
            if (bits != null) {
                return bits == FOLDER ? Kind.FOLDER : Kind.FILE;
            }
            for (String file : files.keySet()) {
                if (file.startsWith(name + "/")) {
                    return Kind.FOLDER;
                }
            }
            return Kind.NOTHING;
        }

        @Override
        public int wordSize(File file) {
            return files.getOrDefault(file.getPath(), UNREADABLE);
        }

        LoadFailure.Plan plan() {
            return LoadFailure.plan(setting, this);
        }
    }

    static Stream<Arguments> plans() {
        String lib = "/opt/lib/libdirbridge.so=64";
        String beside = "/opt/lib/libDirectoryClient.so=64";
        String named = "/opt/client/libDirectoryClient.so=64";
        String path = "/nowhere:/opt/lib";
        // case, machine, then what it loads: the client (null: none), the library (null: by
        // System.loadLibrary); or null, null and why nothing is loaded
        return Stream.of(
                Arguments.of("the client beside the library on java.library.path",
                        new Machine("linux", 64, null, null, path, lib, beside),
                        "/opt/lib/libDirectoryClient.so", "/opt/lib/libdirbridge.so", null),
                Arguments.of("no client beside the library: the system's search",
                        new Machine("linux", 64, null, null, path, lib), null, "/opt/lib/libdirbridge.so", null),
                Arguments.of("the client the property names before the one beside the library",
                        new Machine("linux", 64, null, "/opt/client/libDirectoryClient.so", path, lib, beside, named),
                        "/opt/client/libDirectoryClient.so", "/opt/lib/libdirbridge.so", null),
                Arguments.of("a client file of another name",
                        new Machine("linux", 64, null, "/opt/client/libdirclient.so.3", path, lib,
                                "/opt/client/libdirclient.so.3=64"),
                        "/opt/client/libdirclient.so.3", "/opt/lib/libdirbridge.so", null),
                Arguments.of("the folder the property names",
                        new Machine("linux", 64, null, "/opt/client", path, lib, beside, named),
                        "/opt/client/libDirectoryClient.so", "/opt/lib/libdirbridge.so", null),
                Arguments.of("a client file relative to the working directory",
                        new Machine("linux", 64, null, "client/libDirectoryClient.so", path, lib,
                                "/work/client/libDirectoryClient.so=64"),
                        "/work/client/libDirectoryClient.so", "/opt/lib/libdirbridge.so", null),
                Arguments.of("a client folder relative to the working directory",
                        new Machine("windows", 32, null, "client", "C", "/work/C/dirbridge.dll=32",
                                "/work/client/DirectoryClient.dll=32"),
                        "/work/client/DirectoryClient.dll", "/work/C/dirbridge.dll", null),
                Arguments.of("the library the property names, relative, and the client beside it",
                        new Machine("linux", 64, "lib/libdirbridge.so", null, path, lib, beside,
                                "/work/lib/libdirbridge.so=64", "/work/lib/libDirectoryClient.so=64"),
                        "/work/lib/libDirectoryClient.so", "/work/lib/libdirbridge.so", null),
                Arguments.of("the library the property names before java.library.path",
                        new Machine("linux", 64, "/b/libdirbridge.so", null, path, lib, beside, "/b/libdirbridge.so=64"),
                        null, "/b/libdirbridge.so", null),
                Arguments.of("an empty entry of java.library.path is the working directory",
                        new Machine("linux", 64, null, null, "/nowhere::/opt/lib", lib,
                                "/work/libdirbridge.so=64", "/work/libDirectoryClient.so=64"),
                        "/work/libDirectoryClient.so", "/work/libdirbridge.so", null),
                Arguments.of("properties set empty are unset",
                        new Machine("linux", 64, "", "", path, lib, beside),
                        "/opt/lib/libDirectoryClient.so", "/opt/lib/libdirbridge.so", null),
                Arguments.of("files that cannot be read are left to the VM",
                        new Machine("linux", 32, null, null, path, "/opt/lib/libdirbridge.so=-1",
                                "/opt/lib/libDirectoryClient.so=-1"),
                        "/opt/lib/libDirectoryClient.so", "/opt/lib/libdirbridge.so", null),
                Arguments.of("files without an ELF or PE header on another system are left to the VM",
                        new Machine("other", 64, null, null, path, "/opt/lib/libdirbridge.so=0",
                                "/opt/lib/libDirectoryClient.so=0"),
                        "/opt/lib/libDirectoryClient.so", "/opt/lib/libdirbridge.so", null),
                Arguments.of("a library on no folder of the path, the named client still first",
                        new Machine("linux", 64, null, "/opt/client", path, named),
                        "/opt/client/libDirectoryClient.so", null, null),
                Arguments.of("a library on no folder of the path, no client",
                        new Machine("linux", 64, null, null, path), null, null, null),
                Arguments.of("a named client that does not exist, though one lies beside the library",
                        new Machine("linux", 64, null, "/opt/client/libDirectoryClient.so", path, lib, beside),
                        null, null, "/opt/client/libDirectoryClient.so, which -Ddirbridge.client names, does not exist"),
                Arguments.of("a named folder without the client",
                        new Machine("windows", 32, null, "/opt/client", "/opt/lib", "/opt/lib/dirbridge.dll=32",
                                "/opt/lib/DirectoryClient.dll=32", "/opt/client/"),
                        null, null, "/opt/client, which -Ddirbridge.client names, is a folder that holds no"
                                + " DirectoryClient.dll"),
                Arguments.of("a named client of the other word size",
                        new Machine("linux", 64, null, "/opt/client", path, lib, "/opt/client/libDirectoryClient.so=32"),
                        null, null, "/opt/client/libDirectoryClient.so is a 32-bit library and this Java VM is"
                                + " 64-bit; put the client of the VM's word size in its place"),
                Arguments.of("a client beside the library that is no library",
                        new Machine("linux", 64, null, null, path, lib, "/opt/lib/libDirectoryClient.so=0"),
                        null, null, "/opt/lib/libDirectoryClient.so is not a library: it has no ELF or PE header; put"
                                + " the client's library in its place"),
                Arguments.of("a library that is no library",
                        new Machine("windows", 32, "/opt/lib/dirbridge.dll", null, path, "/opt/lib/dirbridge.dll=0"),
                        null, null, "/opt/lib/dirbridge.dll is not a library: it has no ELF or PE header; put this"
                                + " build's dirbridge.dll in its place"),
                Arguments.of("a 64-bit client DLL beside the library in a 32-bit VM",
                        new Machine("windows", 32, null, null, "/opt/lib", "/opt/lib/dirbridge.dll=32",
                                "/opt/lib/DirectoryClient.dll=64"),
                        null, null, "/opt/lib/DirectoryClient.dll is a 64-bit library and this Java VM is 32-bit; put"
                                + " the client of the VM's word size in its place"),
                Arguments.of("a 32-bit DLL in a 64-bit VM",
                        new Machine("windows", 64, null, "/opt/client", "/opt/lib", "/opt/lib/dirbridge.dll=32",
                                "/opt/client/DirectoryClient.dll=32"),
                        null, null, "/opt/lib/dirbridge.dll is a 32-bit library and this Java VM is 64-bit; run it in"
                                + " a 32-bit Java VM"),
                Arguments.of("a 64-bit library in a 32-bit VM",
                        new Machine("linux", 32, null, null, path, lib, beside),
                        null, null, "/opt/lib/libdirbridge.so is a 64-bit library and this Java VM is 32-bit; run it in"
                                + " a 64-bit Java VM"),
                Arguments.of("a library the property names that does not exist",
                        new Machine("linux", 64, "/b/libdirbridge.so", null, path, lib, beside),
                        null, null, "/b/libdirbridge.so, which -Ddirbridge.library names, does not exist"),
                Arguments.of("a folder the library property names",
                        new Machine("linux", 64, "/tmp", null, path, lib, "/tmp/"),
                        null, null, "/tmp, which -Ddirbridge.library names, is a folder; the property names the"
                                + " library's file, such as /tmp/libdirbridge.so"),
                Arguments.of("a relative folder the library property names",
                        new Machine("linux", 64, "lib", null, path, "/work/lib/libdirbridge.so=64"),
                        null, null, "/work/lib, which -Ddirbridge.library names, is a folder; the property names the"
                                + " library's file, such as /work/lib/libdirbridge.so"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("plans")
    void theLoaderLoadsTheClientFirstFromWhereItIsNamed(String fault, Machine machine, String client, String library,
            String failure) {
        LoadFailure.Plan plan = machine.plan();
        assertEquals(failure, plan.failure, "why nothing is loaded");
        assertEquals(client, plan.client == null ? null : plan.client.getPath(), "the client loaded first");
        assertEquals(library, plan.library == null ? null : plan.library.getPath(), "the library");
    }

    static Stream<Arguments> failures() {
        Machine noClient = new Machine("linux", 64, null, null, "/opt/lib", "/opt/lib/libdirbridge.so=64");
        Machine clientBeside = new Machine("linux", 64, null, null, "/opt/lib", "/opt/lib/libdirbridge.so=64",
                "/opt/lib/libDirectoryClient.so=64");
        Machine dllAlone = new Machine("windows", 32, null, null, "/opt/lib", "/opt/lib/dirbridge.dll=32");
        Machine dllBeside = new Machine("windows", 32, null, null, "/opt/lib", "/opt/lib/dirbridge.dll=32",
                "/opt/lib/DirectoryClient.dll=32");
        Machine dllNamed = new Machine("windows", 32, null, "/opt/client", "/opt/lib", "/opt/lib/dirbridge.dll=32",
                "/opt/client/DirectoryClient.dll=32");
        Machine nowhere = new Machine("windows", 32, null, null, "/a:/b");
        Machine otherName = new Machine("linux", 64, null, "/opt/client/libdirclient.so.3", "/opt/lib",
                "/opt/lib/libdirbridge.so=64", "/opt/client/libdirclient.so.3=64");
        Machine otherDllName = new Machine("windows", 32, null, "/opt/client/client32.dll", "/opt/lib",
                "/opt/lib/dirbridge.dll=32", "/opt/client/client32.dll=32");
        // case, machine, whether the client's load failed (else the library's), the VM's message, the line
        return Stream.of(
                Arguments.of("no client beside the library, none named", noClient, false, LINUX_LOAD_ERROR,
                        "/opt/lib/libdirbridge.so needs libDirectoryClient.so, which is neither beside it, nor named"
                                + " by -Ddirbridge.client, nor on the system's library search path; put it beside"
                                + " /opt/lib/libdirbridge.so or name it with -Ddirbridge.client"),
                Arguments.of("no client DLL beside the library, none named", dllAlone, false, WINDOWS_LOAD_ERROR,
                        "/opt/lib/dirbridge.dll needs DirectoryClient.dll, which is neither beside it, nor named by"
                                + " -Ddirbridge.client, nor on the system's library search path; put it beside"
                                + " /opt/lib/dirbridge.dll or name it with -Ddirbridge.client"),
                Arguments.of("the library fails after its client loaded", dllBeside, false, WINDOWS_LOAD_ERROR,
                        "/opt/lib/dirbridge.dll does not load: " + WINDOWS_LOAD_ERROR),
                Arguments.of("a client of another SONAME loaded first", otherName, false, LINUX_LOAD_ERROR,
                        "/opt/lib/libdirbridge.so does not take /opt/client/libdirclient.so.3, loaded first, for the"
                                + " libDirectoryClient.so it needs: the system takes a loaded library for a needed"
                                + " one only by its SONAME, which must be libDirectoryClient.so"),
                Arguments.of("a client DLL of another name loaded first", otherDllName, false, WINDOWS_LOAD_ERROR,
                        "/opt/lib/dirbridge.dll does not take /opt/client/client32.dll, loaded first, for the"
                                + " DirectoryClient.dll it needs: the system takes a loaded library for a needed one"
                                + " only by its file name, which must be DirectoryClient.dll"),
                Arguments.of("the client DLL needs DLLs of its own", dllNamed, true,
                        "C:\\opt\\client\\DirectoryClient.dll: Can't find dependent libraries",
                        "/opt/client/DirectoryClient.dll needs DLLs of its own, which Windows looks for on the DLL"
                                + " search path only: put the folder that holds them on PATH"),
                Arguments.of("a client the VM cannot load", clientBeside, true,
                        "/opt/lib/libDirectoryClient.so: file too short",
                        "/opt/lib/libDirectoryClient.so does not load: /opt/lib/libDirectoryClient.so: file too short"),
                Arguments.of("a fault of another kind", clientBeside, false,
                        "libdirbridge.so: undefined symbol: OpenMappingList\nsecond line",
                        "/opt/lib/libdirbridge.so does not load: libdirbridge.so: undefined symbol: OpenMappingList"),
                Arguments.of("a library on no folder of the path", nowhere, false, "no dirbridge in java.library.path",
                        "dirbridge.dll is in none of the folders of java.library.path (/a:/b); name its folder with"
                                + " -Djava.library.path"),
                Arguments.of("a client another class loader loaded", dllNamed, true,
                        "Native Library C:\\opt\\client\\DirectoryClient.dll already loaded in another classloader",
                        "/opt/client/DirectoryClient.dll is loaded by another class loader of this VM already, and a"
                                + " VM lets one class loader only use a native library: load dirbridge.jar by one"
                                + " class loader that its users share"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("failures")
    void aLoadFailureIsExplainedInOneLine(String fault, Machine machine, boolean clientFailed, String vmMessage,
            String expected) {
        LoadFailure.Plan plan = machine.plan();
        assertNull(plan.failure, "the VM is asked");
        assertEquals(expected, LoadFailure.explain(machine.setting, plan, clientFailed, vmMessage));
    }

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

    @Test
    void theDiskReadsTheWordSizeOffTheFilesHeader() throws IOException {
        String[][] cases = {{"elf32", "32"}, {"elf64", "64"}, {"pe32", "32"}, {"pe64", "64"}};
        for (String[] c : cases) {
            Path file = Files.write(folder.resolve(c[0]), header(c[0]));
            assertEquals(Integer.parseInt(c[1]), LoadFailure.DISK.wordSize(file.toFile()), c[0]);
        }
        Path text = Files.write(folder.resolve("text"), "not a library, but long enough to hold a header of one"
                .repeat(2).getBytes(StandardCharsets.UTF_8));
        assertEquals(LoadFailure.Disk.NO_HEADER, LoadFailure.DISK.wordSize(text.toFile()), "no header");
        Path shortFile = Files.write(folder.resolve("short"), new byte[] {0x7F, 'E', 'L', 'F', 2});
        assertEquals(LoadFailure.Disk.NO_HEADER, LoadFailure.DISK.wordSize(shortFile.toFile()), "too short");
        assertEquals(LoadFailure.Disk.UNREADABLE, LoadFailure.DISK.wordSize(folder.resolve("none").toFile()),
                "no file");
        assertEquals(LoadFailure.Disk.Kind.FILE, LoadFailure.DISK.kind(text.toFile()));
        assertEquals(LoadFailure.Disk.Kind.FOLDER, LoadFailure.DISK.kind(folder.toFile()));
        assertEquals(LoadFailure.Disk.Kind.NOTHING, LoadFailure.DISK.kind(folder.resolve("none").toFile()));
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
        LoadFailure.Plan plan = LoadFailure.plan(LoadFailure.Setting.ofThisVm(), LoadFailure.DISK);
        assertNull(plan.failure);
        assertEquals(library.getAbsoluteFile(), plan.library);
        assertEquals(new File(library.getAbsoluteFile().getParentFile(), System.mapLibraryName("DirectoryClient")),
                plan.client, "the stand-in beside the library, loaded first");
    }
}
