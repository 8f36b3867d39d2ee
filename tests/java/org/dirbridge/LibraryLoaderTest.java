package org.dirbridge;

import static org.dirbridge.DirectoryFile.mapping;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The loader in a whole VM, as an application meets it: this build's
 * library in one folder (lib/), the stand-in client in another (client/),
 * and nothing on LD_LIBRARY_PATH. Named by dirbridge.client, the client is
 * loaded first by its full path, and the library, whose own run path finds
 * no client beside it, takes the one already loaded; without it, the first
 * call throws the explanation, the second NoClassDefFoundError (with the
 * explanation in its cause where the VM keeps one), and isLoaded() and
 * loadFailure() agree with what happened.
 */
class LibraryLoaderTest {

    private static final String ANSWER = "\"A3      \"";
    private static final String CLIENT_FILE = System.mapLibraryName("DirectoryClient");
    private static final String LIBRARY_FILE = System.mapLibraryName("dirbridge");

    @TempDir
    Path folder;

    static Stream<Arguments> layouts() {
        String library = "-Ddirbridge.library=TMP/lib/" + LIBRARY_FILE;
        String libraryPath = "-Djava.library.path=TMP/lib";
        // case, VM options (TMP: this test's folder, also the child's working directory), whether a file
        // that is no library lies beside the library in the client's name, then the answer or the explanation,
        // and whether the VM was asked (the explanation has the VM's error as its cause)
        return Stream.of(
                Arguments.of("the client named by its file", List.of(libraryPath, "-Ddirbridge.client=TMP/client/"
                        + CLIENT_FILE), false, ANSWER, true),
                Arguments.of("the client named by its folder", List.of(library, "-Ddirbridge.client=TMP/client"), false,
                        ANSWER, true),
                Arguments.of("the client in a file of another name, of the SONAME the library needs",
                        List.of(libraryPath, "-Ddirbridge.client=TMP/client/libclient-copy.so"), false, ANSWER, true),
                Arguments.of("both named relative to the working directory", List.of("-Ddirbridge.library=lib/"
                        + LIBRARY_FILE, "-Ddirbridge.client=client"), false, ANSWER, true),
                Arguments.of("the named client before a file beside the library", List.of(libraryPath,
                        "-Ddirbridge.client=client"), true, ANSWER, true),
                Arguments.of("no client named, none beside the library", List.of(libraryPath), false, "TMP/lib/"
                        + LIBRARY_FILE + " needs " + CLIENT_FILE + ", which is neither beside it, nor named by"
                        + " -Ddirbridge.client, nor on the system's library search path; put it beside TMP/lib/"
                        + LIBRARY_FILE + " or name it with -Ddirbridge.client", true),
                Arguments.of("no client named, a file that is no library beside the library", List.of(library), true,
                        "TMP/lib/" + CLIENT_FILE + " is not a library: it has no ELF or PE header; put the client's"
                        + " library in its place", false),
                Arguments.of("a named client that is not there", List.of(library, "-Ddirbridge.client=TMP/lib/"
                        + CLIENT_FILE), false, "TMP/lib/" + CLIENT_FILE + ", which -Ddirbridge.client names, does not"
                        + " exist", false));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("layouts")
    void theClientIsLoadedFromWhereItIsNamed(String layout, List<String> options, boolean brokenBeside,
            String expected, boolean vmAsked) throws Exception {
        Path built = builtFolder();
        Path lib = Files.createDirectory(folder.resolve("lib"));
        Path client = Files.createDirectory(folder.resolve("client"));
        Files.copy(built.resolve(LIBRARY_FILE), lib.resolve(LIBRARY_FILE));
        Files.copy(built.resolve(CLIENT_FILE), client.resolve(CLIENT_FILE));
        Files.copy(built.resolve(CLIENT_FILE), client.resolve("libclient-copy.so"));
        if (brokenBeside) {
            Files.write(lib.resolve(CLIENT_FILE), "no library".getBytes(StandardCharsets.UTF_8));
        }
        Path data = Files.write(folder.resolve("directory.json"), ("{\"mappingList\": {\"records\": ["
                + mapping("A3", "B7", "S1") + "]}}").getBytes(StandardCharsets.UTF_8));
        List<String> vmOptions = options.stream().map(option -> option.replace("TMP", folder.toString()))
                .collect(Collectors.toList());
        Path out = folder.resolve("stdout.txt");
        Path err = folder.resolve("stderr.txt");

        int exitCode = ChildVm.run(LoadAndAnswer.class, vmOptions, folder, data.toString(), out, err);

        List<String> errLines = Files.readAllLines(err, StandardCharsets.UTF_8);
        assertEquals(0, exitCode, () -> "child VM failed: " + errLines);
        assertEquals(List.of(), errLines, "nothing on stderr");
        List<String> lines = Files.readAllLines(out, StandardCharsets.UTF_8);
        String why = expected.replace("TMP", folder.toString());
        if (expected.equals(ANSWER)) {
            assertEquals(List.of("isLoaded false", "call 1 " + ANSWER, "call 2 " + ANSWER, "isLoaded true",
                    "loadFailure null"), lines);
            return;
        }
        assertEquals("isLoaded false", lines.get(0));
        String first = lines.get(1);
        String firstError = "call 1 " + UnsatisfiedLinkError.class.getName() + ": ";
        assertTrue(first.startsWith(firstError), first);
        String explanation = first.substring(firstError.length());
        assertEquals(why, explanation);
        List<String> rest = new ArrayList<>(lines.subList(2, lines.size()));
        boolean cause = rest.get(0).startsWith("call 1 cause " + UnsatisfiedLinkError.class.getName() + ": ");
        assertEquals(vmAsked, cause, "the VM's own error as the cause: " + rest);
        if (cause) {
            rest.remove(0);
        }
        assertEquals("call 2 " + NoClassDefFoundError.class.getName() + ": Could not initialize class "
                + DirectoryBridge.class.getName(), rest.remove(0));
        if (Runtime.version().feature() >= 18) {
            // From Java 18 the VM keeps the first call's error, in words, as the cause of the later ones.
            assertTrue(rest.get(0).startsWith("call 2 cause ") && rest.get(0).contains(explanation), rest.get(0));
        }
        rest.removeIf(line -> line.startsWith("call 2 cause "));
        assertEquals(List.of("isLoaded false", "loadFailure " + explanation), rest);
    }

    /** The folder of this build's library and stand-in, on this VM's java.library.path. */
    private static Path builtFolder() {
        for (String entry : System.getProperty("java.library.path").split(File.pathSeparator)) {
            if (Files.isRegularFile(Paths.get(entry, LIBRARY_FILE))) {
                return Paths.get(entry);
            }
        }
        throw new IllegalStateException(LIBRARY_FILE + " on no folder of java.library.path");
    }
}
